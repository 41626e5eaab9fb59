#include "session.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace gui_tests {

namespace {

// CMake hands over Linux paths; Wine maps the Linux root to drive Z:.
fs::path HostPath(const char* path) {
  std::wstring result = gui::Widen(path);
  if (result.empty()) {
    return {};
  }
  if (result.front() == L'/') {
    result = L"Z:" + result;
  }
  for (auto& c : result) {
    if (c == L'/') {
      c = L'\\';
    }
  }
  return fs::path(result);
}

fs::path Required(const char* path, const char* what) {
  fs::path result = HostPath(path);
  if (result.empty()) {
    throw std::runtime_error(std::string(what) + " was not built: its CMake target is missing");
  }
  return result;
}

}  // namespace

fs::path SampleExe() {
  // To point the same tests at another build of the tool (a Windows path).
  if (const wchar_t* other = _wgetenv(L"TESSIK_GUI_SAMPLE"); other != nullptr && *other != L'\0') {
    return fs::path(other);
  }
  return Required(GUI_SAMPLE_EXE, "sample.exe");
}

fs::path FixturePath(Fixture which) {
  switch (which) {
    case Fixture::Full: return Required(GUI_FIXTURE_FULL, "fixture full");
    case Fixture::Partial: return Required(GUI_FIXTURE_PARTIAL, "fixture partial");
    case Fixture::None: return Required(GUI_FIXTURE_NONE, "fixture none");
    case Fixture::Fill513: return Required(GUI_FIXTURE_FILL513, "fixture fill513");
    case Fixture::Positive: return Required(GUI_FIXTURE_POSITIVE, "fixture positive");
    case Fixture::HugeCount: return Required(GUI_FIXTURE_HUGECOUNT, "fixture hugecount");
    case Fixture::OtherBitness: return Required(GUI_FIXTURE_OTHERBITNESS, "fixture otherbitness");
    case Fixture::MissingImport: return Required(GUI_FIXTURE_MISSINGIMPORT, "fixture missingimport");
  }
  throw std::logic_error("unknown fixture");
}

const char* FixtureName(Fixture which) {
  switch (which) {
    case Fixture::Full: return "full";
    case Fixture::Partial: return "partial";
    case Fixture::None: return "none";
    case Fixture::Fill513: return "fill513";
    case Fixture::Positive: return "positive";
    case Fixture::HugeCount: return "hugecount";
    case Fixture::OtherBitness: return "otherbitness";
    case Fixture::MissingImport: return "missingimport";
  }
  return "?";
}

fs::path SimulatorLibrary() { return Required(GUI_SIMULATOR_DLL, "the simulated Tessik.dll"); }

Session::Session(const SessionOptions& options) {
  const fs::path exe = options.programInPlace ? *options.programInPlace : folder_.CopyIn(SampleExe(), folder_.AppDir());
  if (options.libraryBesideExe) {
    folder_.CopyIn(*options.libraryBesideExe, exe.parent_path(), L"Tessik.dll");
  }
  if (options.libraryInWorkDir) {
    folder_.CopyIn(*options.libraryInWorkDir, folder_.WorkDir(), L"Tessik.dll");
  }
  gui::LaunchOptions launch;
  launch.program = exe;
  launch.workingDir = folder_.WorkDir();
  launch.environment = options.environment;
  launch.environment.emplace_back(L"TESSIK_FIXTURE_LOG", FixtureLogPath().wstring());
  if (options.simulator) {
    folder_.CopyIn(SimulatorLibrary(), exe.parent_path(), L"Tessik.dll");
    stateFile_ = options.simulatorState.value_or(folder_.Root() / L"state.txt");
    launch.environment.emplace_back(L"TESSIK_SIM_STATE", stateFile_.wstring());
    launch.environment.emplace_back(L"TESSIK_SIM_LOG", JournalPath().wstring());
  }
  process_.emplace(gui::Process::Start(launch));
  main_ = gui::WaitForTopLevel(Pid(), {.className = designed::kClassName});
  // Whatever the start-up posted to itself is handled before a test looks.
  gui::Sync(main_);
}

HWND Session::Control(const designed::Control& control) const {
  return gui::Child(main_, {.className = control.className, .id = control.id});
}

HWND Session::ButtonOf(CommandId command) const {
  const std::wstring_view caption = CommandOf(command).caption;
  for (const designed::Control& button : designed::kButtons) {
    if (button.caption == caption) {
      return Control(button);
    }
  }
  throw std::logic_error("the design has no button for the command " + gui::Narrow(std::wstring(caption)));
}

std::vector<std::wstring> Session::Log() const { return gui::ListItems(List()); }

std::vector<std::string> Session::FixtureLog() const { return ReadLines(FixtureLogPath()); }

std::vector<JournalEntry> Session::Journal() const {
  std::vector<JournalEntry> entries;
  for (const std::string& line : ReadLines(JournalPath())) {
    entries.push_back(ParseJournalLine(line));
  }
  return entries;
}

void Session::WriteState(const std::string& text) const {
  if (stateFile_.empty()) {
    throw std::logic_error("write_state needs a session with the simulator");
  }
  std::ofstream out(stateFile_, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    throw std::runtime_error("cannot write " + gui::Narrow(stateFile_.wstring()));
  }
}

std::optional<DWORD> Session::Close(gui::milliseconds timeout) {
  gui::Post(main_, WM_CLOSE);
  return process_->WaitForExit(timeout);
}

std::vector<std::string> ReadLines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    lines.push_back(line);
  }
  return lines;
}

JournalEntry ParseJournalLine(const std::string& line) {
  JournalEntry entry;
  entry.line = line;
  std::istringstream in(line);
  in >> entry.event;
  std::string pid;
  in >> pid;
  if (pid.starts_with("pid=")) {
    entry.pid = static_cast<DWORD>(std::stoul(pid.substr(4)));
  }
  return entry;
}

}  // namespace gui_tests
