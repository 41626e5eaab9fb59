#include "model/disk_file_system.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

namespace tessik::sim {

namespace {

// Paths arrive as UTF-8; a plain std::string would be taken as the ANSI code page on Windows.
std::filesystem::path ToPath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// 100 ns units since the file clock's epoch, as file times are.
std::uint64_t Ticks(std::filesystem::file_time_type time) {
  using Ticks100ns = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<Ticks100ns>(time.time_since_epoch()).count());
}

std::filesystem::file_time_type FromTicks(std::uint64_t ticks) {
  using Ticks100ns = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;
  return std::filesystem::file_time_type(std::chrono::duration_cast<std::filesystem::file_time_type::duration>(
      Ticks100ns(static_cast<std::int64_t>(ticks))));
}

// The standard library has no lock between processes; the model's tests run in one.
class ThreadLock : public FileLock {
 public:
  explicit ThreadLock(std::timed_mutex& mutex) : mutex_(mutex) {}
  ~ThreadLock() override { mutex_.unlock(); }

 private:
  std::timed_mutex& mutex_;
};

}  // namespace

LockResult DiskFileSystem::Lock(const std::string& path, std::chrono::milliseconds timeout) {
  static std::mutex guard;
  static std::map<std::string, std::timed_mutex> locks;
  std::timed_mutex* mutex = nullptr;
  {
    const std::lock_guard lock(guard);
    mutex = &locks[path];
  }
  if (!mutex->try_lock_for(timeout)) return {LockResult::Status::TimedOut, nullptr, {}};
  return {LockResult::Status::Ok, std::make_unique<ThreadLock>(*mutex), {}};
}

ReadResult DiskFileSystem::ReadFile(const std::string& path) {
  std::error_code ec;
  const auto status = std::filesystem::status(ToPath(path), ec);
  if (status.type() == std::filesystem::file_type::not_found) {
    return {ReadResult::Status::Missing, {}, {}};
  }
  std::ifstream in(ToPath(path), std::ios::binary);
  if (!in) return {ReadResult::Status::Failed, {}, "cannot open for reading"};
  std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return {ReadResult::Status::Failed, {}, "read error"};
  return {ReadResult::Status::Ok, std::move(content), {}};
}

// The standard library cannot tell whether another program is writing a file; never Busy.
void DiskFileSystem::Pause() noexcept { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

bool DiskFileSystem::WriteAndRename(const std::string& temporary, const std::string& path, std::string_view content,
                                    std::optional<std::uint64_t> lastWrite, std::string& error) {
  {
    std::ofstream out(ToPath(temporary), std::ios::binary | std::ios::trunc);
    if (!out) {
      error = "cannot open for writing";
      return false;
    }
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.flush();
    if (!out) {
      error = "write error";
      return false;
    }
  }
  if (lastWrite) {
    std::error_code ignored;  // best effort, as the interface says
    std::filesystem::last_write_time(ToPath(temporary), FromTicks(*lastWrite), ignored);
  }
  std::error_code ec;
  std::filesystem::rename(ToPath(temporary), ToPath(path), ec);
  if (ec) {
    error = ec.message();
    return false;
  }
  return true;
}

void DiskFileSystem::RemoveFile(const std::string& path) noexcept {
  std::error_code ec;
  std::filesystem::remove(ToPath(path), ec);
}

// Opened for appending: the line lands at the end.
bool DiskFileSystem::AppendLine(const std::string& path, std::string_view line) {
  std::ofstream out(ToPath(path), std::ios::binary | std::ios::app);
  std::string whole(line);
  whole += '\n';
  out.write(whole.data(), static_cast<std::streamsize>(whole.size()));
  return static_cast<bool>(out.flush());
}

namespace {

// One process only, as Lock: the model's tests run in one.
std::mutex saveCountGuard;
std::map<std::string, std::uint64_t> saveCounts;

}  // namespace

std::optional<FileStamp> DiskFileSystem::StampOf(const std::string& path) {
  std::error_code ec;
  const auto written = std::filesystem::last_write_time(ToPath(path), ec);
  if (ec) return std::nullopt;
  const auto size = std::filesystem::file_size(ToPath(path), ec);
  if (ec) return std::nullopt;
  return FileStamp{Ticks(written), 0, size};
}

std::uint64_t DiskFileSystem::Now() { return Ticks(std::filesystem::file_time_type::clock::now()); }

std::optional<std::uint64_t> DiskFileSystem::SaveCount(const std::string& path) {
  const std::lock_guard lock(saveCountGuard);
  return saveCounts[path];
}

bool DiskFileSystem::CountSave(const std::string& path) {
  const std::lock_guard lock(saveCountGuard);
  ++saveCounts[path];
  return true;
}

}  // namespace tessik::sim
