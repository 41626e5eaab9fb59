#include "model/state_store.h"

#include <utility>

#include "model/atomic_save.h"
#include "model/state_format.h"

namespace tessik::sim {

std::variant<LockedState, StoreFailure> LoadLocked(FileSystem& files, const std::string& path, StateCache* cache) {
  if (path.empty()) return StoreFailure{ErrorCode::StateUnreadable, "cannot determine the location of the state file"};
  LockResult taken = files.Lock(path, kLockTimeout);
  if (taken.status == LockResult::Status::TimedOut) {
    return StoreFailure{ErrorCode::StateUnreadable, "cannot read state file " + path +
                                                        ": another process has held its lock for " +
                                                        std::to_string(kLockTimeout.count()) + " ms"};
  }
  if (taken.status == LockResult::Status::Failed) {
    return StoreFailure{ErrorCode::StateUnreadable, "cannot lock state file " + path + ": " + taken.error};
  }
  // Read only now: whatever was read before the lock may predate another process's save.
  LockedState locked{std::move(taken.lock), {}, false};
  const std::optional<std::uint64_t> saveCount = files.SaveCount(path);
  if (cache != nullptr && cache->valid && cache->path == path && saveCount == cache->saveCount &&
      cache->stamp.lastWrite + kStampGranularity <= cache->verifiedAt && files.StampOf(path) == cache->stamp) {
    locked.state = cache->state;
    return locked;
  }
  if (cache != nullptr) cache->valid = false;
  // The stamp before the read: a change during or after the read then shows in the next stamp.
  std::uint64_t verifiedAt = files.Now();
  std::optional<FileStamp> stamp = files.StampOf(path);
  ReadResult file = files.ReadFile(path);
  // An editor saving in place holds the file open for writing only for a moment.
  for (int attempt = 1; file.status == ReadResult::Status::Busy && attempt < kBusyReadAttempts; ++attempt) {
    files.Pause();
    verifiedAt = files.Now();
    stamp = files.StampOf(path);
    file = files.ReadFile(path);
  }
  switch (file.status) {
    case ReadResult::Status::Busy:
      return StoreFailure{ErrorCode::StateUnreadable,
                          "cannot read state file " + path + ": another program is writing it"};
    case ReadResult::Status::Failed:
      return StoreFailure{ErrorCode::StateUnreadable, "cannot read state file " + path + ": " + file.error};
    case ReadResult::Status::Missing:
      locked.state = DefaultState();
      locked.missing = true;
      return locked;
    case ReadResult::Status::Ok: break;
  }
  ParseResult parsed = ParseState(file.content);
  if (!parsed.state) {
    return StoreFailure{ErrorCode::StateCorrupt,
                        "state file " + path + " is invalid and left unchanged: " + parsed.error};
  }
  locked.state = std::move(*parsed.state);
  if (cache != nullptr && saveCount && stamp) *cache = {true, path, *saveCount, *stamp, verifiedAt, locked.state};
  return locked;
}

std::string SaveLocked(FileSystem& files, const std::string& path, const LockedState& locked, StateCache* cache) {
  if (cache != nullptr) cache->valid = false;
  // Counted first: a process that dies before its rename costs the others one read, never a stale state.
  // Uncounted, the save keeps its true last-write time, which no other process has seen yet.
  const bool counted = files.CountSave(path);
  const std::uint64_t verifiedAt = files.Now();
  const std::optional<std::uint64_t> backdated =
      counted ? std::optional<std::uint64_t>(verifiedAt - kSavedFileBackdate) : std::nullopt;
  std::string error;
  if (!SaveAtomically(files, path, FormatState(locked.state), error, backdated)) {
    return "cannot save state file " + path + ": " + (error.empty() ? std::string("unknown error") : error);
  }
  const std::optional<std::uint64_t> saveCount = files.SaveCount(path);
  const std::optional<FileStamp> stamp = files.StampOf(path);
  if (cache != nullptr && saveCount && stamp) *cache = {true, path, *saveCount, *stamp, verifiedAt, locked.state};
  return {};
}

}  // namespace tessik::sim
