// The tracing Tessik.dll dropped in front of the simulated library and the fixtures:
// one table of call sequences, run by sample.exe and tessik.exe without it, through
// it, and through it with a journal that cannot be written. Whatever the caller sees
// stays the same; the tracing journal holds each call once, as the simulator's does.

#include "app/commands.h"
#include "command_steps.h"
#include "device/blocks.h"
#include "device/entry_points.h"
#include "tessik_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace gui_tests {
namespace {

using Calls = std::vector<std::string>;

const std::string kState = "tessik-sim-state 1\ndongle uid=-1163005939 hid=12648430\ndongle uid=5 hid=77\n";
const std::wstring kReal = L"Tessik.real.dll";

// A path of the build tree as Wine's drive Z: shows it.
fs::path BuildPath(const char* unixPath) {
  std::wstring path = L"Z:" + gui::Widen(unixPath);
  for (auto& c : path) {
    if (c == L'/') {
      c = L'\\';
    }
  }
  return fs::path(path);
}

fs::path TraceLibrary() { return BuildPath(GUI_TRACE_DLL); }

// The entry points' names from the product's list, joined by separator ("TSK_Find|TSK_Open|...")
// and without those given.
std::string EntryNames(const std::string& separator, const std::vector<std::string>& without = {}) {
  std::string names;
#define TRACE_TEST_NAME(result, name, parameters)                          \
  if (std::find(without.begin(), without.end(), #name) == without.end()) { \
    names += (names.empty() ? "" : separator) + std::string(#name);        \
  }
  TSK_ENTRY_POINTS(TRACE_TEST_NAME)
#undef TRACE_TEST_NAME
  return names;
}

// As a regex alternative.
const std::string kEntryNames = EntryNames("|");

// Set for this test process, so tessik.exe inherits it; removed again at the end.
class ScopedVariable {
 public:
  ScopedVariable(const wchar_t* name, const std::wstring& value) : name_(name) {
    SetEnvironmentVariableW(name_, value.c_str());
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;
  ~ScopedVariable() { SetEnvironmentVariableW(name_, nullptr); }

 private:
  const wchar_t* name_;
};

// A line as the tracing library writes it, whole: "<event> pid= thread= ...", a call with its result and duration.
const std::regex kWholeLine(
    "(note pid=[0-9]+ thread=[0-9]+ message=.*"
    "|DLL_PROCESS_ATTACH pid=[0-9]+ thread=[0-9]+"
    "|DLL_PROCESS_DETACH pid=[0-9]+ thread=[0-9]+ cause=(FreeLibrary|process-exit)"
    "|(" +
    kEntryNames +
    ") pid=[0-9]+ thread=[0-9]+( [a-zA-Z]+=[^ ]*)* -> -?[0-9]+( [a-zA-Z]+=[^ ]*)* "
    "us=[0-9]+)");

// The calls of a journal, each without what only one of the libraries writes: pid and
// thread, the duration, the simulator's error names and forces.
Calls CallsOf(const std::vector<std::string>& journal) {
  static const std::regex kOwn(" (pid|thread|us)=[0-9]+| error=[A-Za-z]+| forced=yes");
  Calls calls;
  for (const std::string& line : journal) {
    if (line.starts_with("TSK_")) {
      calls.push_back(std::regex_replace(line, kOwn, ""));
    }
  }
  return calls;
}

std::vector<std::string> WithoutPid(const std::vector<std::string>& journal) {
  static const std::regex kPid(" pid=[0-9]+");
  std::vector<std::string> lines;
  for (const std::string& line : journal) {
    lines.push_back(std::regex_replace(line, kPid, ""));
  }
  return lines;
}

// The simulator's journal as if each unload had come at the process's end.
std::vector<std::string> WithUnloadAtExit(const std::vector<std::string>& journal) {
  static const std::regex kFreed("^(DLL_PROCESS_DETACH.*) cause=FreeLibrary");
  std::vector<std::string> lines;
  for (const std::string& line : journal) {
    lines.push_back(std::regex_replace(line, kFreed, "$1 cause=process-exit"));
  }
  return lines;
}

enum class Tool { Sample, Tessik };
enum class Mode { Without, Traced, TracedUnwritable };
enum class Real { Simulator, Fill513, Positive };

struct Step {
  CommandId command;
  std::wstring uid;
  int block;
  std::wstring text = {};
  // The window asks for the block only once the dongle is open.
  bool opens = true;
};

struct Sequence {
  const char* name;
  Real real;
  std::vector<Step> steps;
  // The calls the tracing journal holds for a fixture; for the simulator they are its own journal's.
  Calls fixtureCalls = {};
  std::string moreState = {};  // after the two dongles of kState
};

void PrintTo(const Sequence& sequence, std::ostream* os) { *os << sequence.name; }

// What the fill513 fixture leaves in the read buffer: a letter A in each of its bytes, no zero.
const std::string k513 = [] {
  std::string hex;
  for (size_t i = 0; i < kReadBufferSize; ++i) {
    hex += "41";
  }
  return hex;
}();

const std::vector<Sequence> kSequences = {
    {"WriteThenRead",
     Real::Simulator,
     {{CommandId::Write, kDefaultUid, 2, L"Init TESSIK"},
      {CommandId::Read, kDefaultUid, 2},
      {CommandId::Read, L"5", 0}}},
    {"EveryCommand", Real::Simulator,
     [] {
       std::vector<Step> steps;
       for (const CommandInfo& command : kCommands) {
         steps.push_back({command.id, kDefaultUid, 1, L"every"});
       }
       return steps;
     }()},
    {"Failures",
     Real::Simulator,
     {{CommandId::Read, L"99", 0, {}, false},
      {CommandId::Write, L"5", 4, std::wstring(kTextLimit, L'x')},
      {CommandId::Read, L"5", 4},
      {CommandId::Write, kDefaultUid, 1, L"lost"}},
     {},
     "force write -10 uid=-1163005939\n"},
    {"ReadFillsAll513Bytes",
     Real::Fill513,
     {{CommandId::Read, kDefaultUid, 1}},
     {"TSK_Find -> 1", "TSK_Open mode=1 uid=-1163005939 hardwareId=ptr -> 0 hardwareId=42",
      "TSK_Read handle=0 block=1 buffer=ptr -> 0 text=" + k513, "TSK_Close handle=0 -> 0"}},
    {"PositiveResults",
     Real::Positive,
     {{CommandId::Write, kDefaultUid, 3, L"hi"}, {CommandId::Read, kDefaultUid, 3}},
     {"TSK_Find -> 1", "TSK_Open mode=1 uid=-1163005939 hardwareId=ptr -> 12345 hardwareId=42",
      "TSK_Write handle=12345 block=3 text=6869 length=2 -> 77", "TSK_Close handle=12345 -> 0", "TSK_Find -> 1",
      "TSK_Open mode=1 uid=-1163005939 hardwareId=ptr -> 12345 hardwareId=42",
      "TSK_Read handle=12345 block=3 buffer=ptr -> 3 text=706F736974697665", "TSK_Close handle=12345 -> 0"}},
};

// The lines a command of the list logs in the window: Find and the result, and the UID
// between them when the command echoes it.
size_t WindowLogLines(CommandId id) { return CommandOf(id).echo == Echo::On ? 3 : 2; }

fs::path RealLibrary(Real real) {
  switch (real) {
    case Real::Simulator: return SimulatorLibrary();
    case Real::Fill513: return FixturePath(Fixture::Fill513);
    case Real::Positive: return FixturePath(Fixture::Positive);
  }
  return {};
}

// What a run shows: the tool's output, the simulator's journal (pids left out) and the tracing journal.
struct Outcome {
  std::vector<std::string> tool;
  std::vector<std::string> simulatorJournal;
  std::vector<std::string> traceJournal;
};

// Beside the exe: the real library as Tessik.dll, or as Tessik.real.dll behind the tracing one.
void PlaceLibraries(const gui::RunFolder& folder, Real real, Mode mode) {
  if (mode == Mode::Without) {
    folder.CopyIn(RealLibrary(real), folder.AppDir(), L"Tessik.dll");
    return;
  }
  folder.CopyIn(RealLibrary(real), folder.AppDir(), kReal);
  folder.CopyIn(TraceLibrary(), folder.AppDir(), L"Tessik.dll");
}

// A folder cannot be opened as a file: every line is lost.
fs::path TraceJournalPath(const gui::RunFolder& folder, Mode mode) {
  return mode == Mode::TracedUnwritable ? folder.MakeDir(L"unwritable") : folder.Root() / L"trace.log";
}

Outcome RunTessik(const Sequence& sequence, Mode mode) {
  TessikFolder tessik;
  tessik.ReplaceLibrary(nullptr);
  PlaceLibraries(tessik.Folder(), sequence.real, mode);
  tessik.WriteState(kState + sequence.moreState);
  const fs::path traceJournal = TraceJournalPath(tessik.Folder(), mode);
  const ScopedVariable variable(L"TESSIK_TRACE_LOG", traceJournal.wstring());
  Outcome outcome;
  for (const Step& step : sequence.steps) {
    const CommandInfo& command = CommandOf(step.command);
    std::vector<std::wstring> words = {command.word, L"--uid", step.uid, L"--block", std::to_wstring(step.block)};
    if (command.asks.data) {
      words.insert(words.end(), {L"--text", step.text});
    }
    const TessikResult result = tessik.Run(words);
    outcome.tool.push_back("exit " + std::to_string(result.exitCode));
    for (const std::string& line : LinesOf(result.out)) {
      outcome.tool.push_back("out " + line);
    }
    for (const std::string& line : LinesOf(result.err)) {
      outcome.tool.push_back("err " + line);
    }
  }
  outcome.simulatorJournal = WithoutPid(ReadLines(tessik.JournalPath()));
  if (mode != Mode::TracedUnwritable) {
    outcome.traceJournal = ReadLines(traceJournal);
  }
  return outcome;
}

Outcome RunSample(const Sequence& sequence, Mode mode) {
  gui::RunFolder folder;
  const fs::path exe = folder.CopyIn(SampleExe(), folder.AppDir());
  PlaceLibraries(folder, sequence.real, mode);
  const fs::path state = folder.Root() / L"state.txt";
  const fs::path journal = folder.Root() / L"journal.log";
  const fs::path traceJournal = TraceJournalPath(folder, mode);
  { std::ofstream(state, std::ios::binary) << kState + sequence.moreState; }
  Outcome outcome;
  {
    Session session({.programInPlace = exe,
                     .environment = {{L"TESSIK_SIM_STATE", state.wstring()},
                                     {L"TESSIK_SIM_LOG", journal.wstring()},
                                     {L"TESSIK_TRACE_LOG", traceJournal.wstring()}}});
    for (const Step& step : sequence.steps) {
      const size_t before = session.Log().size();
      const Prompts& asks = CommandOf(step.command).asks;
      std::vector<Answer> answers = {step.uid};
      if (step.opens && asks.block) {
        answers.emplace_back(std::to_wstring(step.block));
      }
      if (step.opens && asks.data) {
        answers.emplace_back(step.text);
      }
      RunCommand(session, step.command, answers);
      if (testing::Test::HasFatalFailure()) {
        return outcome;
      }
      SettledLog(session, before + WindowLogLines(step.command));
    }
    for (const std::wstring& line : session.Log()) {
      outcome.tool.push_back(gui::Narrow(line));
    }
    EXPECT_EQ(session.Close(), std::optional<DWORD>(0));
  }
  outcome.simulatorJournal = WithoutPid(ReadLines(journal));
  if (mode != Mode::TracedUnwritable) {
    outcome.traceJournal = ReadLines(traceJournal);
  }
  return outcome;
}

Outcome RunIn(Tool tool, const Sequence& sequence, Mode mode) {
  SCOPED_TRACE(mode == Mode::Without  ? "without the tracing library"
               : mode == Mode::Traced ? "traced"
                                      : "traced into a journal that cannot be written");
  return tool == Tool::Sample ? RunSample(sequence, mode) : RunTessik(sequence, mode);
}

class Traced : public testing::TestWithParam<std::tuple<Tool, Sequence>> {};

TEST_P(Traced, CallerSeesTheSameAndTheJournalHoldsEachCall) {
  const auto& [tool, sequence] = GetParam();
  const Outcome without = RunIn(tool, sequence, Mode::Without);
  const Outcome traced = RunIn(tool, sequence, Mode::Traced);
  const Outcome unwritable = RunIn(tool, sequence, Mode::TracedUnwritable);
  ASSERT_FALSE(HasFatalFailure());

  ASSERT_FALSE(without.tool.empty());
  EXPECT_EQ(traced.tool, without.tool);
  EXPECT_EQ(unwritable.tool, without.tool);
  // Behind the tracing library the real one is never freed: it unloads at the process's end.
  EXPECT_EQ(WithUnloadAtExit(traced.simulatorJournal), WithUnloadAtExit(without.simulatorJournal));
  EXPECT_EQ(WithUnloadAtExit(unwritable.simulatorJournal), WithUnloadAtExit(without.simulatorJournal));
  EXPECT_EQ(traced.simulatorJournal, WithUnloadAtExit(traced.simulatorJournal));

  const Calls expected = sequence.real == Real::Simulator ? CallsOf(without.simulatorJournal) : sequence.fixtureCalls;
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(CallsOf(traced.traceJournal), expected);
  // Each process announces the journal first and names the real library after loading it.
  ASSERT_FALSE(traced.traceJournal.empty());
  EXPECT_TRUE(traced.traceJournal.front().starts_with("note ")) << traced.traceJournal.front();
  EXPECT_NE(traced.traceJournal.front().find("trace.log"), std::string::npos) << traced.traceJournal.front();
  for (const std::string& line : traced.traceJournal) {
    EXPECT_TRUE(std::regex_match(line, kWholeLine)) << line;
    if (line.starts_with("note ") && line.find("real library ") != std::string::npos) {
      EXPECT_NE(line.find(gui::Narrow(kReal)), std::string::npos) << line;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sequences, Traced,
                         testing::Combine(testing::Values(Tool::Sample, Tool::Tessik), testing::ValuesIn(kSequences)),
                         [](const testing::TestParamInfo<Traced::ParamType>& param) {
                           return std::string(std::get<0>(param.param) == Tool::Sample ? "Sample" : "Tessik") +
                                  std::get<1>(param.param).name;
                         });

// tessik.exe through the tracing library in a folder of its own.
class TracedTessik {
 public:
  explicit TracedTessik(const fs::path* real) {
    tessik_.ReplaceLibrary(nullptr);
    if (real != nullptr) {
      tessik_.Folder().CopyIn(*real, tessik_.Folder().AppDir(), kReal);
    }
    const fs::path trace = TraceLibrary();
    tessik_.ReplaceLibrary(&trace);
    tessik_.WriteState(kState);
  }
  const TessikFolder& Folder() const { return tessik_; }
  fs::path TraceJournal() const { return tessik_.Folder().Root() / L"trace.log"; }
  TessikResult Run(const std::vector<std::wstring>& words) const {
    const ScopedVariable variable(L"TESSIK_TRACE_LOG", TraceJournal().wstring());
    return tessik_.Run(words);
  }

 private:
  TessikFolder tessik_;
};

bool HasLine(const std::vector<std::string>& lines, const std::string& part) {
  for (const std::string& line : lines) {
    if (line.find(part) != std::string::npos) {
      return true;
    }
  }
  return false;
}

TEST(Trace, EntryTheRealLibraryLacksAnswersMissingEntry) {
  const fs::path partial = PartialFixture();
  const TracedTessik tessik(&partial);
  const TessikResult write = tessik.Run({L"write", L"--uid", kDefaultUid, L"--block", L"0", L"--text", L"hi"});
  EXPECT_EQ(write.exitCode, 1u) << write.err;
  EXPECT_NE(write.err.find(gui::Narrow(LibraryErrorLine("FFFFFF9C"))), std::string::npos) << write.err;
  const std::vector<std::string> journal = ReadLines(tessik.TraceJournal());
  // The fixture has TSK_Find and TSK_Open only.
  EXPECT_TRUE(HasLine(journal, "it lacks " + EntryNames(", ", {"TSK_Find", "TSK_Open"})))
      << testing::PrintToString(journal);
  // The fixture's open leaves tessik's zero in hardwareId: the journal shows what came back.
  EXPECT_EQ(CallsOf(journal),
            (Calls{"TSK_Find -> 1", "TSK_Open mode=1 uid=-1163005939 hardwareId=ptr -> 7 hardwareId=0",
                   "TSK_Write handle=7 block=0 text=6869 length=2 -> -100", "TSK_Close handle=7 -> -100"}));
  EXPECT_TRUE(HasLine(journal, "-> -100 error=MissingEntry us=0")) << testing::PrintToString(journal);
}

struct Unloadable {
  const char* name;
  std::optional<std::wstring> realVariable;  // TESSIK_TRACE_REAL
  bool realBesideExe;
  std::string note;
};

void PrintTo(const Unloadable& unloadable, std::ostream* os) { *os << unloadable.name; }

size_t CountLines(const std::vector<std::string>& lines, const std::string& part) {
  size_t count = 0;
  for (const std::string& line : lines) {
    count += line.find(part) != std::string::npos ? 1 : 0;
  }
  return count;
}

class WithoutRealLibrary : public testing::TestWithParam<Unloadable> {};

// No real library to forward to: the program still loads this one, every call of a
// batch answers the missing-entry code, and the journal says why once.
TEST_P(WithoutRealLibrary, EveryCallAnswersMissingEntry) {
  const Unloadable& unloadable = GetParam();
  const fs::path simulator = SimulatorLibrary();
  const TracedTessik tessik(unloadable.realBesideExe ? &simulator : nullptr);
  std::optional<ScopedVariable> variable;
  if (unloadable.realVariable) {
    variable.emplace(L"TESSIK_TRACE_REAL", *unloadable.realVariable);
  }
  const fs::path batch = tessik.Folder().Folder().Root() / L"rows.csv";
  tessik.Folder().WriteFile(batch.wstring(), "uid,block,text\n-1163005939,0,one\n5,1,two\n");
  const TessikResult result = tessik.Run({L"batch", batch.wstring()});
  EXPECT_EQ(result.exitCode, 1u) << result.err;
  EXPECT_EQ(CountLines(LinesOf(result.err), "TSK_Find failed with error -100 (FFFFFF9C)"), 2u) << result.err;
  const std::vector<std::string> journal = ReadLines(tessik.TraceJournal());
  EXPECT_EQ(CountLines(journal, unloadable.note + "; every call answers -100 (MissingEntry)"), 1u)
      << testing::PrintToString(journal);
  EXPECT_EQ(CallsOf(journal), (Calls{"TSK_Find -> -100", "TSK_Find -> -100"}));
  EXPECT_EQ(CountLines(journal, "-> -100 error=MissingEntry us=0"), 2u) << testing::PrintToString(journal);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WithoutRealLibrary,
    testing::Values(
        Unloadable{"Absent", std::nullopt, false, "cannot load the real library Tessik.real.dll: Windows error 126"},
        Unloadable{"ItselfNamed", L"Tessik.dll", true, "the real library Tessik.dll is this tracing library itself"},
        Unloadable{"RelativePath", L"..\\Tessik.real.dll", true,
                   "must be a file name beside this library or a full path, not ..\\Tessik.real.dll"},
        Unloadable{"RelativePathWithSlashes", L"../Tessik.real.dll", true,
                   "must be a file name beside this library or a full path, not ../Tessik.real.dll"}),
    [](const testing::TestParamInfo<Unloadable>& param) { return std::string(param.param.name); });

// Two tessik.exe batches at once, each traced into the same journal, of the longest texts.
TEST(Trace, TwoProcessesIntoOneJournalGiveWholeLines) {
  const fs::path simulator = SimulatorLibrary();
  const TracedTessik first(&simulator);
  const TracedTessik second(&simulator);
  std::string rows = "uid,block,text\n";
  for (int i = 0; i < 40; ++i) {
    const std::string text = "row " + std::to_string(i) + " ";
    rows += "-1163005939," + std::to_string(i % 5) + "," + text + std::string(kTextLimit - text.size(), 'x') + "\n";
  }
  const fs::path shared = first.Folder().Folder().Root() / L"shared.log";
  const ScopedVariable variable(L"TESSIK_TRACE_LOG", shared.wstring());
  std::array<std::string, 2> failures;
  std::vector<std::thread> runs;
  int index = 0;
  for (const TessikFolder* tessik : {&first.Folder(), &second.Folder()}) {
    const fs::path batch = tessik->Folder().Root() / L"rows.csv";
    tessik->WriteFile(batch.wstring(), rows);
    runs.emplace_back([tessik, batch, &failures, at = index++] {
      try {
        const TessikResult result = tessik->Run({L"batch", batch.wstring()});
        if (result.exitCode != 0) {
          failures[at] = "exit " + std::to_string(result.exitCode) + ": " + result.err;
        }
      } catch (const std::exception& error) {
        failures[at] = error.what();
      }
    });
  }
  for (std::thread& run : runs) {
    run.join();
  }
  EXPECT_EQ(failures[0], "");
  EXPECT_EQ(failures[1], "");

  const std::vector<std::string> journal = ReadLines(shared);
  for (const std::string& line : journal) {
    EXPECT_TRUE(std::regex_match(line, kWholeLine)) << line;
  }
  // Every call of both, none lost: as many as the simulator journaled in each folder.
  const size_t calls = CallsOf(ReadLines(first.Folder().JournalPath())).size() +
                       CallsOf(ReadLines(second.Folder().JournalPath())).size();
  EXPECT_GE(calls, 2u * 40 * 4);
  EXPECT_EQ(CallsOf(journal).size(), calls);
}

// A folder with the calling program beside its own Tessik.dll, the tracing one, and
// the real library behind it.
struct TracedFolder {
  explicit TracedFolder(const fs::path& real, const std::wstring& libraryFolder = L"app") {
    const fs::path libraries = folder.Root() / libraryFolder;
    fs::create_directories(libraries);
    caller = folder.CopyIn(BuildPath(GUI_FIXTURE_CALLER_EXE), folder.AppDir());
    library = folder.CopyIn(TraceLibrary(), libraries, L"Tessik.dll");
    folder.CopyIn(real, libraries, kReal);
  }
  fs::path Journal() const { return folder.Root() / L"trace.log"; }
  // caller.exe's result line, or what went wrong.
  std::string Call(const std::wstring& arguments, const fs::path& journal,
                   std::vector<std::pair<std::wstring, std::wstring>> environment = {}) const {
    const fs::path result = folder.Root() / L"result.txt";
    environment.emplace_back(L"TESSIK_TRACE_LOG", journal.wstring());
    const gui::Process process =
        gui::Process::Start({.program = caller,
                             .arguments = L"\"" + library.wstring() + L"\" \"" + result.wstring() + L"\" " + arguments,
                             .workingDir = folder.WorkDir(),
                             .environment = environment});
    const std::optional<DWORD> exit = process.WaitForExit(std::chrono::seconds(60));
    if (exit != std::optional<DWORD>(0)) {
      return "caller.exe ended with " + (exit ? std::to_string(*exit) : std::string("nothing (still running)"));
    }
    const std::vector<std::string> lines = ReadLines(result);
    return lines.empty() ? std::string("no result") : lines.front();
  }

  gui::RunFolder folder;
  fs::path caller;
  fs::path library;
};

std::vector<std::string> CallLines(const std::vector<std::string>& journal) {
  std::vector<std::string> calls;
  for (const std::string& line : journal) {
    if (line.starts_with("TSK_")) {
      calls.push_back(line);
    }
  }
  return calls;
}

// A program that keeps its Tessik.dll in a folder of its own and loads it by its full path.
TEST(Trace, RealLibraryIsFoundBesideTheTracingLibraryNotTheProgram) {
  const TracedFolder traced(FixturePath(Fixture::Positive), L"plugin");
  EXPECT_EQ(traced.Call(L"last-error", traced.Journal()), "last-error 1234 1234 find 1");
  const std::vector<std::string> journal = ReadLines(traced.Journal());
  EXPECT_TRUE(
      HasLine(journal, "message=real library " + gui::Narrow((traced.folder.Root() / L"plugin" / kReal).wstring())))
      << testing::PrintToString(journal);
}

// No Tessik.real.dll beside the tracing library, which the program keeps in a folder
// of its own, but one where a plain LoadLibrary would find it: the program's folder,
// the working directory, a folder on PATH. It is never loaded (it would log "load"):
// every call answers -100 and the journal says why.
struct Elsewhere {
  const char* name;
  const wchar_t* folder;  // under the run folder's root
  bool onPath;
};

void PrintTo(const Elsewhere& elsewhere, std::ostream* os) { *os << elsewhere.name; }

class RealLibraryElsewhere : public testing::TestWithParam<Elsewhere> {};

TEST_P(RealLibraryElsewhere, IsNeverLoaded) {
  const TracedFolder traced(FixturePath(Fixture::Positive), L"plugin");
  fs::remove(traced.folder.Root() / L"plugin" / kReal);
  const fs::path elsewhere = traced.folder.Root() / GetParam().folder;
  fs::create_directories(elsewhere);
  traced.folder.CopyIn(FixturePath(Fixture::Positive), elsewhere, kReal);
  const fs::path loads = traced.folder.Root() / L"fixture.log";
  std::vector<std::pair<std::wstring, std::wstring>> environment{{L"TESSIK_FIXTURE_LOG", loads.wstring()}};
  if (GetParam().onPath) {
    std::wstring path(32767, L'\0');
    path.resize(GetEnvironmentVariableW(L"PATH", path.data(), static_cast<DWORD>(path.size())));
    environment.emplace_back(L"PATH", elsewhere.wstring() + L";" + path);
  }
  EXPECT_EQ(traced.Call(L"last-error", traced.Journal(), environment), "last-error 1234 1234 find -100");
  EXPECT_FALSE(fs::exists(loads)) << "the fixture was loaded from " << elsewhere;
  const std::vector<std::string> journal = ReadLines(traced.Journal());
  EXPECT_EQ(CountLines(journal,
                       "message=cannot load the real library Tessik.real.dll: Windows error 126; every call "
                       "answers -100 (MissingEntry)"),
            1u)
      << testing::PrintToString(journal);
}

INSTANTIATE_TEST_SUITE_P(Folders, RealLibraryElsewhere,
                         testing::Values(Elsewhere{"ProgramFolder", L"app", false},
                                         Elsewhere{"WorkingDirectory", L"work", false},
                                         Elsewhere{"OnPath", L"on-path", true}),
                         [](const testing::TestParamInfo<Elsewhere>& param) { return std::string(param.param.name); });

// SetLastError(1234) before each call: the first one, which loads the real library,
// leaves it too, and so does every later one (the fixture's entries touch no error).
TEST(Trace, TheCallersLastErrorIsKeptOnEveryCall) {
  const TracedFolder traced(FixturePath(Fixture::Positive));
  EXPECT_EQ(traced.Call(L"last-error", traced.Journal()), "last-error 1234 1234 find 1");
}

// The fixture's TSK_Find takes 50 ms: the journal says about 50,000 us, neither
// milliseconds nor the performance counter's ticks (10 MHz under Wine: 500,000).
TEST(Trace, DurationIsInMicroseconds) {
  const TracedFolder traced(BuildPath(GUI_FIXTURE_SLOW_DLL));
  ASSERT_EQ(traced.Call(L"last-error", traced.Journal()), "last-error 1234 1234 find 1");
  const std::vector<std::string> calls = CallLines(ReadLines(traced.Journal()));
  ASSERT_EQ(calls.size(), 2u) << testing::PrintToString(calls);
  static const std::regex kDuration(" us=([0-9]+)$");
  for (const std::string& call : calls) {
    std::smatch match;
    ASSERT_TRUE(std::regex_search(call, match, kDuration)) << call;
    const long long micros = std::stoll(match[1]);
    EXPECT_GE(micros, 49000) << call;
    EXPECT_LT(micros, 400000) << call;
  }
}

// 8 programs of 4 threads each, every thread calling at once into one journal, the
// lines long enough to need more than one write's worth of luck. Every call's line is
// there, whole, and none was dropped; also with all programs on one CPU, where a
// holder of the journal's turn is often stopped in the middle of its write.
class IntoOneJournal : public testing::TestWithParam<bool> {};

TEST_P(IntoOneJournal, EveryLineOfEveryThreadIsThereWhole) {
  constexpr int kPrograms = 8;
  constexpr int kThreads = 4;
  constexpr int kCalls = 2000;
  const bool oneCpu = GetParam();
  const TracedFolder traced(FixturePath(Fixture::Positive));
  const fs::path journal = traced.Journal();
  std::vector<gui::Process> programs;
  for (int i = 0; i < kPrograms; ++i) {
    const fs::path result = traced.folder.Root() / (L"result" + std::to_wstring(i) + L".txt");
    programs.push_back(gui::Process::Start({.program = traced.caller,
                                            .arguments = L"\"" + traced.library.wstring() + L"\" \"" +
                                                         result.wstring() + L"\" calls " + std::to_wstring(kThreads) +
                                                         L" " + std::to_wstring(kCalls) + (oneCpu ? L" one-cpu" : L""),
                                            .workingDir = traced.folder.WorkDir(),
                                            .environment = {{L"TESSIK_TRACE_LOG", journal.wstring()}}}));
  }
  for (const gui::Process& program : programs) {
    EXPECT_EQ(program.WaitForExit(std::chrono::seconds(150)), std::optional<DWORD>(0));
  }
  const std::vector<std::string> lines = ReadLines(journal);
  size_t calls = 0;
  size_t attaches = 0;
  size_t detaches = 0;
  size_t broken = 0;
  for (const std::string& line : lines) {
    if (!std::regex_match(line, kWholeLine)) {
      if (++broken <= 5) ADD_FAILURE() << "not a whole line: " << line;
    }
    EXPECT_EQ(line.find("dropped"), std::string::npos) << line;
    calls += line.starts_with("TSK_") ? 1 : 0;
    attaches += line.starts_with("DLL_PROCESS_ATTACH ") ? 1 : 0;
    detaches += line.starts_with("DLL_PROCESS_DETACH ") ? 1 : 0;
  }
  EXPECT_EQ(broken, 0u);
  EXPECT_EQ(calls, static_cast<size_t>(kPrograms * kThreads * kCalls));
  EXPECT_EQ(attaches, static_cast<size_t>(kPrograms));
  EXPECT_EQ(detaches, static_cast<size_t>(kPrograms));
}

INSTANTIATE_TEST_SUITE_P(Cpus, IntoOneJournal, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& param) {
                           return std::string(param.param ? "OneCpu" : "AllCpus");
                         });

// closer.dll, a DLL of the program's own, imports Tessik.dll (or loads it at its first
// call) and closes its dongle in its DLL_PROCESS_DETACH; the simulated library is the real one.
struct CloserFolder {
  explicit CloserFolder(const fs::path& closer = BuildPath(GUI_FIXTURE_CLOSER_DIR "/closer.dll")) {
    host = folder.CopyIn(BuildPath(GUI_FIXTURE_CLOSER_DIR "/closer_host.exe"), folder.AppDir());
    folder.CopyIn(closer, folder.AppDir());
    folder.CopyIn(TraceLibrary(), folder.AppDir(), L"Tessik.dll");
    folder.CopyIn(SimulatorLibrary(), folder.AppDir(), kReal);
    std::ofstream(folder.Root() / L"state.txt", std::ios::binary) << kState;
  }
  std::optional<DWORD> Run(const std::wstring& how) const {
    const gui::Process process =
        gui::Process::Start({.program = host,
                             .arguments = how,
                             .workingDir = folder.WorkDir(),
                             .environment = {{L"TESSIK_SIM_STATE", (folder.Root() / L"state.txt").wstring()},
                                             {L"TESSIK_SIM_LOG", SimulatorJournal().wstring()},
                                             {L"TESSIK_TRACE_LOG", TraceJournal().wstring()}}});
    return process.WaitForExit(std::chrono::seconds(60));
  }
  fs::path SimulatorJournal() const { return folder.Root() / L"journal.log"; }
  fs::path TraceJournal() const { return folder.Root() / L"trace.log"; }

  gui::RunFolder folder;
  fs::path host;
};

// At the process's end Windows unloads the real library, loaded at the first call,
// before the program's DLL that imports this one: the close comes after the real
// library's shutdown. It must not reach it: it answers -100, journaled as such, and
// the program ends cleanly, the simulated library's last word its own unload.
TEST(Trace, ACloseAtTheProcessEndNeverReachesAShutDownLibrary) {
  const CloserFolder closer;
  EXPECT_EQ(closer.Run(L"exit"), std::optional<DWORD>(0));
  const std::vector<std::string> trace = ReadLines(closer.TraceJournal());
  EXPECT_EQ(CallsOf(trace),
            (Calls{"TSK_Find -> 2", "TSK_Open mode=1 uid=-1163005939 hardwareId=ptr -> 1 hardwareId=12648430",
                   "TSK_Close handle=1 -> -100"}));
  EXPECT_TRUE(HasLine(trace, "TSK_Close pid=")) << testing::PrintToString(trace);
  EXPECT_TRUE(HasLine(trace, "-> -100 error=ProcessEnding us=0")) << testing::PrintToString(trace);
  const std::vector<std::string> simulator = WithoutPid(ReadLines(closer.SimulatorJournal()));
  ASSERT_FALSE(simulator.empty());
  EXPECT_EQ(simulator.back(), "DLL_PROCESS_DETACH cause=process-exit openHandles=1")
      << testing::PrintToString(simulator);
  EXPECT_EQ(CallsOf(simulator).size(), 2u) << testing::PrintToString(simulator);
}

// closer.dll that loads Tessik.dll at its first call: at the process's end the tracing
// library is detached before closer.dll, whose close then comes after the tracing
// library's own unload line. The journal is still open for it: the close has its line.
TEST(Trace, ACloseAfterTheTracingLibrarysUnloadAtTheProcessEndStillHasItsLine) {
  const CloserFolder closer(BuildPath(GUI_FIXTURE_CLOSER_LATE_DLL));
  EXPECT_EQ(closer.Run(L"exit"), std::optional<DWORD>(0));
  const std::vector<std::string> trace = ReadLines(closer.TraceJournal());
  ASSERT_GE(trace.size(), 2u) << testing::PrintToString(trace);
  EXPECT_TRUE(std::regex_match(trace[trace.size() - 2],
                               std::regex("DLL_PROCESS_DETACH pid=[0-9]+ thread=[0-9]+ cause=process-exit")))
      << testing::PrintToString(trace);
  EXPECT_TRUE(std::regex_match(trace.back(), std::regex("TSK_Close pid=[0-9]+ thread=[0-9]+ handle=1 -> -100 "
                                                        "error=ProcessEnding us=0")))
      << testing::PrintToString(trace);
}

// Unloaded by FreeLibrary, closer.dll closes first, through the tracing library to the
// real one; then the tracing library is unloaded and leaves the real library loaded
// (host exits 0 only when it still is): nothing is freed inside DllMain.
TEST(Trace, ACloseAtUnloadReachesTheRealLibraryWhichStaysLoaded) {
  const CloserFolder closer;
  EXPECT_EQ(closer.Run(L"free"), std::optional<DWORD>(0));
  const std::vector<std::string> simulator = WithoutPid(ReadLines(closer.SimulatorJournal()));
  EXPECT_EQ(CallsOf(simulator),
            (Calls{"TSK_Find -> 2", "TSK_Open mode=1 uid=-1163005939 hardwareId=ptr -> 1 hardwareId=12648430",
                   "TSK_Close handle=1 -> 0"}));
  ASSERT_FALSE(simulator.empty());
  EXPECT_EQ(simulator.back(), "DLL_PROCESS_DETACH cause=process-exit openHandles=0")
      << testing::PrintToString(simulator);
  const std::vector<std::string> trace = ReadLines(closer.TraceJournal());
  ASSERT_FALSE(trace.empty());
  EXPECT_TRUE(
      std::regex_match(trace.back(), std::regex("DLL_PROCESS_DETACH pid=[0-9]+ thread=[0-9]+ cause=FreeLibrary")))
      << trace.back();
}

}  // namespace
}  // namespace gui_tests
