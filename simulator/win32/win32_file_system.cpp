#include "model/disk_file_system.h"

#include <windows.h>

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

}  // namespace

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

bool DiskFileSystem::AppendLine(const std::string& path, std::string_view line) {
  // FILE_APPEND_DATA makes each WriteFile land at the current end, even with
  // several processes journaling to the same file.
  UniqueHandle file(CreateFileW(Widen(path).c_str(), FILE_APPEND_DATA,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return false;
  std::string whole(line);
  whole += '\n';
  return WriteAll(file.Get(), whole);
}

}  // namespace tessik::sim
