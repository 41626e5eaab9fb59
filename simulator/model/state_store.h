// The state file read with its lock held and saved in one step: what every call and tessik-sim do.
#pragma once

#include <chrono>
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

struct StoreFailure {
  ErrorCode code;
  std::string message;  // for the journal or the user, naming the file
};

// Takes path's lock, then reads and parses the file. An empty path means its location is unknown.
std::variant<LockedState, StoreFailure> LoadLocked(FileSystem& files, const std::string& path);

// Saves the state atomically; empty, or why not.
std::string SaveLocked(FileSystem& files, const std::string& path, const LockedState& locked);

}  // namespace tessik::sim
