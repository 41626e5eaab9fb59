#include "model/disk_file_system.h"
#include "model/named_lock.h"

#include <windows.h>

#include <cstdint>
#include <memory>

#include "runtime/unique_handle.h"
#include "win32/utf8.h"

namespace tessik::sim {

namespace {

std::string LastErrorText() {
  const DWORD code = GetLastError();
  wchar_t* message = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::string text = "Windows error " + std::to_string(code);
  if (length > 0 && message != nullptr) {
    std::wstring_view view(message, length);
    while (!view.empty() && (view.back() == L'\r' || view.back() == L'\n' || view.back() == L' ')) {
      view.remove_suffix(1);
    }
    text += " (" + Narrow(view) + ")";
  }
  LocalFree(message);
  return text;
}

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = bytes.size() > 1u << 20 ? 1u << 20 : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// The name of the mutex that is the lock of path: Local\TessikSimulator-<FNV-1a, 64 bits, of
// the upper-cased full path's UTF-16 bytes, as 16 hex digits>. Hashed, because an object's
// name has a length limit that a path does not.
std::wstring LockName(const std::wstring& path) {
  std::wstring full(GetFullPathNameW(path.c_str(), 0, nullptr, nullptr), L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  full = length > 0 && length < full.size() ? full.substr(0, length) : path;
  std::wstring upper(full.size(), L'\0');
  if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, full.data(), static_cast<int>(full.size()), upper.data(),
                    static_cast<int>(upper.size()), nullptr, nullptr, 0) == 0) {
    upper = full;
  }
  std::uint64_t hash = 14695981039346656037u;
  for (const wchar_t unit : upper) {
    for (const unsigned byte : {unit & 0xFFu, (unit >> 8) & 0xFFu}) {
      hash = (hash ^ byte) * 1099511628211u;
    }
  }
  std::wstring name = L"Local\\TessikSimulator-";
  for (int shift = 60; shift >= 0; shift -= 4) name += L"0123456789ABCDEF"[(hash >> shift) & 0xF];
  return name;
}

// Owning the mutex while it lives; the system releases it when its thread or process ends.
class MutexLock : public FileLock {
 public:
  explicit MutexLock(UniqueHandle mutex) noexcept : mutex_(std::move(mutex)) {}
  ~MutexLock() override {
    if (owned) ReleaseMutex(mutex_.Get());
  }
  HANDLE Get() const noexcept { return mutex_.Get(); }
  bool owned = false;

 private:
  UniqueHandle mutex_;
};

}  // namespace

LockResult DiskFileSystem::Lock(const std::string& path, std::chrono::milliseconds timeout) {
  const std::wstring name = LockName(Widen(path));
  const auto outcome = [](HANDLE handle) {
    const DWORD code = handle != nullptr ? ERROR_SUCCESS : GetLastError();
    const NamedObjectError error = handle != nullptr              ? NamedObjectError::None
                                   : code == ERROR_ACCESS_DENIED  ? NamedObjectError::AccessDenied
                                   : code == ERROR_FILE_NOT_FOUND ? NamedObjectError::NotFound
                                                                  : NamedObjectError::Other;
    return NamedObjectAttempt<HANDLE>{handle, error};
  };
  const auto attempt = CreateOrOpenNamedObject(
      [&] { return outcome(CreateMutexW(nullptr, FALSE, name.c_str())); },
      [&] { return outcome(OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, name.c_str())); });
  UniqueHandle mutex(attempt.handle);
  if (!mutex.Valid()) return {LockResult::Status::Failed, nullptr, LastErrorText()};
  auto lock = std::make_unique<MutexLock>(std::move(mutex));
  switch (WaitForSingleObject(lock->Get(), static_cast<DWORD>(timeout.count()))) {
    // Abandoned: its holder ended during a call. Saves rename a whole file, so what it left is whole.
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED: lock->owned = true; return {LockResult::Status::Ok, std::move(lock), {}};
    case WAIT_TIMEOUT: return {LockResult::Status::TimedOut, nullptr, {}};
    default: return {LockResult::Status::Failed, nullptr, LastErrorText()};
  }
}

ReadResult DiskFileSystem::ReadFile(const std::string& path) {
  // Not sharing write access: while an editor is saving in place the open fails
  // instead of handing over half a file. Sharing delete lets another process rename
  // its new state over this file meanwhile.
  UniqueHandle file(CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return {ReadResult::Status::Missing, {}, {}};
    if (code == ERROR_SHARING_VIOLATION) return {ReadResult::Status::Busy, {}, {}};
    SetLastError(code);
    return {ReadResult::Status::Failed, {}, LastErrorText()};
  }
  std::string content;
  char chunk[4096];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file.Get(), chunk, sizeof chunk, &got, nullptr)) {
      return {ReadResult::Status::Failed, {}, LastErrorText()};
    }
    if (got == 0) break;
    content.append(chunk, got);
  }
  return {ReadResult::Status::Ok, std::move(content), {}};
}

void DiskFileSystem::Pause() noexcept { Sleep(20); }

bool DiskFileSystem::WriteFile(const std::string& path, std::string_view content, std::string& error) {
  UniqueHandle file(
      CreateFileW(Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  // Flushing before the rename: after a power cut the new name must not point at empty data.
  if (!file.Valid() || !WriteAll(file.Get(), content) || !FlushFileBuffers(file.Get())) {
    error = LastErrorText();
    return false;
  }
  return true;
}

bool DiskFileSystem::RenameFile(const std::string& from, const std::string& to, std::string& error) {
  const std::wstring source = Widen(from);
  const std::wstring target = Widen(to);
  // A virus scanner or an editor may hold the old file for a moment; retry briefly.
  for (int attempt = 0; attempt < 10; ++attempt) {
    if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return true;
    }
    const DWORD code = GetLastError();
    if (code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) break;
    Sleep(20);
  }
  error = LastErrorText();
  return false;
}

void DiskFileSystem::RemoveFile(const std::string& path) noexcept {
  try {
    DeleteFileW(Widen(path).c_str());
  } catch (...) {
  }
}

FileSystem::Appended DiskFileSystem::AppendLine(const std::string& path, std::string_view lines,
                                                std::chrono::milliseconds wait) {
  // FILE_APPEND_DATA alone lets two processes under Wine write at the same end, one line
  // over the other: appends take the file's lock. A lock that cannot be had at all
  // (Failed) leaves the lines to go in without it.
  const LockResult appending = Lock(path, wait);
  if (appending.status == LockResult::Status::TimedOut) return Appended::Busy;
  UniqueHandle file(CreateFileW(Widen(path).c_str(), FILE_APPEND_DATA,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return Appended::Failed;
  std::string whole(lines);
  whole += '\n';
  return WriteAll(file.Get(), whole) ? Appended::Yes : Appended::Failed;
}

}  // namespace tessik::sim
