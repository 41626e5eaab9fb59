#include "trace_journal.h"

#include <windows.h>

#include <atomic>
#include <cwchar>
#include <string_view>

namespace tessik::trace {

namespace {

// Filled once at DLL_PROCESS_ATTACH; the calls only read them.
HANDLE journal = INVALID_HANDLE_VALUE;
// Appends of two processes can land on the same end under Wine: every writer of the
// file takes its turn by this mutex, named after the file. Null: no turns to be had.
HANDLE turns = nullptr;
wchar_t journalPath[MAX_PATH * 4];
DWORD processId = 0;
// Lines that found the journal held past the wait, not yet reported.
std::atomic<std::uint64_t> dropped{0};

// Into path, zero-terminated; false when unset or too long.
bool Variable(const wchar_t* name, wchar_t* path, DWORD size) noexcept {
  const DWORD length = GetEnvironmentVariableW(name, path, size);
  if (length > 0 && length < size) return true;
  path[0] = L'\0';
  return false;
}

bool Append(wchar_t* path, DWORD size, const wchar_t* tail) noexcept {
  const std::size_t used = wcslen(path);
  const std::size_t more = wcslen(tail);
  if (used + more >= size) return false;
  wmemcpy(path + used, tail, more + 1);
  return true;
}

bool DefaultPath(wchar_t* path, DWORD size) noexcept {
  if (!Variable(L"LOCALAPPDATA", path, size) || !Append(path, size, L"\\TessikTrace")) return false;
  // Fails harmlessly when the folder exists; any other failure shows when the file is opened.
  CreateDirectoryW(path, nullptr);
  return Append(path, size, L"\\trace.log");
}

// Local\TessikTrace-<FNV-1a, 64 bits, of the upper-cased full path's UTF-16 units>:
// the same file by any spelling of its path gets the same mutex; hashed, because a
// path may be longer than an object's name can be.
HANDLE OpenTurns(const wchar_t* path) noexcept {
  wchar_t full[MAX_PATH * 4];
  DWORD length = GetFullPathNameW(path, MAX_PATH * 4, full, nullptr);
  if (length == 0 || length >= MAX_PATH * 4) return nullptr;
  LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, full, static_cast<int>(length), full, static_cast<int>(length),
                nullptr, nullptr, 0);
  std::uint64_t hash = 14695981039346656037u;
  for (DWORD i = 0; i < length; ++i) {
    for (const unsigned byte : {full[i] & 0xFFu, (full[i] >> 8) & 0xFFu}) hash = (hash ^ byte) * 1099511628211u;
  }
  wchar_t name[] = L"Local\\TessikTrace-0000000000000000";
  wchar_t* digit = name + wcslen(name) - 16;
  for (int shift = 60; shift >= 0; shift -= 4) *digit++ = L"0123456789ABCDEF"[(hash >> shift) & 0xF];
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
  // Created by a program with more rights than this one: it may still be opened.
  if (mutex == nullptr && GetLastError() == ERROR_ACCESS_DENIED) {
    mutex = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, name);
  }
  return mutex;
}

void Write(std::string_view text) noexcept {
  DWORD written = 0;
  // A full disk loses the line; the call's result stays what the real library said.
  WriteFile(journal, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace

void OpenJournal() noexcept {
  processId = GetCurrentProcessId();
  constexpr DWORD kSize = sizeof journalPath / sizeof journalPath[0];
  if (!Variable(L"TESSIK_TRACE_LOG", journalPath, kSize) && !DefaultPath(journalPath, kSize)) {
    journalPath[0] = L'\0';
    return;
  }
  // FILE_APPEND_DATA makes each WriteFile land at the current end.
  journal = CreateFileW(journalPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (journal == INVALID_HANDLE_VALUE) {
    journalPath[0] = L'\0';
    return;
  }
  // Only a file on a disk has an end that two writers can both land on (not NUL, a pipe).
  if (GetFileType(journal) == FILE_TYPE_DISK) turns = OpenTurns(journalPath);
}

void CloseJournal() noexcept {
  if (journal != INVALID_HANDLE_VALUE) CloseHandle(journal);
  if (turns != nullptr) CloseHandle(turns);
  journal = INVALID_HANDLE_VALUE;
  turns = nullptr;
}

std::wstring_view JournalPath() noexcept { return journalPath; }

void StartLine(journal::JournalLine& line, std::string_view event) noexcept {
  line.Add(event).Add(" pid=").AddNumber(processId).Add(" thread=").AddNumber(GetCurrentThreadId());
}

// The turn is held only around the writes, by a writer that waits for nothing else,
// so the wait is bounded also when it happens under the loader lock.
void WriteLine(journal::JournalLine& line) noexcept {
  if (journal == INVALID_HANDLE_VALUE) return;
  line.EndLine();
  bool mine = false;
  if (turns != nullptr) {
    switch (WaitForSingleObject(turns, kTurnWaitMs)) {
      // Abandoned: its holder ended while writing; what it wrote is its own loss.
      case WAIT_OBJECT_0:
      case WAIT_ABANDONED: mine = true; break;
      case WAIT_TIMEOUT: dropped.fetch_add(1); return;
      default: break;  // no turn to be had: the line goes out without one
    }
  }
  if (const std::uint64_t count = dropped.exchange(0); count > 0) {
    journal::JournalLine note;
    StartLine(note, "note");
    journal::AddDroppedMessage(note, count);
    Write(note.EndLine().View());
  }
  Write(line.View());
  if (mine) ReleaseMutex(turns);
}

void WriteNote(std::wstring_view message) noexcept {
  journal::JournalLine line;
  StartLine(line, "note");
  line.Add(" message=");
  // UTF-8, as the simulator's journal; line breaks become spaces. The buffer is on
  // the stack: notes are written at load and unload only.
  char utf8[journal::JournalLine::kCapacity];
  const int length = WideCharToMultiByte(CP_UTF8, 0, message.data(), static_cast<int>(message.size()), utf8,
                                         static_cast<int>(sizeof utf8), nullptr, nullptr);
  for (int i = 0; i < length; ++i) {
    if (utf8[i] == '\r' || utf8[i] == '\n') utf8[i] = ' ';
  }
  line.Add(std::string_view(utf8, length > 0 ? static_cast<std::size_t>(length) : 0));
  WriteLine(line);
}

}  // namespace tessik::trace
