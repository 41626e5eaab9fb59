#include "model/disk_file_system.h"
#include "model/named_lock.h"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "journal/journal_file.h"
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

// path as a full path; path itself when it cannot be made one.
std::wstring FullPath(const std::wstring& path) {
  std::wstring full(GetFullPathNameW(path.c_str(), 0, nullptr, nullptr), L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  return length > 0 && length < full.size() ? full.substr(0, length) : path;
}

// Renames the open file over target, replacing it. The handle needs DELETE access.
bool RenameOpenFile(HANDLE file, const std::wstring& target) {
  // A relative name would be taken as relative to the file's folder, not to the current one.
  const std::wstring full = FullPath(target);
  const std::size_t nameBytes = full.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(nameBytes);
  std::memcpy(info->FileName, full.c_str(), nameBytes);
  return SetFileInformationByHandle(file, FileRenameInfo, info, static_cast<DWORD>(buffer.size())) != FALSE;
}

// The name of the mutex that is the lock of path: Local\TessikSimulator-<FNV-1a, 64 bits, of
// the upper-cased full path's UTF-16 bytes, as 16 hex digits>. Hashed, because an object's
// name has a length limit that a path does not.
std::wstring LockName(const std::wstring& path) {
  const std::wstring full = FullPath(path);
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
  // own: a mutex opened for this lock alone, closed with it; otherwise one that is kept.
  MutexLock(HANDLE mutex, bool own) noexcept : mutex_(mutex), owned_(own ? mutex : nullptr) {}
  ~MutexLock() override {
    if (held) ReleaseMutex(mutex_);
  }
  HANDLE Get() const noexcept { return mutex_; }
  bool held = false;

 private:
  HANDLE mutex_;
  UniqueHandle owned_;
};

NamedObjectAttempt<HANDLE> Outcome(HANDLE handle) {
  const DWORD code = handle != nullptr ? ERROR_SUCCESS : GetLastError();
  const NamedObjectError error = handle != nullptr              ? NamedObjectError::None
                                 : code == ERROR_ACCESS_DENIED  ? NamedObjectError::AccessDenied
                                 : code == ERROR_FILE_NOT_FOUND ? NamedObjectError::NotFound
                                                                : NamedObjectError::Other;
  return {handle, error};
}

HANDLE CreateOrOpenMutex(const std::wstring& name) {
  return CreateOrOpenNamedObject(
             [&] { return Outcome(CreateMutexW(nullptr, FALSE, name.c_str())); },
             [&] { return Outcome(OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, name.c_str())); })
      .handle;
}

// The count of saves, in memory shared by every process that has it open.
struct SaveCounter {
  UniqueHandle mapping;
  volatile std::uint64_t* count = nullptr;
  SaveCounter() = default;
  SaveCounter(SaveCounter&& other) noexcept : mapping(std::move(other.mapping)), count(other.count) {
    other.count = nullptr;
  }
  SaveCounter& operator=(SaveCounter&&) = delete;
  ~SaveCounter() {
    if (count != nullptr) UnmapViewOfFile(const_cast<std::uint64_t*>(count));
  }
};

SaveCounter OpenSaveCounter(const std::wstring& name) {
  SaveCounter counter;
  counter.mapping =
      UniqueHandle(CreateOrOpenNamedObject(
                       [&] {
                         return Outcome(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                                           sizeof(std::uint64_t), name.c_str()));
                       },
                       [&] { return Outcome(OpenFileMappingW(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, name.c_str())); })
                       .handle);
  if (counter.mapping.Valid()) {
    counter.count = static_cast<volatile std::uint64_t*>(
        MapViewOfFile(counter.mapping.Get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(std::uint64_t)));
  }
  return counter;
}

// The named objects of the state file, kept open while the process uses the
// library: opening them anew costs round trips to the system at every call. A mutex kept open
// is no lock held, and the save count must outlive this process's cached state.
class KeptObjects {
 public:
  static constexpr std::size_t kMostPaths = 16;  // more: opened per call, as before

  // The kept mutex of that name, or nullptr when none can be kept (then open one for the call).
  HANDLE Mutex(const std::wstring& name) {
    const std::unique_lock guard(guard_, std::try_to_lock);  // never waits: DllMain may call at process exit
    if (!guard.owns_lock()) return nullptr;
    if (const auto found = mutexes_.find(name); found != mutexes_.end()) return found->second.Get();
    if (mutexes_.size() >= kMostPaths) return nullptr;
    UniqueHandle mutex(CreateOrOpenMutex(name));
    if (!mutex.Valid()) return nullptr;
    return mutexes_.emplace(name, std::move(mutex)).first->second.Get();
  }

