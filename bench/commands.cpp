// Cost of one command and of one log line, driven through the tool's window.
//
//   bench_commands [--pairs N] [--lines L] [--pause MS] [--back-to-back B] --tool sample.exe --library Tessik.dll
//
// 1. Write then Read, N times, as a person would: click the button, answer each
//    prompt (WM_SETTEXT on its edit box, a posted BM_CLICK on OK), until the log has
//    the command's lines. Each command is timed from the click to its last line, with
//    an untimed pause of MS before each click (see pauseMs); then B more pairs back to
//    back, without the pause, for comparison.
// 2. Growth: that log is filled up to just short of line L with LB_ADDSTRING sent
//    straight to the list box (commands alone would take minutes more), and a second,
//    fresh tool is brought to line 50. Then the two take turns, one write+read pair
//    each, until the full one has passed line L + 50 and the fresh one line 150. Taking
//    turns puts both under the same load of the machine, so only the log's length
//    differs: a line that got dearer to append would show in the full log's pairs.
// 3. The list box alone, the same way: two fresh tools with 50 and L - 50 lines take
//    turns at one LB_ADDSTRING each, timed, 101 times: the control's own cost per
//    line without the prompts around it.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "bench_common.h"
#include "driver/run_folder.h"
#include "driver/text.h"
#include "tests/designed_window.h"

namespace {

namespace fs = std::filesystem;

constexpr const wchar_t* kUid = L"-1163005939";
constexpr int kLinesPerWrite = 3;  // "Find: ...", the echoed UID, "Write OK"
constexpr int kLinesPerRead = 2;   // "Find: ...", "Data read from the dongle: ..."

struct Options {
  int pairs = 1000;
  int lines = 10000;
  int backToBack = 100;
  DWORD pauseMs = 60;
  fs::path tool, library;
};

Options Parse(int argc, wchar_t** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::wstring arg = argv[i];
    auto next = [&] {
      if (i + 1 >= argc) throw std::runtime_error("missing value after " + gui::Narrow(arg));
      return std::wstring(argv[++i]);
    };
    if (arg == L"--pairs") options.pairs = std::stoi(next());
    else if (arg == L"--lines") options.lines = std::stoi(next());
    else if (arg == L"--pause") options.pauseMs = static_cast<DWORD>(std::stoul(next()));
    else if (arg == L"--back-to-back") options.backToBack = std::stoi(next());
    else if (arg == L"--tool") options.tool = next();
    else if (arg == L"--library") options.library = next();
    else throw std::runtime_error("unknown argument " + gui::Narrow(arg));
  }
  if (options.tool.empty() || options.library.empty()) throw std::runtime_error("need --tool and --library");
  return options;
}

struct Running {
  bench::Started started;
  HWND main = nullptr;
  HWND list = nullptr;
  HWND write = nullptr;
  HWND read = nullptr;

  Running(const fs::path& program, const wchar_t* className, const fs::path& workDir, const std::wstring& env)
      : started(bench::Launch(program, workDir, env)) {
    try {
      WaitForInputIdle(started.process.Get(), 10000);
      main = bench::WaitFor([&] { return bench::FindVisibleTopLevel(started.id, className); }, "the main window");
      list = GetDlgItem(main, designed::kList.id);
      write = GetDlgItem(main, designed::kWrite.id);
      read = GetDlgItem(main, designed::kRead.id);
      if (list == nullptr || write == nullptr || read == nullptr) throw std::runtime_error("controls not found");
    } catch (...) {
      TerminateProcess(started.process.Get(), 1);
      throw;
    }
  }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;
  ~Running() {
    if (IsWindow(main)) PostMessageW(main, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(started.process.Get(), 10000) != WAIT_OBJECT_0) TerminateProcess(started.process.Get(), 1);
  }

  int Count() const { return static_cast<int>(bench::Send(list, LB_GETCOUNT)); }

  std::wstring Line(int index) const {
    const auto length = bench::Send(list, LB_GETTEXTLEN, static_cast<WPARAM>(index));
    std::wstring text(static_cast<std::size_t>(length < 0 ? 0 : length) + 1, L'\0');
    const auto copied =
        bench::Send(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(copied < 0 ? 0 : copied));
    return text;
  }
};

struct Prompt {
  HWND dialog = nullptr;
  HWND edit = nullptr;
  HWND ok = nullptr;
  explicit operator bool() const { return dialog != nullptr; }
};

std::wstring ServerText(HWND window) {
  // For another process's static control this reads the text the server holds: no message.
  wchar_t buffer[256] = {};
  GetWindowTextW(window, buffer, 256);
  return buffer;
}

