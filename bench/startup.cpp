// Start-up time, memory and file size of the tool against the baseline.
//
//   bench_startup [--runs N] --tool sample.exe --library Tessik.dll --baseline bench_baseline.exe
//                 [--extra NAME program.exe] [--extra-with-library NAME program.exe]
//                 [--extra-station NAME station.exe]...
//
// Extras are variants that tell where a difference comes from; the ratios are
// always the tool's over the baseline's. A station extra has the library beside it and
// starts on a work list of one row and its record, with no dongle attached: it waits
// for the first, as on a line before the first plug.
//
// The programs are started in turn (tool, baseline, extras, tool, ...), each round
// beginning one program later, so that a drift of the machine and the place in the
// round hit all of them alike. Each run is timed from just before
// CreateProcessW until WaitForInputIdle has returned and the main window is
// visible; then the memory counters are read and the window is closed.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "bench_common.h"
#include "driver/run_folder.h"
#include "driver/text.h"

namespace {

namespace fs = std::filesystem;

struct Program {
  std::string name;
  fs::path source;
  fs::path copy;
  const wchar_t* className;  // nullptr: any visible top-level window of the process
  std::wstring arguments;
  std::vector<double> startMs, idleMs, closeMs, peakWorkingSetKiB, workingSetKiB;
};

struct Options {
  int runs = 30;
  fs::path tool, library, baseline;
  struct Extra {
    std::string name;
    fs::path program;
    bool withLibrary;
    std::wstring arguments;
  };
  std::vector<Extra> extras;
};

Options Parse(int argc, wchar_t** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::wstring arg = argv[i];
    auto next = [&] {
      if (i + 1 >= argc) throw std::runtime_error("missing value after " + gui::Narrow(arg));
      return std::wstring(argv[++i]);
    };
    if (arg == L"--runs") options.runs = std::stoi(next());
    else if (arg == L"--tool") options.tool = next();
    else if (arg == L"--library") options.library = next();
    else if (arg == L"--baseline") options.baseline = next();
    else if (arg == L"--extra" || arg == L"--extra-with-library" || arg == L"--extra-station") {
      const std::string name = gui::Narrow(next());
      const bool station = arg == L"--extra-station";
      options.extras.push_back(
          {name, fs::path(next()), arg != L"--extra", station ? L"rows.csv --record record.csv" : L""});
    } else throw std::runtime_error("unknown argument " + gui::Narrow(arg));
  }
  if (options.tool.empty() || options.library.empty() || options.baseline.empty()) {
    throw std::runtime_error("need --tool, --library and --baseline");
  }
  return options;
}

void WriteText(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out.flush()) throw std::runtime_error("can not write " + file.string());
}

double KiB(SIZE_T bytes) { return static_cast<double>(bytes) / 1024.0; }

// One start, measured; record is false for the warm-up run.
void RunOnce(Program& program, const fs::path& workDir, const std::wstring& environment, bool record) {
  bench::Started started = bench::Launch(program.copy, workDir, environment, program.arguments);
  const DWORD idle = WaitForInputIdle(started.process.Get(), 10000);
  if (idle != 0) throw std::runtime_error(program.name + ": WaitForInputIdle returned " + std::to_string(idle));
  const double idleAt = bench::Now();
  HWND window =
      bench::WaitFor([&] { return bench::FindVisibleTopLevel(started.id, program.className); }, "the main window");
  const double readyAt = bench::Now();

  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(started.process.Get(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                            sizeof counters)) {
    throw std::runtime_error(gui::LastErrorMessage(program.name + ": GetProcessMemoryInfo"));
  }

  const double closeAt = bench::Now();
  PostMessageW(window, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(started.process.Get(), 10000) != WAIT_OBJECT_0) {
    TerminateProcess(started.process.Get(), 1);
    throw std::runtime_error(program.name + ": did not end after WM_CLOSE");
  }
  const double endedAt = bench::Now();
  if (!record) return;
  program.startMs.push_back((readyAt - started.startedAt) * 1000);
  program.idleMs.push_back((idleAt - started.startedAt) * 1000);
  program.closeMs.push_back((endedAt - closeAt) * 1000);
  program.peakWorkingSetKiB.push_back(KiB(counters.PeakWorkingSetSize));
  program.workingSetKiB.push_back(KiB(counters.WorkingSetSize));
}

double PairedRatio(const std::vector<double>& tool, const std::vector<double>& other) {
  std::vector<double> paired;
  for (std::size_t i = 0; i < tool.size() && i < other.size(); ++i) paired.push_back(tool[i] / other[i]);
  return bench::Median(paired);
}

