// A FileSystem in memory, for the model's tests.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "model/file_system.h"

namespace tessik::sim::testing {

// In-memory files with switches that make reads, writes, renames or locks fail, and a
// record of every change so tests can tell how a file was saved. Safe to share between
// threads that stand for processes; read the members once those threads are done.
class FakeFileSystem : public FileSystem {
 public:
  std::map<std::string, std::string> files;
  std::vector<std::string> changes;  // "write <path>", "rename <from> <to>", "remove <path>"
  std::vector<std::string> events;   // the changes, and "lock <path>", "unlock <path>", "read <path>"
  bool failReads = false;
  bool failWrites = false;  // leaves half of the content behind, like a full disk
  bool failRenames = false;
  bool lockTimesOut = false;  // another process holds every lock and never lets go
  int busyReads = 0;          // this many reads find the file open for writing by another program
  int pauses = 0;
  std::chrono::milliseconds lockTimeout{0};  // what the last Lock was given
  // Runs at the start of every WriteAndRename, in the writer's thread, while it holds its lock.
  std::function<void()> onWrite;
  // Now, in file-time units; it stands still unless a test moves it. A file whose content
  // changed without WriteAndRename (a test standing for an editor) gets it as its last-write time.
  std::uint64_t clock = 1'000'000'000'000;
  bool keepsNoSaveCount = false;

  LockResult Lock(const std::string& path, std::chrono::milliseconds timeout) override {
    {
      const std::lock_guard guard(guard_);
      lockTimeout = timeout;
      if (lockTimesOut) return {LockResult::Status::TimedOut, nullptr, {}};
      ++waiting_;
    }
    waitingChanged_.notify_all();
    const bool taken = lock_.try_lock_for(timeout);
    const std::lock_guard guard(guard_);
    --waiting_;
    if (!taken) return {LockResult::Status::TimedOut, nullptr, {}};
    events.push_back("lock " + path);
    return {LockResult::Status::Ok, std::make_unique<Held>(*this, path), {}};
  }

  // Waits until that many Lock calls wait for the lock; false after five seconds.
  bool WaitForLockCalls(int count) {
    std::unique_lock guard(guard_);
    return waitingChanged_.wait_for(guard, std::chrono::seconds(5), [&] { return waiting_ >= count; });
  }

  ReadResult ReadFile(const std::string& path) override {
    const std::lock_guard guard(guard_);
    events.push_back("read " + path);
    if (failReads) return {ReadResult::Status::Failed, {}, "injected read failure"};
    if (busyReads > 0) {
      --busyReads;
      return {ReadResult::Status::Busy, {}, {}};
    }
    const auto found = files.find(path);
    if (found == files.end()) return {ReadResult::Status::Missing, {}, {}};
    return {ReadResult::Status::Ok, found->second, {}};
  }

  void Pause() noexcept override {
    const std::lock_guard guard(guard_);
    ++pauses;
  }

  bool WriteAndRename(const std::string& temporary, const std::string& path, std::string_view content,
                      std::optional<std::uint64_t> lastWrite, std::string& error) override {
    if (onWrite) onWrite();
    const std::lock_guard guard(guard_);
    Change("write " + temporary);
    if (failWrites) {
      files[temporary] = std::string(content.substr(0, content.size() / 2));
      error = "injected write failure";
      return false;
    }
    files[temporary] = std::string(content);
    Written(temporary, lastWrite.value_or(clock));
    Change("rename " + temporary + " " + path);
    if (failRenames) {
      error = "injected rename failure";
      return false;
    }
    files[path] = files[temporary];
    files.erase(temporary);
    stamps_[path] = stamps_[temporary];
    stamps_.erase(temporary);
    return true;
  }

  void RemoveFile(const std::string& path) noexcept override {
    const std::lock_guard guard(guard_);
    Change("remove " + path);
    files.erase(path);
  }

  bool AppendLine(const std::string& path, std::string_view line) override {
    const std::lock_guard guard(guard_);
    files[path] += std::string(line) + "\n";
    return true;
  }

  std::optional<FileStamp> StampOf(const std::string& path) override {
    const std::lock_guard guard(guard_);
    const auto found = files.find(path);
    if (found == files.end()) return std::nullopt;
    Stamp& stamp = stamps_[path];
    if (stamp.content != found->second) stamp = {found->second, clock};  // edited behind the model's back
    return FileStamp{stamp.lastWrite, 0, found->second.size()};
  }

  std::uint64_t Now() override {
    const std::lock_guard guard(guard_);
    return clock;
  }

  std::optional<std::uint64_t> SaveCount(const std::string& path) override {
    const std::lock_guard guard(guard_);
    if (keepsNoSaveCount) return std::nullopt;
    return saveCounts_[path];
  }

  bool CountSave(const std::string& path) override {
    const std::lock_guard guard(guard_);
    if (keepsNoSaveCount) return false;
    ++saveCounts_[path];
    return true;
  }

 private:
  class Held : public FileLock {
   public:
    Held(FakeFileSystem& owner, std::string path) : owner_(owner), path_(std::move(path)) {}
    ~Held() override {
      {
        const std::lock_guard guard(owner_.guard_);
        owner_.events.push_back("unlock " + path_);
      }
      owner_.lock_.unlock();
    }

   private:
    FakeFileSystem& owner_;
    std::string path_;
  };

  struct Stamp {
    std::string content;  // what the file held when lastWrite was given
    std::uint64_t lastWrite = 0;
  };

  void Written(const std::string& path, std::uint64_t time) { stamps_[path] = {files[path], time}; }

  void Change(const std::string& change) {
    changes.push_back(change);
    events.push_back(change);
  }

  std::map<std::string, Stamp> stamps_;
  std::map<std::string, std::uint64_t> saveCounts_;
  std::mutex guard_;       // the members above
  std::timed_mutex lock_;  // one lock for every path: the model only locks the state file
  std::condition_variable waitingChanged_;
  int waiting_ = 0;
};

}  // namespace tessik::sim::testing
