// The built simulated Tessik.dll's journal under Wine: programs that write into one
// journal at once.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "sim_tool.h"

namespace {

using tessik::sim::testing::BesideThisProgram;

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

// Several programs, each with a state file of its own (so they never wait for each
// other's state), all journal into one file at once: each line whole, every call
// there, and every program's load and unload line, written under the loader lock
// while the others write.
TEST(SimulatedJournal, ProgramsOnSeparateStateFilesShareOneJournalLineByLine) {
  constexpr int kPrograms = 8;
  constexpr int kThreads = 4;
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
  const std::regex kAttach("DLL_PROCESS_ATTACH pid=[0-9]+");
  const std::regex kDetach("DLL_PROCESS_DETACH pid=[0-9]+ cause=process-exit openHandles=0");
  std::size_t calls = 0;
  std::size_t attaches = 0;
  std::size_t detaches = 0;
  std::size_t broken = 0;
  for (const std::string& line : LinesOf(journal)) {
    if (std::regex_match(line, kCall)) {
      ++calls;
    } else if (std::regex_match(line, kAttach)) {
      ++attaches;
    } else if (std::regex_match(line, kDetach)) {
      ++detaches;
    } else if (++broken <= 5) {
      ADD_FAILURE() << "not a whole line: " << line;
    }
  }
  EXPECT_EQ(broken, 0u);
  EXPECT_EQ(calls, static_cast<std::size_t>(kPrograms * kThreads * kCalls));
  EXPECT_EQ(attaches, static_cast<std::size_t>(kPrograms));
  EXPECT_EQ(detaches, static_cast<std::size_t>(kPrograms));
  DeleteFileW(journal.c_str());
  for (const std::wstring& file : files) DeleteFileW(file.c_str());
}

}  // namespace