// The next prompt (not the one answered before), checked by the start of its label.
Prompt WaitForPrompt(const Running& tool, HWND previous, const std::wstring& label) {
  return bench::WaitFor(
      [&]() -> Prompt {
        HWND dialog = bench::FindVisibleTopLevel(tool.started.id, L"#32770", previous);
        if (dialog == nullptr) return {};
        Prompt prompt{dialog, FindWindowExW(dialog, nullptr, L"Edit", nullptr), GetDlgItem(dialog, IDOK)};
        const std::wstring shown = ServerText(FindWindowExW(dialog, nullptr, L"Static", nullptr));
        if (prompt.edit == nullptr) {
          throw std::runtime_error("a message box instead of a prompt: " + gui::Narrow(shown));
        }
        if (shown.rfind(label, 0) != 0) {
          throw std::runtime_error("unexpected prompt \"" + gui::Narrow(shown) + "\", wanted \"" + gui::Narrow(label) +
                                   "\"");
        }
        return prompt;
      },
      "a prompt");
}

void Answer(const Prompt& prompt, const std::wstring& text) {
  bench::Send(prompt.edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  PostMessageW(prompt.ok, BM_CLICK, 0, 0);
}

void WaitForCount(const Running& tool, int count) {
  bench::WaitFor([&] { return tool.Count() >= count; }, "the command's log lines");
}

// Clicks, answers the prompts in order, waits for the log lines; returns the seconds taken.
// Untimed, before each click: a click that lands within some 20-40 ms of the previous
// command's end makes the next command about three times slower under Wine without a
// window manager, which no person clicking could cause. 0 drives back to back.
DWORD pauseMs = 60;

double RunCommand(const Running& tool, HWND button, const std::vector<std::pair<std::wstring, std::wstring>>& answers,
                  int lines, HWND& lastPrompt) {
  if (pauseMs > 0) Sleep(pauseMs);
  const int before = tool.Count();
  const double start = bench::Now();
  PostMessageW(button, BM_CLICK, 0, 0);
  for (const auto& [label, text] : answers) {
    const Prompt prompt = WaitForPrompt(tool, lastPrompt, label);
    Answer(prompt, text);
    lastPrompt = prompt.dialog;
  }
  WaitForCount(tool, before + lines);
  return bench::Now() - start;
}

struct Pair {
  double write = 0;
  double read = 0;
};

// Writes "bench line <number>" into a block and reads it back, checking the log.
Pair RunPair(const Running& tool, int number, HWND& lastPrompt) {
  const std::wstring block = std::to_wstring(number % 5);
  const std::wstring text = L"bench line " + std::to_wstring(number);
  Pair pair;
  pair.write = RunCommand(
      tool, tool.write,
      {{L"please input uid", kUid}, {L"Please input write block", block}, {L"Please input write data", text}},
      kLinesPerWrite, lastPrompt);
  pair.read = RunCommand(tool, tool.read, {{L"please input uid", kUid}, {L"Please input write block", block}},
                         kLinesPerRead, lastPrompt);
  const std::wstring last = tool.Line(tool.Count() - 1);
  if (last != L"Data read from the dongle: " + text) {
    throw std::runtime_error("read back \"" + gui::Narrow(last) + "\" after writing \"" + gui::Narrow(text) + "\"");
  }
  return pair;
}

// Appends lines until the log has count, untimed; without redrawing, which is what makes it slow.
void Fill(const Running& tool, int count) {
  bench::Send(tool.list, WM_SETREDRAW, FALSE);
  for (int line = tool.Count(); line < count; ++line) {
    bench::Send(tool.list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"filled in by the benchmark"));
  }
  bench::Send(tool.list, WM_SETREDRAW, TRUE);
  // Let the repaint that turning redraw on asks for happen before anything is timed.
  bench::Send(tool.list, WM_NULL);
  Sleep(200);
}

// One LB_ADDSTRING from here, in seconds.
double TimedAppend(const Running& tool) {
  static const std::wstring kText = L"Data read from the dongle: bench line, appended directly";
  const double start = bench::Now();
  bench::Send(tool.list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kText.c_str()));
  return bench::Now() - start;
}

