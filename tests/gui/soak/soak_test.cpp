// Long use: hundreds of Write and Read commands through the real window and prompts
// against the simulated library. The tool must answer every step in time, keep every
// log line in order and not grow with each command or prompt.

#include "command_steps.h"

#include <gtest/gtest.h>

#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace gui_tests {
namespace {

using std::chrono::duration_cast;

constexpr int kCycles = 500;
// Far above a normal step (tens of ms) and far below a hang.
constexpr gui::milliseconds kStepTimeout{5000};

// One log line: reading every line on each poll would make a long run quadratic.
std::wstring LogLine(HWND list, int index) {
  const auto at = static_cast<WPARAM>(index);
  const LRESULT length = gui::Send(list, LB_GETTEXTLEN, at);
  if (length < 0) {
    throw std::runtime_error("no log line " + std::to_string(index));
  }
  std::wstring line(static_cast<size_t>(length) + 1, L'\0');
  const LRESULT copied = gui::Send(list, LB_GETTEXT, at, reinterpret_cast<LPARAM>(line.data()));
  line.resize(copied < 0 ? 0 : static_cast<size_t>(copied));
  return line;
}

// Handles of a process from the system's handle table (NtQuerySystemInformation class 16),
// because Wine answers GetProcessHandleCount for another process with 0.
DWORD HandlesInSystemTable(DWORD processId) {
  struct Entry {
    ULONG processId;
    BYTE type;
    BYTE flags;
    USHORT value;
    PVOID object;
    ULONG access;
  };
  using Query = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
  const auto query = reinterpret_cast<Query>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
  if (query == nullptr) {
    throw std::runtime_error("no NtQuerySystemInformation");
  }
  constexpr LONG kLengthMismatch = static_cast<LONG>(0xC0000004);
  std::vector<ULONG_PTR> buffer(1 << 16);
  for (;;) {
    ULONG needed = 0;
    const auto bytes = static_cast<ULONG>(buffer.size() * sizeof(ULONG_PTR));
    const LONG status = query(16, buffer.data(), bytes, &needed);
    if (status == kLengthMismatch) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (status != 0) {
      throw std::runtime_error("NtQuerySystemInformation(handles) failed: " + std::to_string(status));
    }
    break;
  }
  const auto count = static_cast<ULONG>(buffer[0]);
  const auto* entries = reinterpret_cast<const Entry*>(buffer.data() + 1);
  return static_cast<DWORD>(
      std::count_if(entries, entries + count, [&](const Entry& e) { return e.processId == processId; }));
}

BOOL CALLBACK CountWindow(HWND, LPARAM count) {
  ++*reinterpret_cast<size_t*>(count);
  return TRUE;
}

// Every window of the process, children included.
size_t WindowsOf(DWORD processId) {
  size_t count = 0;
  for (HWND window : gui::TopLevelWindows(processId)) {
    ++count;
    EnumChildWindows(window, CountWindow, reinterpret_cast<LPARAM>(&count));
  }
  return count;
}

// What the tool holds. GetGuiResources answers 0 where it is not implemented (Wine);
// PagefileUsage is the private commit (PrivateUsage, which Wine leaves 0).
struct Usage {
  DWORD gdiObjects = 0;
  DWORD userObjects = 0;
  DWORD handles = 0;
  SIZE_T privateBytes = 0;
  SIZE_T workingSet = 0;
  size_t windows = 0;
};

std::ostream& operator<<(std::ostream& out, const Usage& u) {
  return out << "GDI " << u.gdiObjects << ", USER " << u.userObjects << ", handles " << u.handles << ", private "
             << u.privateBytes / 1024 << " KiB, working set " << u.workingSet / 1024 << " KiB, windows " << u.windows;
}

Usage Measure(const Session& session) {
  const HANDLE process = session.Process().Handle();
  Usage usage;
  usage.gdiObjects = GetGuiResources(process, GR_GDIOBJECTS);
  usage.userObjects = GetGuiResources(process, GR_USEROBJECTS);
  if (!GetProcessHandleCount(process, &usage.handles) || usage.handles == 0) {
    usage.handles = HandlesInSystemTable(session.Pid());
  }
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(process, &counters, sizeof counters)) {
    throw std::runtime_error(gui::LastErrorMessage("GetProcessMemoryInfo"));
  }
  usage.privateBytes = counters.PagefileUsage;
  usage.workingSet = counters.WorkingSetSize;
  usage.windows = WindowsOf(session.Pid());
  return usage;
}

// Drives the window and times every step: each must end within kStepTimeout. Polls every
// millisecond, not every 10 like the driver: 3,500 steps would otherwise cost a minute more.
class Driver {
 public:
  explicit Driver(const Session& session)
      : session_(session), list_(session.List()), write_(session.WriteButton()), read_(session.ReadButton()) {}

  void Write(int block, const std::wstring& text) {
    StartCommand(write_);
    Answer(kDefaultUid, kDefaultUid);
    Answer(L"0", std::to_wstring(block));
    Answer(kSampleText, text);
    ExpectLines({kDefaultUid, kWriteOkLine});
  }

  void Read(int block, const std::wstring& text) {
    StartCommand(read_);
    Answer(kDefaultUid, kDefaultUid);
    Answer(L"0", std::to_wstring(block));
    ExpectLines({kReadLabel + text});
  }

  [[nodiscard]] const Lines& Expected() const noexcept { return expected_; }
  [[nodiscard]] gui::milliseconds SlowestStep() const noexcept { return slowest_; }

