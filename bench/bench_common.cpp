#include "bench_common.h"

#include <algorithm>
#include <stdexcept>

#include "driver/process.h"
#include "driver/text.h"

namespace bench {

double Now() {
  // The frequency is fixed while the system runs, so one query serves every call: 25,000,000 ticks
  // at 10,000,000 per second give 2.5.
  static const double kFrequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) / kFrequency;
}

void PollPause() { Sleep(1); }

Started Launch(const std::filesystem::path& program, const std::filesystem::path& workDir,
               const std::wstring& environment, const std::wstring& arguments) {
  std::wstring commandLine = L"\"" + program.wstring() + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
  std::wstring block = environment;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  Started started;
  started.startedAt = Now();
  // No inherited handles: the program must not hold our output open.
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                      block.data(), workDir.c_str(), &startup, &info)) {
    throw std::runtime_error(gui::LastErrorMessage("CreateProcessW " + gui::Narrow(program.wstring())));
  }
  CloseHandle(info.hThread);
  started.process.Reset(info.hProcess);
  started.id = info.dwProcessId;
  return started;
}

std::wstring BenchEnvironment(const std::filesystem::path& stateFile) {
  std::wstring block = gui::EnvironmentBlock({{L"TESSIK_SIM_STATE", stateFile.wstring()}});
  // Drop the journal: it would add a file write per library call to what is measured.
  std::wstring filtered;
  // Entries end in a zero and an empty one ends the block: in A=1, B=2 the position goes 0, 4, 8
  // and stops.
  for (std::size_t at = 0; at < block.size() && block[at] != L'\0';) {
    const std::size_t end = block.find(L'\0', at);
    const std::wstring entry = block.substr(at, end - at);
    // The 15 characters include the equals sign, so a longer name with this beginning is kept.
    if (_wcsnicmp(entry.c_str(), L"TESSIK_SIM_LOG=", 15) != 0) {
      filtered += entry;
      filtered += L'\0';
    }
    at = end + 1;
  }
  filtered += L'\0';
  return filtered;
}

HWND FindVisibleTopLevel(DWORD processId, const wchar_t* className, HWND except) {
  for (HWND window = FindWindowExW(nullptr, nullptr, className, nullptr); window != nullptr;
       window = FindWindowExW(nullptr, window, className, nullptr)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == processId && window != except && IsWindowVisible(window)) return window;
  }
  return nullptr;
}

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  // The reply comes back in result, apart from the success flag, so a reply of 0 is not taken for
  // a failure.
  if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG | SMTO_BLOCK, 10000, &result)) {
    throw std::runtime_error(gui::LastErrorMessage("SendMessageTimeoutW " + std::to_string(message)));
  }
  return static_cast<LRESULT>(result);
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  // An even count averages the middle two: 4, 1, 3, 2 gives 2.5.
  return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::uintmax_t FileSize(const std::filesystem::path& file) { return std::filesystem::file_size(file); }

}  // namespace bench
