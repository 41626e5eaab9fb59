// The state file read with its lock held and saved in one step: what every call and tessik-sim do.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include "model/error_code.h"
#include "model/file_system.h"
#include "model/state.h"

namespace tessik::sim {

// A state file held open for writing is read again this often, pausing in between.
inline constexpr int kBusyReadAttempts = 50;
// Longer than any call holds the lock: a second of busy reads and a delayed save.
inline constexpr std::chrono::milliseconds kLockTimeout{5000};

// The state as read with the lock held, and the lock, held until this is destroyed.
// Only a LockedState can be saved, and only LoadLocked makes one: no save can write
// content read before another process's save.
struct LockedState {
  std::unique_ptr<FileLock> lock;
  State state;
  bool missing = false;  // there is no file yet: state is the default one, not saved
};

// A file time's 100 ns units.
inline constexpr std::uint64_t kTicksPerSecond = 10'000'000;
// More than any file system's last-write time granularity (FAT's is 2 s).
inline constexpr std::uint64_t kStampGranularity = 3 * kTicksPerSecond;
// A saved state file's last-write time is set this far back: any later change to it, by anyone,
// then gets a different one, however coarse the file system's clock.
inline constexpr std::uint64_t kSavedFileBackdate = 10 * kTicksPerSecond;

// The state a process read or saved last, and how to tell that the file still holds it without
// reading it: no save by any process since (the shared save count), and the same stamp, taken
// before the read, of a version written more than kStampGranularity before the read. Any change
// after the read then gets a later last-write time, so an equal stamp means the same file.
struct StateCache {
  bool valid = false;
  std::string path;
  std::uint64_t saveCount = 0;
  FileStamp stamp;
  std::uint64_t verifiedAt = 0;  // when the state was known to be the file's, before its stamp was taken
  State state;
};

struct StoreFailure {
  ErrorCode code;
  std::string message;  // for the journal or the user, naming the file
};

// Takes path's lock, then reads and parses the file, unless cache shows it unchanged. An empty
// path means its location is unknown. cache, when given, is used and kept up to date.
std::variant<LockedState, StoreFailure> LoadLocked(FileSystem& files, const std::string& path,
                                                   StateCache* cache = nullptr);

// Saves the state atomically, counting the save for every process; empty, or why not.
std::string SaveLocked(FileSystem& files, const std::string& path, const LockedState& locked,
                       StateCache* cache = nullptr);

}  // namespace tessik::sim
