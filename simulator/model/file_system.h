// The file operations the model needs, behind an interface that tests implement in memory.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tessik::sim {

struct ReadResult {
  // Busy: another program has the file open for writing, so what could be read now
  // might be a half-saved copy.
  enum class Status { Ok, Missing, Busy, Failed };
  Status status = Status::Failed;
  std::string content;
  std::string error;  // why, when Failed
};

// What tells one version of a file from another without reading it. Times are in 100 ns
// units on the clock of FileSystem::Now.
struct FileStamp {
  std::uint64_t lastWrite = 0;
  std::uint64_t creation = 0;
  std::uint64_t size = 0;

  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// Held while it lives: nobody else, in any process, holds the lock of the same path.
class FileLock {
 public:
  virtual ~FileLock() = default;
};

struct LockResult {
  enum class Status { Ok, TimedOut, Failed };
  Status status = Status::Failed;
  std::unique_ptr<FileLock> lock;  // when Ok
  std::string error;               // why, when Failed
};

// The few file operations the simulator needs. Paths are UTF-8. The Win32 layer
// implements them with the Windows API, tests with std::filesystem or in memory.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Waits at most timeout for the lock of path. The system releases a lock whose
  // holder died, so a killed process never keeps the others waiting.
  virtual LockResult Lock(const std::string& path, std::chrono::milliseconds timeout) = 0;
  virtual ReadResult ReadFile(const std::string& path) = 0;
  // Waits a moment before a Busy file is read again.
  virtual void Pause() noexcept = 0;
  // Creates or truncates temporary, writes all of content to it, gives it lastWrite as its
  // last-write time when given (best effort), and renames it over path in one step: a reader
  // sees the old or the new file. On failure path is as it was, temporary may be left behind,
  // and error says why. (Not "ReplaceFile": windows.h defines that name as a macro.)
  virtual bool WriteAndRename(const std::string& temporary, const std::string& path, std::string_view content,
                              std::optional<std::uint64_t> lastWrite, std::string& error) = 0;
  virtual void RemoveFile(const std::string& path) noexcept = 0;
  // Opens, appends line plus '\n' in one write, closes; never waits: concurrent writers
  // never overlap, and readers see only whole lines. False: the line was lost.
  virtual bool AppendLine(const std::string& path, std::string_view line) = 0;

  // The file's stamp; nullopt when it is missing or cannot be asked.
  virtual std::optional<FileStamp> StampOf(const std::string& path) = 0;
  // Now, on the clock that file times are taken from.
  virtual std::uint64_t Now() = 0;
  // How many saves of path every process has made while any of them used it (shared between
  // processes; starts again at 0 when the last process using it is gone). Call with path's lock held.
  // nullopt when it cannot be kept.
  virtual std::optional<std::uint64_t> SaveCount(const std::string& path) = 0;
  // False when the count could not be kept up: other processes may then miss this save by the count.
  virtual bool CountSave(const std::string& path) = 0;
};

}  // namespace tessik::sim
