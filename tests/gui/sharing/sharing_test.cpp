// Four programs at once on one state file of the simulated Tessik.dll: two tessik.exe
// batches, a loop of single tessik.exe writes and the window. Whatever a program read
// back must still be there afterwards; a process killed mid-batch leaves a valid file.
#include "command_steps.h"
#include "model/state_format.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace gui_tests {
namespace {

using tessik::sim::ParseState;
using tessik::sim::State;

constexpr std::int32_t kWindowUid = -1163005939;  // the window's proposal, kDefaultUid
const std::string kState = "tessik-sim-state 1\ndongle uid=-1163005939 hid=12648430\nattach 3\n";
constexpr int kBatchRows = 60;
// The loop and the window go on while a batch runs, but write at least this often.
constexpr int kMinimumWrites = 3;
constexpr int kMaximumWrites = 40;
constexpr int kKillAfterWrites = kBatchRows / 4;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string LastLine(const std::string& text) {
  std::string line;
  std::istringstream in(text);
  for (std::string next; std::getline(in, next);) {
    if (!next.empty() && next.back() == '\r') next.pop_back();
    if (!next.empty()) line = next;
  }
  return line;
}

// The files every program shares: tessik.exe with the library, the state file and
// the journal of the tessik.exe processes (the window keeps its own).
class SharedFolder {
 public:
  SharedFolder() {
    folder_.CopyIn(fs::path(gui::Widen(GUI_TESSIK_EXE)), folder_.AppDir());
    folder_.CopyIn(SimulatorLibrary(), folder_.AppDir(), L"Tessik.dll");
    std::ofstream(StateFile(), std::ios::binary) << kState;
  }
  [[nodiscard]] fs::path Root() const { return folder_.Root(); }
  [[nodiscard]] fs::path StateFile() const { return folder_.Root() / L"state.txt"; }
  [[nodiscard]] fs::path JournalPath() const { return folder_.Root() / L"journal.log"; }
  [[nodiscard]] fs::path Exe() const { return folder_.AppDir() / L"tessik.exe"; }

 private:
  gui::RunFolder folder_;
};

UniqueHandle Inheritable(const fs::path& file) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    throw std::runtime_error(gui::LastErrorMessage("cannot create " + gui::Narrow(file.wstring())));
  }
  return UniqueHandle(handle);
}

// One tessik.exe on the shared files, its output in <root>\<name>.out and .err, so
// that several can run at once.
class Tessik {
 public:
  Tessik(const SharedFolder& shared, const std::wstring& name, const std::vector<std::wstring>& words)
      : out_(shared.Root() / (name + L".out")), err_(shared.Root() / (name + L".err")) {
    std::wstring commandLine = L"\"" + shared.Exe().wstring() + L"\"";
    for (const std::wstring& word : words) commandLine += L" \"" + word + L"\"";  // none holds a quote
    std::wstring environment = gui::EnvironmentBlock(
        {{L"TESSIK_SIM_STATE", shared.StateFile().wstring()}, {L"TESSIK_SIM_LOG", shared.JournalPath().wstring()}});
    const UniqueHandle out = Inheritable(out_);
    const UniqueHandle err = Inheritable(err_);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out.Get();
    startup.hStdError = err.Get();
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                        CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, environment.data(), nullptr, &startup, &info)) {
      throw std::runtime_error(gui::LastErrorMessage("cannot start tessik.exe"));
    }
    CloseHandle(info.hThread);
    process_ = UniqueHandle(info.hProcess);
    id_ = info.dwProcessId;
  }
  Tessik(const Tessik&) = delete;
  Tessik& operator=(const Tessik&) = delete;
  ~Tessik() { Kill(); }

  [[nodiscard]] DWORD Id() const noexcept { return id_; }
  [[nodiscard]] bool Running() const { return WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT; }
  // The exit code; a process still running after two minutes is killed and reported.
  DWORD Wait() const {
    if (WaitForSingleObject(process_.Get(), 120000) != WAIT_OBJECT_0) {
      Kill();
      throw std::runtime_error("tessik.exe did not end within two minutes");
    }
    DWORD code = 0;
    GetExitCodeProcess(process_.Get(), &code);
    return code;
  }
  void Kill() const {
    if (Running()) {
      TerminateProcess(process_.Get(), 0xDEAD);
      WaitForSingleObject(process_.Get(), 10000);
    }
  }
  [[nodiscard]] std::string Out() const { return ReadAll(out_); }
  [[nodiscard]] std::string Err() const { return ReadAll(err_); }

 private:
  fs::path out_;
  fs::path err_;
  UniqueHandle process_;
  DWORD id_ = 0;
};

// What a block must hold at the end: the last text its writer read back.
using Expected = std::map<std::pair<std::int32_t, int>, std::string>;

