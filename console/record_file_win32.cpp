/*
 * Reads the record whole in chunks of 4096 bytes and appends to it through a HANDLE that a
 * RecordFile closes in its destructor. The reason for a failed call is taken before CloseHandle
 * runs, which could change the last error.
 */
#include "console/record_file.h"

#include <windows.h>

#include "runtime/system_message.h"

std::optional<std::string> ReadRecordFile(const std::wstring& path, std::wstring& whyNot) {
  // Sharing for writing is needed: the station command reads the record again while its own
  // RecordFile holds the append handle, and an open that did not share writing would then fail.
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A record not made yet; whether it can be made is for the open to say.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::string();
    whyNot = SystemMessage(error);
    return std::nullopt;
  }
  std::string bytes;
  char chunk[4096];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr)) {
      whyNot = SystemMessage(GetLastError());
      CloseHandle(file);
      return std::nullopt;
    }
    if (got == 0) break;
    bytes.append(chunk, got);
  }
  CloseHandle(file);
  return bytes;
}

std::unique_ptr<RecordFile> RecordFile::Open(const std::wstring& path, std::wstring& whyNot) {
  // Others may read it meanwhile; nobody else writes it.
  const HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    whyNot = SystemMessage(GetLastError());
    return nullptr;
  }
  return std::unique_ptr<RecordFile>(new RecordFile(file));
}

RecordFile::~RecordFile() { CloseHandle(static_cast<HANDLE>(handle_)); }

std::wstring RecordFile::Append(std::string_view bytes) {
  const HANDLE file = static_cast<HANDLE>(handle_);
  // One write of the whole line, then to the disk.
  DWORD done = 0;
  if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr)) {
    return SystemMessage(GetLastError());
  }
  // WriteFile can succeed with fewer bytes than asked, and GetLastError then holds no reason, so
  // one is supplied.
  if (done != bytes.size()) return SystemMessage(ERROR_WRITE_FAULT);
  if (!FlushFileBuffers(file)) return SystemMessage(GetLastError());
  return {};
}
