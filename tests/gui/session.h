// The program under test, as every GUI test program sees it: a run folder, the
// started tool, its main window and controls.
#pragma once

#include "driver/gui_driver.h"
#include "tests/designed_window.h"

#include "app/commands.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gui_tests {

namespace fs = std::filesystem;

// Build outputs, passed in by CMake as host paths.
fs::path SampleExe();
// otherbitness: built for the other bitness; missingimport: imports a DLL that is not there.
enum class Fixture { Full, Partial, None, Fill513, Positive, HugeCount, OtherBitness, MissingImport };
fs::path FixturePath(Fixture which);
const char* FixtureName(Fixture which);
// The simulated Tessik.dll (simulator/README.md).
fs::path SimulatorLibrary();

inline const std::wstring kNotFoundLine = L"Can not find Tessik.dll";
// What the prompts propose.
inline const std::wstring kDefaultUid = L"-1163005939";
inline const std::wstring kSampleText = L"Hello! Please write to support@example.com for technical help.";

struct SessionOptions {
  // Started where it is (an unpacked release) instead of a copy of SampleExe().
  std::optional<fs::path> programInPlace = std::nullopt;
  std::optional<fs::path> libraryBesideExe = std::nullopt;  // copied in as Tessik.dll
  std::optional<fs::path> libraryInWorkDir = std::nullopt;  // copied in as Tessik.dll
  std::vector<std::pair<std::wstring, std::wstring>> environment = {};
  // The simulated library beside the exe, with its state file and journal in the run folder.
  bool simulator = false;
  // Another state file than <root>\state.txt, e.g. the one an earlier session saved.
  std::optional<fs::path> simulatorState = std::nullopt;
};

// One journal line of the simulator: "<event> pid=<p> [k=v ...] [-> <result> [k=v ...]]".
struct JournalEntry {
  std::string line;   // as written
  std::string event;  // TSK_Open, DLL_PROCESS_ATTACH, note, ...
  DWORD pid = 0;
};
JournalEntry ParseJournalLine(const std::string& line);

class Session {
 public:
  explicit Session(const SessionOptions& options = {});

  [[nodiscard]] const gui::RunFolder& Folder() const noexcept { return folder_; }
  [[nodiscard]] const gui::Process& Process() const noexcept { return *process_; }
  [[nodiscard]] DWORD Pid() const noexcept { return process_->Id(); }
  [[nodiscard]] HWND Main() const noexcept { return main_; }
  // A control of the main window, found by its designed class and id.
  [[nodiscard]] HWND Control(const designed::Control& control) const;
  [[nodiscard]] HWND List() const { return Control(designed::kList); }
  [[nodiscard]] HWND WriteButton() const { return Control(designed::kWrite); }
  [[nodiscard]] HWND ReadButton() const { return Control(designed::kRead); }
  // The designed button captioned as the command's row of the list; throws when the
  // design has none.
  [[nodiscard]] HWND ButtonOf(CommandId command) const;

  [[nodiscard]] std::vector<std::wstring> Log() const;
  // Lines the fixture library wrote (TESSIK_FIXTURE_LOG).
  [[nodiscard]] std::vector<std::string> FixtureLog() const;
  [[nodiscard]] fs::path FixtureLogPath() const { return folder_.Root() / L"fixture.log"; }

  // The simulator's files (SessionOptions::simulator).
  [[nodiscard]] const fs::path& StateFile() const noexcept { return stateFile_; }
  [[nodiscard]] fs::path JournalPath() const { return folder_.Root() / L"journal.log"; }
  [[nodiscard]] std::vector<JournalEntry> Journal() const;
  // Replaces the state file; the simulator reads it again on its next call.
  void WriteState(const std::string& text) const;

  // Posts WM_CLOSE and waits; the exit code, or nullopt if the process still runs.
  std::optional<DWORD> Close(gui::milliseconds timeout = gui::kDefaultTimeout);

 private:
  gui::RunFolder folder_;  // declared first: removed only after the process is gone
  std::optional<gui::Process> process_;
  HWND main_ = nullptr;
  fs::path stateFile_;
};

std::vector<std::string> ReadLines(const fs::path& file);

}  // namespace gui_tests