// A batch of rows on one dongle, over two blocks.
struct Batch {
  std::wstring name;
  std::int32_t uid;
  int firstBlock;
  std::string csv = "uid,block,text\r\n";
  Expected last;

  Batch(std::wstring batchName, std::int32_t dongle, int block)
      : name(std::move(batchName)), uid(dongle), firstBlock(block) {
    for (int row = 1; row <= kBatchRows; ++row) {
      const int target = firstBlock + row % 2;
      const std::string text = gui::Narrow(name) + "-" + std::to_string(row);
      csv += std::to_string(uid) + "," + std::to_string(target) + "," + text + "\r\n";
      last[{uid, target}] = text;
    }
  }
};

// Per process in a journal: every successful open closed exactly once and the library
// unloaded with no handle open. The killed process (pid skip) is not checked.
std::string HandleProblems(const std::vector<std::string>& journal, DWORD skip = 0) {
  std::map<std::pair<DWORD, long>, int> open;
  std::set<DWORD> attached;
  std::set<DWORD> detached;
  std::string problems;
  for (const std::string& line : journal) {
    const JournalEntry entry = ParseJournalLine(line);
    if (entry.pid == skip) continue;
    if (entry.event == "DLL_PROCESS_ATTACH") attached.insert(entry.pid);
    if (entry.event == "DLL_PROCESS_DETACH") {
      detached.insert(entry.pid);
      if (line.find(" openHandles=0") == std::string::npos) problems += "unloaded with handles open: " + line + "\n";
    }
    const auto arrow = line.find(" -> ");
    if (arrow == std::string::npos) continue;
    const long result = std::stol(line.substr(arrow + 4));
    if (entry.event == "TSK_Open" && result >= 0 && open[{entry.pid, result}]++ != 0) {
      problems += "handle given out twice: " + line + "\n";
    }
    if (entry.event == "TSK_Close") {
      const long handle = std::stol(line.substr(line.find("handle=") + 7));
      if (result != 0 || open[{entry.pid, handle}]-- != 1) problems += "bad close: " + line + "\n";
    }
  }
  for (const auto& [key, count] : open) {
    if (count != 0)
      problems += "pid " + std::to_string(key.first) + " handle " + std::to_string(key.second) + " left open\n";
  }
  if (attached.empty()) problems += "no process journaled\n";
  // The load and unload lines are written from DllMain, which never waits for the journal:
  // one that found it busy is dropped. Each unload that is there had no handle open.
  if (detached.empty()) problems += "no process journaled its unload\n";
  return problems;
}

std::size_t CountLines(const fs::path& journal, const std::string& start) {
  std::size_t count = 0;
  for (const std::string& line : ReadLines(journal)) count += line.starts_with(start) ? 1 : 0;
  return count;
}

struct SharingCase {
  const char* name;
  std::int32_t secondBatchUid;  // 1: the same dongle as the first batch, on other blocks
  std::int32_t loopUid;         // kWindowUid: the window's dongle, on another block
  bool killSecondBatch;
};

void PrintTo(const SharingCase& c, std::ostream* os) { *os << c.name; }

class FourPrograms : public testing::TestWithParam<SharingCase> {};