 private:
  template <class Probe>
  auto Wait(Probe probe, const char* what) {
    const auto start = gui::Clock::now();
    const auto deadline = start + kStepTimeout;
    auto result = probe();
    while (!result) {
      if (gui::Clock::now() >= deadline) {
        throw gui::Timeout(std::string("no answer within the step timeout: ") + what + "; log has " +
                           std::to_string(gui::ListCount(list_)) + " lines");
      }
      Sleep(1);
      result = probe();
    }
    slowest_ = std::max(slowest_, duration_cast<gui::milliseconds>(gui::Clock::now() - start));
    return result;
  }

  void StartCommand(HWND button) {
    gui::Click(button);
    ExpectLines({kFoundLine});
  }

  // Waits for the lines, then compares them, so a wrong line is reported with its cycle.
  void ExpectLines(std::initializer_list<std::wstring> lines) {
    expected_.insert(expected_.end(), lines);
    const int count = static_cast<int>(expected_.size());
    Wait([&] { return gui::ListCount(list_) >= count; }, "the log lines of a step");
    for (int i = checked_; i < count; ++i) {
      const std::wstring line = LogLine(list_, i);
      if (line != expected_[static_cast<size_t>(i)]) {
        throw std::runtime_error("log line " + std::to_string(i) + " is \"" + gui::Narrow(line) + "\" instead of \"" +
                                 gui::Narrow(expected_[static_cast<size_t>(i)]) + "\"");
      }
    }
    checked_ = count;
  }

  // The proposal is checked too: a prompt that kept an old text would show here.
  void Answer(const std::wstring& proposal, const std::wstring& value) {
    const gui::Prompt prompt = *Wait([&] { return gui::FindPrompt(session_.Pid()); }, "a prompt");
    const std::wstring shown = gui::Text(prompt.Edit());
    if (shown != proposal) {
      throw std::runtime_error("prompt proposes \"" + gui::Narrow(shown) + "\" instead of \"" + gui::Narrow(proposal) +
                               "\"");
    }
    prompt.Answer(value);
    Wait([&] { return !IsWindow(prompt.Dialog()) || !IsWindowVisible(prompt.Dialog()); }, "the prompt to close");
  }

  const Session& session_;
  HWND list_;
  HWND write_;
  HWND read_;
  Lines expected_;
  int checked_ = 0;
  gui::milliseconds slowest_{0};
};

TEST(Soak, FiveHundredWriteReadCyclesKeepTheLogAndDoNotGrow) {
  Session session({.simulator = true});
  ASSERT_EQ(session.Log(), Lines{}) << "the simulated library did not load";

  Driver driver(session);
  // Each cycle writes a text of its own and reads it back from the same block.
  const auto cycle = [&](int i) {
    const std::wstring text = L"soak " + std::to_wstring(i);
    driver.Write(i % 5, text);
    driver.Read(i % 5, text);
  };
  const auto start = gui::Clock::now();
  ASSERT_NO_THROW(cycle(0));
  const Usage first = Measure(session);
  for (int i = 1; i < kCycles; ++i) {
    ASSERT_NO_THROW(cycle(i)) << "cycle " << i;
  }
  const auto elapsed = duration_cast<gui::milliseconds>(gui::Clock::now() - start);
  gui::Sync(session.Main());
  const Usage last = Measure(session);

  std::cout << "[          ] " << kCycles << " cycles in " << elapsed.count() << " ms, slowest step "
            << driver.SlowestStep().count() << " ms\n"
            << "[          ] after cycle 1: " << first << "\n"
            << "[          ] after cycle " << kCycles << ": " << last << "\n";
  RecordProperty("elapsed_ms", static_cast<int>(elapsed.count()));

  // Read again as a whole: a line changed or added after its step would show here.
  const Lines log = session.Log();
  EXPECT_EQ(log.size(), static_cast<size_t>(kCycles) * 5);
  EXPECT_GE(log.size(), 1000u);
  EXPECT_TRUE(log == driver.Expected()) << "the log differs from the lines seen during the run";

  // A leak per command or per prompt would add about 1,000 or 2,500 over the run.
  constexpr DWORD kObjectSlack = 10;
  if (first.gdiObjects != 0) {
    EXPECT_LE(last.gdiObjects, first.gdiObjects + kObjectSlack);
    EXPECT_LE(last.userObjects, first.userObjects + kObjectSlack);
  }
  EXPECT_GT(first.handles, 0u);
  EXPECT_LE(last.handles, first.handles + kObjectSlack);
  EXPECT_EQ(last.windows, first.windows) << "a prompt or control was left behind";
  // The log's 2,500 lines take about 250 KiB; a kilobyte per prompt would add 2.5 MiB.
  constexpr SIZE_T kMemorySlack = 2 * 1024 * 1024;
  EXPECT_GT(first.privateBytes, 0u);
  EXPECT_LE(last.privateBytes, first.privateBytes + kMemorySlack);
  EXPECT_LE(last.workingSet, first.workingSet + kMemorySlack);

  const auto exitCode = session.Close();
  ASSERT_TRUE(exitCode.has_value());
  EXPECT_EQ(*exitCode, 0u);
  // Each of the 1,000 opens was closed before the library was unloaded.
  const std::vector<std::string> journal = ReadLines(session.JournalPath());
  ASSERT_FALSE(journal.empty());
  EXPECT_NE(journal.back().find("DLL_PROCESS_DETACH"), std::string::npos) << journal.back();
  EXPECT_NE(journal.back().find("cause=FreeLibrary openHandles=0"), std::string::npos) << journal.back();
}

}  // namespace
}  // namespace gui_tests
