#include "station/record_file.h"

#include <windows.h>

#include "runtime/system_message.h"
#include "runtime/unique_handle.h"

namespace {

constexpr const wchar_t* kDevice = L"it names a device, not a file";

// Writes all of bytes at the file's pointer: 0, or the error that stopped it
// (ERROR_DISK_FULL when the disk took nothing).
DWORD WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD done = 0;
    if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr)) return GetLastError();
    if (done == 0) return ERROR_DISK_FULL;
    bytes.remove_prefix(done);
  }
  return 0;
}

std::optional<std::uint64_t> SizeOf(HANDLE file) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size)) return std::nullopt;
  return static_cast<std::uint64_t>(size.QuadPart);
}

bool MoveTo(HANDLE file, std::uint64_t offset) {
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) != 0;
}

}  // namespace

std::optional<std::string> ReadRecordFile(const std::wstring& path, std::wstring& whyNot) {
  const UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    const DWORD error = GetLastError();
    // A record not made yet; whether it can be made is for the open to say.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::string();
    whyNot = SystemMessage(error);
    return std::nullopt;
  }
  // NUL, CON or COM1, also as nul.csv: appends would vanish or wait.
  if (GetFileType(file.Get()) != FILE_TYPE_DISK) {
    whyNot = kDevice;
    return std::nullopt;
  }
  std::string bytes;
  char chunk[4096];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.Get(), chunk, sizeof chunk, &got, nullptr)) {
      whyNot = SystemMessage(GetLastError());
      return std::nullopt;
    }
    if (got == 0) break;
    bytes.append(chunk, got);
  }
  return bytes;
}

std::optional<std::wstring> KeepAside(const std::wstring& path, std::string_view bytes, std::wstring& whyNot) {
  for (int number = 1; number <= 999; ++number) {
    const std::wstring name = path + L".cut-off-" + std::to_wstring(number);
    const UniqueHandle file(
        CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file && GetLastError() == ERROR_FILE_EXISTS) continue;
    DWORD error = file ? WriteAll(file.Get(), bytes) : GetLastError();
    if (error == 0 && !FlushFileBuffers(file.Get())) error = GetLastError();
    if (error == 0) return name;
    whyNot = SystemMessage(error);
    return std::nullopt;
  }
  whyNot = L"there are 999 files of cut-off lines beside it already";
  return std::nullopt;
}

std::unique_ptr<RecordFile> RecordFile::Open(const std::wstring& path, std::wstring& whyNot) {
  // Others may read it meanwhile; nobody else writes it.
  const HANDLE file =
      CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    whyNot = SystemMessage(GetLastError());
    return nullptr;
  }
  std::unique_ptr<RecordFile> record(new RecordFile(file));
  if (GetFileType(file) != FILE_TYPE_DISK) {
    whyNot = kDevice;
    return nullptr;
  }
  return record;
}

RecordFile::~RecordFile() { CloseHandle(static_cast<HANDLE>(handle_)); }

std::wstring RecordFile::Append(std::string_view bytes) {
  const HANDLE file = static_cast<HANDLE>(handle_);
  const std::optional<std::uint64_t> before = SizeOf(file);
  if (!before || !MoveTo(file, *before)) return SystemMessage(GetLastError());
  if (const DWORD error = WriteAll(file, bytes); error != 0) {
    const std::wstring cut = CutTo(*before);
    return SystemMessage(error) + (cut.empty() ? L"" : L"; the part written could not be cut off again: " + cut);
  }
  if (!FlushFileBuffers(file)) return SystemMessage(GetLastError());
  return {};
}

std::wstring RecordFile::CutTo(std::uint64_t length) {
  const HANDLE file = static_cast<HANDLE>(handle_);
  // Nothing to cut: an append the disk took nothing of. Wine's SetEndOfFile at the size a
  // file has fails on a full disk (it writes the last byte again).
  if (SizeOf(file) == length) return {};
  if (!MoveTo(file, length) || !SetEndOfFile(file) || !FlushFileBuffers(file)) return SystemMessage(GetLastError());
  return {};
}
