#include "process.h"

#include "text.h"

#include <algorithm>
#include <cwctype>
#include <map>
#include <stdexcept>

namespace gui {

namespace {

// Used for map keys alone; the stored entries keep the spelling they came with.
std::wstring Upper(std::wstring_view text) {
  std::wstring result(text);
  std::transform(result.begin(), result.end(), result.begin(),
                 [](wchar_t c) { return static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c))); });
  return result;
}

}  // namespace

// Overrides are written after the inherited entries, so they win: an inherited Path=C:\a and an
// override PATH with D:\b share the key PATH, and the block holds just PATH=D:\b.
std::wstring EnvironmentBlock(const std::vector<std::pair<std::wstring, std::wstring>>& overrides) {
  // Windows wants the block sorted by name without case; keyed by the upper-cased name.
  std::map<std::wstring, std::wstring> entries;
  if (wchar_t* strings = GetEnvironmentStringsW()) {
    // The strings lie back to back, each with its own terminator, and an empty one marks the end.
    for (const wchar_t* entry = strings; *entry != L'\0'; entry += wcslen(entry) + 1) {
      const std::wstring_view text(entry);
      // Names may start with '=' (the per-drive current directories), so look past it.
      const auto equals = text.find(L'=', 1);
      // For "=C:=C:\work" the search from index 1 finds the second '=', so the name is "=C:".
      const std::wstring_view name = text.substr(0, equals);
      entries[Upper(name)] = std::wstring(text);
    }
    FreeEnvironmentStringsW(strings);
  }
  for (const auto& [name, value] : overrides) {
    entries[Upper(name)] = name + L"=" + value;
  }
  std::wstring block;
  for (const auto& [key, entry] : entries) {
    block += entry;
    block += L'\0';
  }
  // The block ends with a null of its own after the last entry's terminator.
  block += L'\0';
  return block;
}

Process Process::Start(const LaunchOptions& options) {
  std::wstring commandLine = L"\"" + options.program.wstring() + L"\"";
  if (!options.arguments.empty()) {
    commandLine += L" " + options.arguments;
  }
  std::wstring environment = EnvironmentBlock(options.environment);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  // No inherited handles: the program must not keep the test runner's output pipe open.
  // On a loaded machine Wine now and then refuses a start before the program runs
  // (ERROR_INTERNAL_ERROR); nothing of it ran, so it is tried again, twice at most.
  for (int attempt = 1;; ++attempt) {
    if (CreateProcessW(options.program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                       environment.data(), options.workingDir.empty() ? nullptr : options.workingDir.c_str(), &startup,
                       &info)) {
      break;
    }
    if (GetLastError() != ERROR_INTERNAL_ERROR || attempt == 3) {
      throw std::runtime_error(LastErrorMessage("CreateProcessW " + Narrow(commandLine)));
    }
    Sleep(500);
  }
  CloseHandle(info.hThread);
  return Process(UniqueHandle(info.hProcess), info.dwProcessId);
}

Process::~Process() {
  if (process_) {
    Kill();
  }
}

// A zero timeout makes this a check that returns at once.
bool Process::Running() const { return process_ && WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT; }

// The code is fetched only after the wait succeeds, because a process that still runs would report
// STILL_ACTIVE as its code.
std::optional<DWORD> Process::WaitForExit(milliseconds timeout) const {
  if (WaitForSingleObject(process_.Get(), static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
    return std::nullopt;
  }
  DWORD code = 0;
  if (!GetExitCodeProcess(process_.Get(), &code)) {
    throw std::runtime_error(LastErrorMessage("GetExitCodeProcess"));
  }
  return code;
}

void Process::Kill() const {
  if (Running()) {
    // TerminateProcess only begins the ending, hence the wait after it, which lasts 10000 ms at
    // most. WaitForExit then returns 0xDEAD, which is 57005, as the exit code.
    TerminateProcess(process_.Get(), 0xDEAD);
    WaitForSingleObject(process_.Get(), static_cast<DWORD>(kDefaultTimeout.count()));
  }
}

}  // namespace gui