void PrintFigure(const char* title, const char* unit, const std::vector<Program>& programs,
                 std::vector<double> Program::*values, double target) {
  std::printf("\n%s (%s), median\n", title, unit);
  const double tool = bench::Median(programs[0].*values);
  const double baseline = bench::Median(programs[1].*values);
  for (const Program& program : programs) {
    const auto& v = program.*values;
    std::printf("  %-16s %10.1f   (min %.1f, max %.1f)\n", program.name.c_str(), bench::Median(v),
                *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
  }
  const double ratio = tool / baseline;
  // Each tool run over the baseline run of the same round: both saw much the same load of the machine.
  std::printf("  ratio tool/baseline %.3f (median of the run-by-run ratios %.3f)", ratio,
              PairedRatio(programs[0].*values, programs[1].*values));
  if (target > 0) std::printf("   target <= %.2f: %s", target, ratio <= target ? "met" : "MISSED");
  std::printf("\n");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  try {
    const Options options = Parse(argc, argv);
    gui::RunFolder folder;
    const fs::path toolDir = folder.MakeDir(L"tool");
    std::vector<Program> programs;
    programs.push_back({"tool", options.tool, folder.CopyIn(options.tool, toolDir), L"TForm1", {}, {}, {}, {}, {}, {}});
    // Binding is part of the tool's start: the simulated library sits beside it.
    folder.CopyIn(options.library, toolDir);
    programs.push_back({"baseline",
                        options.baseline,
                        folder.CopyIn(options.baseline, folder.AppDir()),
                        L"TBaseline",
                        {},
                        {},
                        {},
                        {},
                        {},
                        {}});
    for (const auto& extra : options.extras) {
      // A folder of its own, so that only the extras that ask for it have the library beside them.
      const fs::path dir = folder.MakeDir(L"extra-" + gui::Widen(extra.name));
      if (extra.withLibrary) folder.CopyIn(options.library, dir);
      programs.push_back(
          {extra.name, extra.program, folder.CopyIn(extra.program, dir), nullptr, extra.arguments, {}, {}, {}, {}, {}});
    }
    // A station's work list; no dongle attached, which the others never ask for.
    WriteText(folder.WorkDir() / L"rows.csv", "uid,block,text\n-1163005939,0,SN-1\n");
    WriteText(folder.Root() / L"state.txt", "tessik-sim-state 1\n");
    const std::wstring environment = bench::BenchEnvironment(folder.Root() / L"state.txt");

    for (Program& program : programs) RunOnce(program, folder.WorkDir(), environment, false);
    // Each round starts one program later: the one started first after a round's last
    // close would otherwise always meet the same state of Wine's own processes.
    for (int run = 0; run < options.runs; ++run) {
      for (std::size_t i = 0; i < programs.size(); ++i) {
        RunOnce(programs[(static_cast<std::size_t>(run) + i) % programs.size()], folder.WorkDir(), environment, true);
      }
    }

    std::printf("%d alternating runs each, after one warm-up run each\n", options.runs);
    PrintFigure("start-up: CreateProcess to main window visible and input idle", "ms", programs, &Program::startMs,
                1.15);
    PrintFigure("  of which CreateProcess to WaitForInputIdle returning", "ms", programs, &Program::idleMs, 0);
    PrintFigure("peak working set at that point (PeakWorkingSetSize)", "KiB", programs, &Program::peakWorkingSetKiB,
                1.15);
    PrintFigure("  working set at that point (WorkingSetSize)", "KiB", programs, &Program::workingSetKiB, 0);
    PrintFigure("close: WM_CLOSE to process ended", "ms", programs, &Program::closeMs, 0);

    std::printf("\nfile size (bytes)\n");
    for (const Program& program : programs) {
      std::printf("  %-16s %10llu\n", program.name.c_str(),
                  static_cast<unsigned long long>(bench::FileSize(program.source)));
    }
    const double sizeRatio = static_cast<double>(bench::FileSize(programs[0].source)) /
                             static_cast<double>(bench::FileSize(programs[1].source));
    std::printf("  ratio tool/baseline %.3f   target <= 1.50: %s\n", sizeRatio, sizeRatio <= 1.5 ? "met" : "MISSED");

    // One line per program for bench/run's side-by-side table: medians, file size, and the
    // tool against this program as the median of the run-by-run ratios (same round, same load).
    std::printf("\nrow\tprogram\tstart-up ms\tpeak WS KiB\tbytes\ttool/this start-up\ttool/this peak WS\n");
    for (const Program& program : programs) {
      std::printf("row\t%s\t%.1f\t%.0f\t%llu\t%.3f\t%.3f\n", program.name.c_str(), bench::Median(program.startMs),
                  bench::Median(program.peakWorkingSetKiB),
                  static_cast<unsigned long long>(bench::FileSize(program.source)),
                  PairedRatio(programs[0].startMs, program.startMs),
                  PairedRatio(programs[0].peakWorkingSetKiB, program.peakWorkingSetKiB));
    }
    std::fflush(stdout);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_startup: %s\n", error.what());
    return 1;
  }
}
