// Cost of one command and of one log line, driven through the tool's window.
//
//   bench_commands [--pairs N] [--lines L] --tool sample.exe --library Tessik.dll [--baseline bench_baseline.exe]
//
// 1. Write then Read, alternately, as a person would: click the button, answer each
//    prompt (WM_SETTEXT on its edit box, a posted BM_CLICK on OK), until the log has
//    the command's lines. Each command is timed from the click to its last line.
// 2. The log is then filled up to just short of line L with LB_ADDSTRING sent
//    straight to the list box (commands alone would take minutes more to get there),
//    and the commands go on until line L + 50. If a line got dearer to append as the
//    log grows, the commands around line L would take longer than those around line 100.
// 3. The list box alone: L + 50 LB_ADDSTRING sent to the log of a fresh tool (and,
//    with --baseline, to the baseline's list box), each timed, to see the control's
//    own cost per line without the prompts around it.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "bench_common.h"
#include "driver/run_folder.h"
#include "driver/text.h"

namespace {

namespace fs = std::filesystem;

constexpr int kListId = 1;
constexpr int kWriteId = 2;
constexpr int kReadId = 3;
constexpr const wchar_t* kUid = L"-1163005939";
constexpr int kLinesPerWrite = 3;  // "Find: ...", the echoed UID, "Write OK"
constexpr int kLinesPerRead = 2;   // "Find: ...", "Data read from the dongle: ..."

struct Options {
  int pairs = 1000;
  int lines = 10000;
  fs::path tool, library, baseline;
};

Options Parse(int argc, wchar_t** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::wstring arg = argv[i];
    auto next = [&] {
      if (i + 1 >= argc) throw std::runtime_error("missing value after " + gui::narrow(arg));
      return std::wstring(argv[++i]);
    };
    if (arg == L"--pairs") options.pairs = std::stoi(next());
    else if (arg == L"--lines") options.lines = std::stoi(next());
    else if (arg == L"--tool") options.tool = next();
    else if (arg == L"--library") options.library = next();
    else if (arg == L"--baseline") options.baseline = next();
    else throw std::runtime_error("unknown argument " + gui::narrow(arg));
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
      WaitForInputIdle(started.process.get(), 10000);
      main = bench::WaitFor([&] { return bench::FindVisibleTopLevel(started.id, className); }, "the main window");
      list = GetDlgItem(main, kListId);
      write = GetDlgItem(main, kWriteId);
      read = GetDlgItem(main, kReadId);
      if (list == nullptr || write == nullptr || read == nullptr) throw std::runtime_error("controls not found");
    } catch (...) {
      TerminateProcess(started.process.get(), 1);
      throw;
    }
  }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;
  ~Running() {
    if (IsWindow(main)) PostMessageW(main, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(started.process.get(), 10000) != WAIT_OBJECT_0) TerminateProcess(started.process.get(), 1);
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
          throw std::runtime_error("a message box instead of a prompt: " + gui::narrow(shown));
        }
        if (shown.rfind(label, 0) != 0) {
          throw std::runtime_error("unexpected prompt \"" + gui::narrow(shown) + "\", wanted \"" +
                                   gui::narrow(label) + "\"");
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
double RunCommand(const Running& tool, HWND button, const std::vector<std::pair<std::wstring, std::wstring>>& answers,
                  int lines, HWND& lastPrompt) {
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
  int linesAfter = 0;
};

// Median of the per-line cost of the pairs whose lines end within 50 of line.
double PerLineAround(const std::vector<Pair>& pairs, int line, int& used) {
  std::vector<double> perLine;
  for (const Pair& pair : pairs) {
    if (pair.linesAfter >= line - 50 && pair.linesAfter <= line + 50) {
      perLine.push_back((pair.write + pair.read) / (kLinesPerWrite + kLinesPerRead));
    }
  }
  used = static_cast<int>(perLine.size());
  return bench::Median(perLine);
}

// Each LB_ADDSTRING timed on its own; returns the times in seconds.
std::vector<double> AppendDirectly(const Running& target, int lines) {
  std::vector<double> times;
  times.reserve(static_cast<std::size_t>(lines));
  for (int i = 1; i <= lines; ++i) {
    const std::wstring text = L"Data read from the dongle: bench line " + std::to_wstring(i);
    const double start = bench::Now();
    bench::Send(target.list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    times.push_back(bench::Now() - start);
  }
  if (target.Count() != lines) throw std::runtime_error("LB_ADDSTRING did not add every line");
  return times;
}

double MedianAround(const std::vector<double>& times, int line) {
  const auto from = static_cast<std::ptrdiff_t>(line - 50);
  const auto to = static_cast<std::ptrdiff_t>(line + 50);
  return bench::Median(std::vector<double>(times.begin() + from - 1, times.begin() + to));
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
    const fs::path tool = folder.copy_in(options.tool, folder.app_dir());
    folder.copy_in(options.library, folder.app_dir());
    const std::wstring environment = bench::BenchEnvironment(folder.root() / L"state.txt");

    std::vector<Pair> pairs;
    SIZE_T peakAfter = 0;
    double fillSeconds = 0;
    int filled = 0;
    {
      Running running(tool, L"TForm1", folder.work_dir(), environment);
      HWND lastPrompt = nullptr;
      const int target = options.lines + 50;
      for (int i = 1; static_cast<int>(pairs.size()) < options.pairs || running.Count() < target; ++i) {
        if (static_cast<int>(pairs.size()) == options.pairs && running.Count() < options.lines - 55) {
          const double start = bench::Now();
          filled = options.lines - 55 - running.Count();
          for (int line = 0; line < filled; ++line) {
            bench::Send(running.list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"filled in by the benchmark"));
          }
          fillSeconds = bench::Now() - start;
        }
        const std::wstring block = std::to_wstring(i % 5);
        const std::wstring text = L"bench line " + std::to_wstring(i);
        Pair pair;
        pair.write = RunCommand(running, running.write,
                                {{L"please input uid", kUid},
                                 {L"Please input write block", block},
                                 {L"Please input write data", text}},
                                kLinesPerWrite, lastPrompt);
        pair.read = RunCommand(running, running.read, {{L"please input uid", kUid}, {L"Please input write block", block}},
                               kLinesPerRead, lastPrompt);
        pair.linesAfter = running.Count();
        if (running.Line(pair.linesAfter - 1) != L"Data read from the dongle: " + text) {
          throw std::runtime_error("read back " + gui::narrow(running.Line(pair.linesAfter - 1)) + " in pair " +
                                   std::to_string(i));
        }
        pairs.push_back(pair);
      }
      PROCESS_MEMORY_COUNTERS counters{};
      counters.cb = sizeof counters;
      GetProcessMemoryInfo(running.started.process.get(), &counters, sizeof counters);
      peakAfter = counters.PeakWorkingSetSize;
    }

    const auto first = std::vector<Pair>(pairs.begin(), pairs.begin() + options.pairs);
    std::vector<double> writes, reads, both;
    double total = 0;
    for (const Pair& pair : first) {
      writes.push_back(pair.write);
      reads.push_back(pair.read);
      both.push_back(pair.write + pair.read);
      total += pair.write + pair.read;
    }
    std::printf("%d write+read pairs through the window (%d commands), click to last log line\n", options.pairs,
                2 * options.pairs);
    std::printf("  total %.2f s, per command %.2f ms (mean)\n", total, total / (2.0 * options.pairs) * 1000);
    std::printf("  median: write %.2f ms, read %.2f ms, pair %.2f ms\n", bench::Median(writes) * 1000,
                bench::Median(reads) * 1000, bench::Median(both) * 1000);

    int used100 = 0, usedLines = 0;
    const double at100 = PerLineAround(pairs, 100, used100);
    const double atLines = PerLineAround(pairs, options.lines, usedLines);
    std::printf("\nappend cost per log line, line 100 against line %d\n", options.lines);
    std::printf("  through commands: median pair time / 5 lines, of the pairs whose last line is within 50 of the"
                " line (%d and %d pairs);\n  %zu pairs in all, and %d lines filled in with LB_ADDSTRING after pair %d"
                " (%.1f s, %.0f us a line)\n",
                used100, usedLines, pairs.size(), filled, options.pairs, fillSeconds,
                filled > 0 ? fillSeconds / filled * 1e6 : 0.0);
    PrintRatio("per line", at100, atLines, options.lines);
    std::printf("  tool's peak working set after %d lines: %.0f KiB\n", pairs.back().linesAfter,
                static_cast<double>(peakAfter) / 1024.0);

    std::printf("  the list box alone (LB_ADDSTRING sent from here, median of the 101 around each line)\n");
    {
      Running running(tool, L"TForm1", folder.work_dir(), environment);
      const auto times = AppendDirectly(running, options.lines + 50);
      PrintRatio("tool's log", MedianAround(times, 100), MedianAround(times, options.lines), options.lines);
    }
    if (!options.baseline.empty()) {
      const fs::path baseline = folder.copy_in(options.baseline, folder.app_dir());
      Running running(baseline, L"TBaseline", folder.work_dir(), environment);
      const auto times = AppendDirectly(running, options.lines + 50);
      PrintRatio("baseline's", MedianAround(times, 100), MedianAround(times, options.lines), options.lines);
    }
    std::fflush(stdout);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_commands: %s\n", error.what());
    return 1;
  }
}
