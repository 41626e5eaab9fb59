#include "trace_journal.h"

#include <windows.h>

#include <cwchar>
#include <new>
#include <string_view>

#include "journal/journal_file.h"

namespace tessik::trace {

namespace {

// Filled once at DLL_PROCESS_ATTACH; the calls only read them. Never destroyed by
// the runtime at the process's end: a DLL unloaded after this one may still call.
journal::JournalFile* journal = nullptr;
wchar_t journalPath[MAX_PATH * 4];
DWORD processId = 0;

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

}  // namespace

void OpenJournal() noexcept {
  processId = GetCurrentProcessId();
  constexpr DWORD kSize = sizeof journalPath / sizeof journalPath[0];
  if (!Variable(L"TESSIK_TRACE_LOG", journalPath, kSize) && !DefaultPath(journalPath, kSize)) {
    journalPath[0] = L'\0';
    return;
  }
  journal = new (std::nothrow) journal::JournalFile(journalPath);
  if (journal == nullptr || !journal->IsOpen()) {
    CloseJournal();
    journalPath[0] = L'\0';
  }
}

void CloseJournal() noexcept {
  delete journal;
  journal = nullptr;
}

std::wstring_view JournalPath() noexcept { return journalPath; }

void StartLine(journal::JournalLine& line, std::string_view event) noexcept {
  line.Add(event).Add(" pid=").AddNumber(processId).Add(" thread=").AddNumber(GetCurrentThreadId());
}

void WriteLine(journal::JournalLine& line) noexcept {
  // A full disk loses the line; the call's result stays what the real library said.
  if (journal != nullptr) journal->Append(line.EndLine().View());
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