void PrintRatio(const char* what, double at100, double atLines, int lines) {
  const double ratio = atLines / at100;
  std::printf("  %s: line 100 %.1f us, line %d %.1f us, ratio %.3f   target <= 2.00: %s\n", what, at100 * 1e6, lines,
              atLines * 1e6, ratio, ratio <= 2.0 ? "met" : "MISSED");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  try {
    const Options options = Parse(argc, argv);
    gui::RunFolder folder;
    const fs::path tool = folder.CopyIn(options.tool, folder.AppDir());
    folder.CopyIn(options.library, folder.AppDir());
    const std::wstring environment = bench::BenchEnvironment(folder.Root() / L"state.txt");

    pauseMs = options.pauseMs;
    std::vector<Pair> pairs;
    Running full(tool, designed::kClassName, folder.WorkDir(), environment);
    HWND fullPrompt = nullptr;
    const double firstStart = bench::Now();
    for (int i = 1; i <= options.pairs; ++i) pairs.push_back(RunPair(full, i, fullPrompt));
    const double wall = bench::Now() - firstStart;

    std::vector<double> writes, reads, both;
    double total = 0;
    for (const Pair& pair : pairs) {
      writes.push_back(pair.write);
      reads.push_back(pair.read);
      both.push_back(pair.write + pair.read);
      total += pair.write + pair.read;
    }
    std::printf(
        "%d write+read pairs through the window (%d commands), click to last log line, %lu ms pause"
        " before each click\n",
        options.pairs, 2 * options.pairs, static_cast<unsigned long>(options.pauseMs));
    std::printf("  total %.2f s timed (%.2f s with the pauses), per command %.2f ms (mean)\n", total, wall,
                total / (2.0 * options.pairs) * 1000);
    std::printf("  median: write %.2f ms, read %.2f ms, pair %.2f ms\n", bench::Median(writes) * 1000,
                bench::Median(reads) * 1000, bench::Median(both) * 1000);
    if (options.backToBack > 0) {
      pauseMs = 0;
      std::vector<double> fastWrites, fastReads;
      const double start = bench::Now();
      for (int i = 0; i < options.backToBack; ++i) {
        const Pair pair = RunPair(full, options.pairs + 1 + i, fullPrompt);
        fastWrites.push_back(pair.write);
        fastReads.push_back(pair.read);
      }
      const double seconds = bench::Now() - start;
      pauseMs = options.pauseMs;
      std::printf("  back to back, %d more pairs: %.2f ms per command (mean), median write %.2f ms, read %.2f ms\n",
                  options.backToBack, seconds / (2.0 * options.backToBack) * 1000, bench::Median(fastWrites) * 1000,
                  bench::Median(fastReads) * 1000);
    }
    std::fflush(stdout);

    // 2. A short log and a long one, taking turns.
    Fill(full, options.lines - 55);
    Running fresh(tool, designed::kClassName, folder.WorkDir(), environment);
    HWND freshPrompt = nullptr;
    int number = options.pairs + options.backToBack;
    while (fresh.Count() < 50) RunPair(fresh, ++number, freshPrompt);
    std::vector<double> shortLog, longLog;
    const int shortFrom = fresh.Count() + 1, longFrom = full.Count() + 1;
    while (full.Count() < options.lines + 50 || fresh.Count() < 150) {
      const Pair s1 = RunPair(fresh, ++number, freshPrompt);
      const Pair l1 = RunPair(full, ++number, fullPrompt);
      shortLog.push_back((s1.write + s1.read) / (kLinesPerWrite + kLinesPerRead));
      longLog.push_back((l1.write + l1.read) / (kLinesPerWrite + kLinesPerRead));
    }
    std::printf("\nappend cost per log line, line 100 against line %d\n", options.lines);
    std::printf(
        "  through commands, median pair time / 5 lines, %zu pairs each, taking turns: lines %d-%d against %d-%d\n",
        shortLog.size(), shortFrom, fresh.Count(), longFrom, full.Count());
    PrintRatio("per line", bench::Median(shortLog), bench::Median(longLog), options.lines);
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(full.started.process.Get(), &counters, sizeof counters);
    std::printf("  tool's peak working set with %d lines: %.0f KiB\n", full.Count(),
                static_cast<double>(counters.PeakWorkingSetSize) / 1024.0);
    std::fflush(stdout);

    // 3. The list box alone.
    Running shortOne(tool, designed::kClassName, folder.WorkDir(), environment);
    Running longOne(tool, designed::kClassName, folder.WorkDir(), environment);
    Fill(shortOne, 50);
    Fill(longOne, options.lines - 50);
    std::vector<double> smallTimes, largeTimes;
    for (int i = 0; i < 101; ++i) {
      smallTimes.push_back(TimedAppend(shortOne));
      largeTimes.push_back(TimedAppend(longOne));
    }
    std::printf(
        "  the list box alone, LB_ADDSTRING sent from here, median of 101 each, taking turns: lines 51-151"
        " against %d-%d\n",
        options.lines - 49, options.lines + 51);
    PrintRatio("per line", bench::Median(smallTimes), bench::Median(largeTimes), options.lines);
    std::fflush(stdout);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_commands: %s\n", error.what());
    return 1;
  }
}
