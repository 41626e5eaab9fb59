// tessik-sim.exe and the other helpers beside a Windows test program, for the tests that
// use the built library from several processes.
#pragma once

#include <windows.h>

#include <string>

namespace tessik::sim::testing {

inline std::wstring BesideThisProgram(const wchar_t* name) {
  std::wstring path(MAX_PATH, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  path.resize(length);
  return path.substr(0, path.find_last_of(L"\\/") + 1) + name;
}

// tessik-sim.exe beside this program, started with arguments and this process's environment,
// its standard output in a pipe; killed at the end if it still runs.
class SimTool {
 public:
  explicit SimTool(const std::wstring& arguments) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&output_, &writeEnd, &inherit, 0)) return;
    SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
    std::wstring command = L"\"" + BesideThisProgram(L"tessik-sim.exe") + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process_)) {
      CloseHandle(process_.hThread);
    }
    CloseHandle(writeEnd);  // the child's copy alone keeps the pipe open: its end is the end of the output
  }
  SimTool(const SimTool&) = delete;
  SimTool& operator=(const SimTool&) = delete;
  ~SimTool() {
    Kill();
    if (output_ != nullptr) CloseHandle(output_);
  }

  bool Started() const { return process_.hProcess != nullptr; }
  HANDLE Process() const { return process_.hProcess; }

  // Output up to and including its next line break (or its end).
  std::string Line() {
    std::string line;
    char c = 0;
    DWORD got = 0;
    while (line.find('\n') == std::string::npos && ReadFile(output_, &c, 1, &got, nullptr) && got == 1) line += c;
    return line;
  }

  // Waits for the end; its exit code, and all it printed in output.
  DWORD Finish(std::string& output) {
    for (std::string line; !(line = Line()).empty();) output += line;
    if (WaitForSingleObject(process_.hProcess, 30000) != WAIT_OBJECT_0) return 999;
    DWORD code = 999;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }

  void Kill() {
    if (process_.hProcess == nullptr) return;
    TerminateProcess(process_.hProcess, 9);
    WaitForSingleObject(process_.hProcess, 10000);
    CloseHandle(process_.hProcess);
    process_ = {};
  }

 private:
  HANDLE output_ = nullptr;
  PROCESS_INFORMATION process_{};
};

}  // namespace tessik::sim::testing
