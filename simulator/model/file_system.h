// The file operations the model needs, behind an interface that tests implement in memory.
#pragma once

#include <chrono>
#include <memory>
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
  // Creates or truncates the file and writes all of content; error says why not.
  virtual bool WriteFile(const std::string& path, std::string_view content, std::string& error) = 0;
  // Renames from over to in one step: a reader sees the old or the new file.
  // (Not "ReplaceFile": windows.h defines that name as a macro.)
  virtual bool RenameFile(const std::string& from, const std::string& to, std::string& error) = 0;
  virtual void RemoveFile(const std::string& path) noexcept = 0;
  // Opens, appends lines plus '\n', closes, in the turn of the file's writers, waiting
  // at most wait for it: concurrent readers and writers only see whole lines.
  enum class Appended { Yes, Busy, Failed };  // Busy: no turn within wait, nothing written
  virtual Appended AppendLine(const std::string& path, std::string_view lines, std::chrono::milliseconds wait) = 0;
};

}  // namespace tessik::sim