  volatile std::uint64_t* SaveCount(const std::wstring& name) {
    const std::unique_lock guard(guard_, std::try_to_lock);
    if (!guard.owns_lock()) return nullptr;
    if (const auto found = counters_.find(name); found != counters_.end()) return found->second.count;
    if (counters_.size() >= kMostPaths) return nullptr;
    SaveCounter counter = OpenSaveCounter(name);
    if (counter.count == nullptr) return nullptr;
    return counters_.emplace(name, std::move(counter)).first->second.count;
  }

 private:
  std::mutex guard_;
  std::map<std::wstring, UniqueHandle> mutexes_;
  std::map<std::wstring, SaveCounter> counters_;
};

KeptObjects& Kept() {
  static KeptObjects objects;
  return objects;
}

std::uint64_t Ticks(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace

LockResult DiskFileSystem::Lock(const std::string& path, std::chrono::milliseconds timeout) {
  const std::wstring name = LockName(Widen(path));
  HANDLE mutex = Kept().Mutex(name);
  const bool own = mutex == nullptr;
  if (own) mutex = CreateOrOpenMutex(name);
  if (mutex == nullptr) return {LockResult::Status::Failed, nullptr, LastErrorText()};
  auto lock = std::make_unique<MutexLock>(mutex, own);
  switch (WaitForSingleObject(lock->Get(), static_cast<DWORD>(timeout.count()))) {
    // Abandoned: its holder ended during a call. Saves rename a whole file, so what it left is whole.
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED: lock->held = true; return {LockResult::Status::Ok, std::move(lock), {}};
    case WAIT_TIMEOUT: return {LockResult::Status::TimedOut, nullptr, {}};
    default: return {LockResult::Status::Failed, nullptr, LastErrorText()};
  }
}

std::optional<FileStamp> DiskFileSystem::StampOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(Widen(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  return FileStamp{Ticks(data.ftLastWriteTime), Ticks(data.ftCreationTime),
                   (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow};
}

std::uint64_t DiskFileSystem::Now() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return Ticks(now);
}

std::optional<std::uint64_t> DiskFileSystem::SaveCount(const std::string& path) {
  const volatile std::uint64_t* count = Kept().SaveCount(LockName(Widen(path)) + L"-saves");
  if (count == nullptr) return std::nullopt;
  return *count;
}

bool DiskFileSystem::CountSave(const std::string& path) {
  const std::wstring name = LockName(Widen(path)) + L"-saves";
  if (volatile std::uint64_t* count = Kept().SaveCount(name)) {
    *count = *count + 1;  // under the lock: no other process touches it meanwhile
    return true;
  }
  const SaveCounter counter = OpenSaveCounter(name);
  if (counter.count == nullptr) return false;
  *counter.count = *counter.count + 1;
  return true;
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

bool DiskFileSystem::WriteAndRename(const std::string& temporary, const std::string& path, std::string_view content,
                                    std::optional<std::uint64_t> lastWrite, std::string& error) {
  const std::wstring source = Widen(temporary);
  const std::wstring target = Widen(path);
  // One handle for the whole save: each open is a path look-up and a round trip to the system.
  UniqueHandle file(
      CreateFileW(source.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid() || !WriteAll(file.Get(), content)) {
    error = LastErrorText();
    return false;
  }
  if (lastWrite) {
    const FILETIME written{static_cast<DWORD>(*lastWrite), static_cast<DWORD>(*lastWrite >> 32)};
    SetFileTime(file.Get(), nullptr, nullptr, &written);
  }
  // Flushing before the rename: after a power cut the new name must not point at empty data.
  if (!FlushFileBuffers(file.Get())) {
    error = LastErrorText();
    return false;
  }
  if (RenameOpenFile(file.Get(), target)) return true;
  // A system that cannot rename by handle still can by name, once the file is closed.
  file = UniqueHandle();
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

bool DiskFileSystem::AppendLine(const std::string& path, std::string_view line) {
  std::string whole(line);
  whole += '\n';
  return journal::JournalFile(Widen(path).c_str()).Append(whole);
}

}  // namespace tessik::sim