TEST_P(FourPrograms, KeepEveryWriteThatWasReadBack) {
  const SharingCase& c = GetParam();
  SharedFolder shared;
  Session window({.simulator = true, .simulatorState = shared.StateFile()});

  const Batch first(L"A", 1, 0);
  const Batch second(L"B", c.secondBatchUid, 2);
  std::ofstream(shared.Root() / L"A.csv", std::ios::binary) << first.csv;
  std::ofstream(shared.Root() / L"B.csv", std::ios::binary) << second.csv;
  const Tessik batchA(shared, L"A", {L"batch", (shared.Root() / L"A.csv").wstring()});
  const Tessik batchB(shared, L"B", {L"batch", (shared.Root() / L"B.csv").wstring()});
  const auto batchesRunning = [&] { return batchA.Running() || batchB.Running(); };

  // The loop: tessik write, then tessik read to verify it, one process after the other.
  std::string loopProblems;
  std::string loopVerified;
  int loopWrites = 0;
  std::thread loop([&] {
    try {
      for (int k = 1; k <= kMaximumWrites && (k <= kMinimumWrites || batchesRunning()); ++k) {
        const std::wstring text = L"L-" + std::to_wstring(k);
        const std::wstring uid = std::to_wstring(c.loopUid);
        ++loopWrites;
        const Tessik write(shared, L"loop", {L"write", L"--uid", uid, L"--block", L"4", L"--text", text});
        if (const DWORD code = write.Wait(); code != 0) {
          loopProblems += "write " + gui::Narrow(text) + " ended with " + std::to_string(code) + ": " + write.Err();
          continue;
        }
        const Tessik read(shared, L"loop", {L"read", L"--uid", uid, L"--block", L"4"});
        const DWORD code = read.Wait();
        if (code == 0 && read.Out() == gui::Narrow(text) + "\n") {
          loopVerified = gui::Narrow(text);
        } else {
          loopProblems +=
              "read after " + gui::Narrow(text) + ": " + std::to_string(code) + " " + read.Out() + read.Err();
        }
      }
    } catch (const std::exception& error) {
      loopProblems += error.what();
    }
  });

  // Kills the second batch once it has written a quarter of its rows.
  DWORD killed = 0;
  std::thread killer;
  if (c.killSecondBatch) {
    killer = std::thread([&] {
      const std::string writes = "TSK_Write pid=" + std::to_string(batchB.Id()) + " ";
      gui::Poll([&] { return !batchB.Running() || CountLines(shared.JournalPath(), writes) >= kKillAfterWrites; },
                std::chrono::seconds(60));
      if (batchB.Running()) {
        killed = batchB.Id();
        batchB.Kill();
      }
    });
  }

  // The window, meanwhile, on blocks 0 and 1 of its dongle, each write read back.
  // No assertion may end the test here: the threads must be joined first.
  Expected expected;
  std::string windowProblems;
  int windowWrites = 0;
  try {
    for (int k = 1; k <= kMaximumWrites && (k <= kMinimumWrites || batchesRunning()); ++k) {
      const int block = k % 2;
      const std::wstring text = L"W-" + std::to_wstring(k);
      ++windowWrites;
      const Lines written = WriteBlock(window, block, text);
      const Lines read = ReadBlock(window, block);
      if (written.back() != kWriteOkLine || read.back() != kReadLabel + text) {
        windowProblems += "write of " + gui::Narrow(text) + ": " + gui::Narrow(written.back()) + ", then " +
                          gui::Narrow(read.back()) + "\n";
        break;
      }
      expected[{kWindowUid, block}] = gui::Narrow(text);
    }
  } catch (const std::exception& error) {
    windowProblems += error.what();
  }

  // Both threads end once the batches have: joined first, so that nothing below can leave them running.
  if (killer.joinable()) killer.join();
  loop.join();
  const DWORD exitA = batchA.Wait();
  const DWORD exitB = batchB.Wait();
  EXPECT_EQ(window.Close(), std::optional<DWORD>(0));

  EXPECT_EQ(windowProblems, "");
  EXPECT_EQ(loopProblems, "");
  EXPECT_EQ(exitA, 0u) << batchA.Err();
  EXPECT_EQ(LastLine(batchA.Err()), std::to_string(kBatchRows) + " written, 0 failed");
  expected.insert(first.last.begin(), first.last.end());
  if (c.killSecondBatch) {
    ASSERT_NE(killed, 0u) << "the second batch ended before it could be killed";
    // A later save must clear what the killed process may have left behind.
    const Tessik after(shared, L"after",
                       {L"write", L"--uid", std::to_wstring(c.loopUid), L"--block", L"4", L"--text", L"after"});
    ASSERT_EQ(after.Wait(), 0u) << after.Err();
    loopVerified = "after";
  } else {
    EXPECT_EQ(exitB, 0u) << batchB.Err();
    EXPECT_EQ(LastLine(batchB.Err()), std::to_string(kBatchRows) + " written, 0 failed");
    expected.insert(second.last.begin(), second.last.end());
  }
  if (!loopVerified.empty()) expected[{c.loopUid, 4}] = loopVerified;

  const std::string stateText = ReadAll(shared.StateFile());
  const auto parsed = ParseState(stateText);
  ASSERT_TRUE(parsed.state.has_value()) << parsed.error << "\n" << stateText;
  for (const auto& [where, text] : expected) {
    const auto* dongle = parsed.state->FindDongle(where.first);
    ASSERT_NE(dongle, nullptr) << where.first;
    EXPECT_EQ(dongle->blocks[static_cast<std::size_t>(where.second)], text)
        << "uid " << where.first << " block " << where.second;
  }
  for (const auto& entry : fs::directory_iterator(shared.Root())) {
    EXPECT_FALSE(entry.path().filename().wstring().starts_with(L"state.txt.tmp"))
        << "left behind: " << gui::Narrow(entry.path().wstring());
  }
  EXPECT_EQ(HandleProblems(ReadLines(shared.JournalPath()), killed), "");
  EXPECT_EQ(HandleProblems(ReadLines(window.JournalPath())), "");
  std::cout << "window writes " << windowWrites << ", loop writes " << loopWrites << ", batch rows " << kBatchRows
            << " each\n";
}

INSTANTIATE_TEST_SUITE_P(Sharing, FourPrograms,
                         testing::Values(SharingCase{"EachOnItsOwnDongle", 2, 3, false},
                                         SharingCase{"TwoOnTheSameDongle", 1, kWindowUid, false},
                                         SharingCase{"OneKilledMidBatch", 1, kWindowUid, true}),
                         [](const testing::TestParamInfo<SharingCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace gui_tests
