#include "trace_journal.h"

#include <windows.h>

#include <cwchar>
#include <string_view>

namespace tessik::trace {

namespace {

// Filled once at DLL_PROCESS_ATTACH; the calls only read them.
HANDLE journal = INVALID_HANDLE_VALUE;
wchar_t journalPath[MAX_PATH * 4];
DWORD processId = 0;
// Appends of two processes can overlap under Wine: a byte locked far past any
// journal's end takes turns without keeping anyone from writing data.
constexpr DWORD kTurnOffsetHigh = 0x7FFFFFFF;
// A holder only writes one line, so the wait stays short; past it the line is
// lost rather than the call held up.
constexpr ULONGLONG kTurnWaitMs = 100;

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

// Unlockable: the file system has no locks (some network shares); the line goes
// out without one.
enum class Turn { Mine, Unlockable, Busy };

Turn TakeTurn(OVERLAPPED& turn) noexcept {
  const ULONGLONG deadline = GetTickCount64() + kTurnWaitMs;
  for (bool first = true;; first = false) {
    if (LockFileEx(journal, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &turn)) return Turn::Mine;
    if (GetLastError() != ERROR_LOCK_VIOLATION) return Turn::Unlockable;
    if (GetTickCount64() >= deadline) return Turn::Busy;
    Sleep(first ? 0 : 1);
  }
}

}  // namespace

void OpenJournal() noexcept {
  processId = GetCurrentProcessId();
  constexpr DWORD kSize = sizeof journalPath / sizeof journalPath[0];
  if (!Variable(L"TESSIK_TRACE_LOG", journalPath, kSize) && !DefaultPath(journalPath, kSize)) {
    journalPath[0] = L'\0';
    return;
  }
  // FILE_APPEND_DATA makes each WriteFile land at the current end, also when
  // several processes journal into the same file.
  // FILE_READ_DATA only for LockFileEx, which wants read or write access; without
  // FILE_WRITE_DATA every write still goes to the end.
  journal = CreateFileW(journalPath, FILE_APPEND_DATA | FILE_READ_DATA,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
  if (journal == INVALID_HANDLE_VALUE) journalPath[0] = L'\0';
}

void CloseJournal() noexcept {
  if (journal != INVALID_HANDLE_VALUE) CloseHandle(journal);
  journal = INVALID_HANDLE_VALUE;
}

std::wstring_view JournalPath() noexcept { return journalPath; }

void StartLine(sim::JournalLine& line, std::string_view event) noexcept {
  line.Add(event).Add(" pid=").AddNumber(processId).Add(" thread=").AddNumber(GetCurrentThreadId());
}

void WriteLine(sim::JournalLine& line) noexcept {
  if (journal == INVALID_HANDLE_VALUE) return;
  line.EndLine();
  const std::string_view text = line.View();
  OVERLAPPED turn = {};
  turn.OffsetHigh = kTurnOffsetHigh;
  const Turn taken = TakeTurn(turn);
  if (taken == Turn::Busy) return;
  DWORD written = 0;
  // A full disk loses the line; the call's result stays what the real library said.
  WriteFile(journal, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  if (taken == Turn::Mine) UnlockFileEx(journal, 0, 1, 0, &turn);
}

void WriteNote(std::wstring_view message) noexcept {
  sim::JournalLine line;
  StartLine(line, "note");
  line.Add(" message=");
  // UTF-8, as the simulator's journal; line breaks become spaces. The buffer is on
  // the stack: notes are written at load and unload only.
  char utf8[sim::JournalLine::kCapacity];
  const int length = WideCharToMultiByte(CP_UTF8, 0, message.data(), static_cast<int>(message.size()), utf8,
                                         static_cast<int>(sizeof utf8), nullptr, nullptr);
  for (int i = 0; i < length; ++i) {
    if (utf8[i] == '\r' || utf8[i] == '\n') utf8[i] = ' ';
  }
  line.Add(std::string_view(utf8, length > 0 ? static_cast<std::size_t>(length) : 0));
  WriteLine(line);
}

}  // namespace tessik::trace
