// Shared by the benchmark programs: clock, launching, fast window lookups, statistics.
#pragma once

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/unique_handle.h"

namespace bench {

// Seconds since an arbitrary start, from the performance counter.
double Now();

// Waits between probes: 1 ms keeps the poll off the single-threaded wineserver
// while bounding the error of each measured wait to about a millisecond.
void PollPause();

struct Started {
  UniqueHandle process;
  DWORD id = 0;
  double startedAt = 0;  // just before CreateProcessW
};

// environment is a ready CREATE_UNICODE_ENVIRONMENT block, so that nothing but
// CreateProcessW itself falls into the measured time.
Started Launch(const std::filesystem::path& program, const std::filesystem::path& workDir,
               const std::wstring& environment, const std::wstring& arguments = {});

// The caller's environment with the simulator's state file set and its journal off.
std::wstring BenchEnvironment(const std::filesystem::path& stateFile);

// A visible top-level window of the process with that class; nullptr if none.
// FindWindowEx asks the server once, cheaper than enumerating every window.
HWND FindVisibleTopLevel(DWORD processId, const wchar_t* className, HWND except = nullptr);

// SendMessageTimeout that throws when the program does not answer.
LRESULT Send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

double Median(std::vector<double> values);
std::uintmax_t FileSize(const std::filesystem::path& file);

// Throws if the condition is not true within timeoutSeconds, polling with PollPause.
template <class Probe>
auto WaitFor(Probe probe, const char* what, double timeoutSeconds = 10) -> decltype(probe()) {
  const double deadline = Now() + timeoutSeconds;
  for (;;) {
    if (auto result = probe()) return result;
    if (Now() > deadline) throw std::runtime_error(std::string("timed out waiting for ") + what);
    PollPause();
  }
}

}  // namespace bench
