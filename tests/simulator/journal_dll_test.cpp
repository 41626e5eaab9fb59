// The built simulated Tessik.dll's journal under Wine: programs that write into one
// journal at once, and a journal held by another program while the library loads.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "sim_tool.h"

namespace {

using tessik::sim::testing::BesideThisProgram;
using tessik::sim::testing::SimTool;

std::wstring TemporaryFile(const std::wstring& stem) {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  const std::wstring path = std::wstring(folder) + stem + std::to_wstring(GetCurrentProcessId()) + L".txt";
  DeleteFileW(path.c_str());
  return path;
}

std::vector<std::string> LinesOf(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

PROCESS_INFORMATION Start(std::wstring command) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
    ADD_FAILURE() << "cannot start a helper: error " << GetLastError();
  }
  return started;
}

void Close(const PROCESS_INFORMATION& process) {
  if (process.hThread != nullptr) CloseHandle(process.hThread);
  if (process.hProcess != nullptr) CloseHandle(process.hProcess);
}

// tessik-sim.exe holding the lock of a file, which it takes for its state file.
std::unique_ptr<SimTool> LockHolder(const std::wstring& file) {
  SetEnvironmentVariableW(L"TESSIK_SIM_STATE", file.c_str());
  auto holder = std::make_unique<SimTool>(L"hold 60");
  SetEnvironmentVariableW(L"TESSIK_SIM_STATE", nullptr);
  return holder;
}

// Several programs, each with a state file of its own (so they never wait for each
// other's state), all journal into one file at once: each line whole, and every call there.
TEST(SimulatedJournal, ProgramsOnSeparateStateFilesShareOneJournalLineByLine) {
  constexpr int kPrograms = 4;
  constexpr int kThreads = 2;
  constexpr int kCalls = 150;
  const std::wstring journal = TemporaryFile(L"shared-journal");
  SetEnvironmentVariableW(L"TESSIK_SIM_LOG", journal.c_str());
  std::vector<PROCESS_INFORMATION> programs;
  std::vector<std::wstring> files;
  for (int i = 0; i < kPrograms; ++i) {
    const std::wstring state = TemporaryFile(L"own-state" + std::to_wstring(i) + L"-");
    const std::wstring result = TemporaryFile(L"result" + std::to_wstring(i) + L"-");
    files.insert(files.end(), {state, result});
    std::ofstream(state.c_str(), std::ios::binary) << "tessik-sim-state 1\ndongle uid=-1163005939 hid=12648430\n";
    SetEnvironmentVariableW(L"TESSIK_SIM_STATE", state.c_str());
    programs.push_back(Start(L"\"" + BesideThisProgram(L"caller.exe") + L"\" \"" + BesideThisProgram(L"Tessik.dll") +
                             L"\" \"" + result + L"\" calls " + std::to_wstring(kThreads) + L" " +
                             std::to_wstring(kCalls)));
  }
  SetEnvironmentVariableW(L"TESSIK_SIM_STATE", nullptr);
  SetEnvironmentVariableW(L"TESSIK_SIM_LOG", nullptr);
  for (const PROCESS_INFORMATION& program : programs) {
    ASSERT_EQ(WaitForSingleObject(program.hProcess, 120000), WAIT_OBJECT_0);
    DWORD exitCode = 1;
    GetExitCodeProcess(program.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 0u);
    Close(program);
  }

  // caller.exe writes handle 1, which it never opened: BadHandle, nothing saved.
  std::string hex;
  for (int i = 0; i < 200; ++i) hex += "78";
  const std::regex kCall("TSK_Find pid=[0-9]+ -> 1|TSK_Write pid=[0-9]+ handle=1 block=0 text=" + hex +
                         " length=200 -> -4 error=BadHandle");
  // Load and unload lines take the journal only when it is free at once; a dropped one is counted.
  const std::regex kOther(
      "DLL_PROCESS_ATTACH pid=[0-9]+|DLL_PROCESS_DETACH pid=[0-9]+ cause=process-exit openHandles=0"
      "|note pid=[0-9]+ message=1 line dropped: the journal was busy");
  std::size_t calls = 0;
  std::size_t broken = 0;
  for (const std::string& line : LinesOf(journal)) {
    if (std::regex_match(line, kCall)) {
      ++calls;
    } else if (!std::regex_match(line, kOther) && ++broken <= 5) {
      ADD_FAILURE() << "not a whole line: " << line;
    }
  }
  EXPECT_EQ(broken, 0u);
  EXPECT_EQ(calls, static_cast<std::size_t>(kPrograms * kThreads * kCalls));
  DeleteFileW(journal.c_str());
  for (const std::wstring& file : files) DeleteFileW(file.c_str());
}

// While another program holds the journal, loading the library does not wait for it
// under the loader lock: its load line is dropped and counted, and the first line
// written once the journal is free says so.
TEST(SimulatedJournal, LoadingNeverWaitsForTheJournal) {
  const std::wstring journal = TemporaryFile(L"held-journal");
  const std::wstring state = TemporaryFile(L"held-state");
  const auto holder = LockHolder(journal);
  ASSERT_EQ(holder->Line().rfind("holding the lock of ", 0), 0u) << "the helper did not take the lock";

  SetEnvironmentVariableW(L"TESSIK_SIM_LOG", journal.c_str());
  SetEnvironmentVariableW(L"TESSIK_SIM_STATE", state.c_str());
  const auto start = std::chrono::steady_clock::now();
  const HMODULE library = LoadLibraryW(BesideThisProgram(L"Tessik.dll").c_str());
  const auto loading = std::chrono::steady_clock::now() - start;
  ASSERT_NE(library, nullptr);
  // A wait for the journal would take its whole second.
  EXPECT_LT(loading, std::chrono::milliseconds(800));
  holder->Kill();

  using Find = std::int32_t(__stdcall*)();
  const auto find = reinterpret_cast<Find>(reinterpret_cast<void (*)()>(GetProcAddress(library, "TSK_Find")));
  ASSERT_NE(find, nullptr);
  EXPECT_EQ(find(), 1);
  FreeLibrary(library);
  SetEnvironmentVariableW(L"TESSIK_SIM_LOG", nullptr);
  SetEnvironmentVariableW(L"TESSIK_SIM_STATE", nullptr);

  const std::vector<std::string> lines = LinesOf(journal);
  const std::regex kPid(" pid=[0-9]+");
  std::vector<std::string> withoutPid;
  for (const std::string& line : lines) withoutPid.push_back(std::regex_replace(line, kPid, ""));
  ASSERT_GE(withoutPid.size(), 3u) << testing::PrintToString(withoutPid);
  EXPECT_EQ(withoutPid.front(), "note message=1 line dropped: the journal was busy");
  EXPECT_EQ(withoutPid[withoutPid.size() - 2], "TSK_Find -> 1");
  EXPECT_EQ(withoutPid.back(), "DLL_PROCESS_DETACH cause=FreeLibrary openHandles=0");
  DeleteFileW(journal.c_str());
  DeleteFileW(state.c_str());
}

}  // namespace
