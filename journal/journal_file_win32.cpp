#include "journal/journal_file.h"

namespace tessik::journal {

namespace {

// Local\TessikJournal-<volume serial>-<file index>: one name for the file by any
// spelling of its path, and a new one for a new file of the same name.
bool SharedEndName(HANDLE file, wchar_t (&name)[64]) noexcept {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return false;
  const unsigned long long parts[] = {
      info.dwVolumeSerialNumber, (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
  const wchar_t prefix[] = L"Local\\TessikJournal";
  wchar_t* out = name;
  for (const wchar_t c : prefix) {
    if (c != L'\0') *out++ = c;
  }
  for (const unsigned long long part : parts) {
    *out++ = L'-';
    for (int shift = 60; shift >= 0; shift -= 4) *out++ = L"0123456789ABCDEF"[(part >> shift) & 0xF];
  }
  *out = L'\0';
  return true;
}

}  // namespace

JournalFile::JournalFile(const wchar_t* path) noexcept {
  // Not FILE_APPEND_DATA: Wine writes every line of such a handle at the end it finds,
  // whatever place the line took.
  file_.Reset(CreateFileW(path, FILE_WRITE_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  // Only a file on a disk has an end to share (not NUL, a pipe).
  wchar_t name[64];
  onDisk_ = file_.Valid() && GetFileType(file_.Get()) == FILE_TYPE_DISK;
  if (!onDisk_ || !SharedEndName(file_.Get(), name)) return;
  mapping_.Reset(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(LONG64), name));
  // Created by a program with more rights than this one: it may still be opened.
  if (!mapping_.Valid() && GetLastError() == ERROR_ACCESS_DENIED) {
    mapping_.Reset(OpenFileMappingW(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, name));
  }
  if (!mapping_.Valid()) return;
  end_ = static_cast<volatile LONG64*>(
      MapViewOfFile(mapping_.Get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(LONG64)));
  LARGE_INTEGER size;
  if (end_ == nullptr || !GetFileSizeEx(file_.Get(), &size)) {
    if (end_ != nullptr) UnmapViewOfFile(const_cast<LONG64*>(end_));
    end_ = nullptr;
    return;
  }
  // The first writer since nobody had the file open measures it; the others find its end.
  InterlockedCompareExchange64(end_, size.QuadPart + 1, 0);
}

JournalFile::~JournalFile() {
  if (end_ != nullptr) UnmapViewOfFile(const_cast<LONG64*>(end_));
}

bool JournalFile::Append(std::string_view line) noexcept {
  if (!file_.Valid()) return false;
  const auto size = static_cast<DWORD>(line.size());
  OVERLAPPED at{};
  if (end_ != nullptr) {
    const LONG64 offset = InterlockedExchangeAdd64(end_, size) - 1;
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(static_cast<unsigned long long>(offset) >> 32);
  } else {
    // No shared end: at the file's end, as an append.
    at.Offset = at.OffsetHigh = 0xFFFFFFFF;
  }
  DWORD written = 0;
  return WriteFile(file_.Get(), line.data(), size, &written, onDisk_ ? &at : nullptr) && written == size;
}

}  // namespace tessik::journal
