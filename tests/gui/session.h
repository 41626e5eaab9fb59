#pragma once

// The program under test, as every GUI test program sees it: a run folder, the
// started tool, its main window and controls.

#include "driver/gui_driver.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gui_tests {

namespace fs = std::filesystem;

// Build outputs, passed in by CMake as host paths.
fs::path sample_exe();
// otherbitness: built for the other bitness; missingimport: imports a DLL that is not there.
enum class Fixture { full, partial, none, fill513, positive, hugecount, otherbitness, missingimport };
fs::path fixture(Fixture which);
const char* fixture_name(Fixture which);
// The simulated Tessik.dll (simulator/README.md).
fs::path simulator_library();

inline const std::wstring main_class = L"TForm1";
inline const std::wstring main_caption = L"Init TESSIK";
inline constexpr int list_id = 101;
inline constexpr int write_id = 102;
inline constexpr int read_id = 103;
inline const std::wstring not_found_line = L"Can not find Tessik.dll";
// What the prompts propose.
inline const std::wstring default_uid = L"-1163005939";
inline const std::wstring sample_text = L"Hello! Please write to support@example.com for technical help.";

struct SessionOptions {
    // Started where it is (an unpacked release) instead of a copy of sample_exe().
    std::optional<fs::path> program_in_place = std::nullopt;
    std::optional<fs::path> library_beside_exe = std::nullopt;   // copied in as Tessik.dll
    std::optional<fs::path> library_in_work_dir = std::nullopt;  // copied in as Tessik.dll
    std::vector<std::pair<std::wstring, std::wstring>> environment = {};
    // The simulated library beside the exe, with its state file and journal in the run folder.
    bool simulator = false;
    // Another state file than <root>\state.txt, e.g. the one an earlier session saved.
    std::optional<fs::path> simulator_state = std::nullopt;
};

// One journal line of the simulator: "<event> pid=<p> [k=v ...] [-> <result> [k=v ...]]".
struct JournalEntry {
    std::string line;   // as written
    std::string event;  // TSK_Open, DLL_PROCESS_ATTACH, note, ...
    DWORD pid = 0;
};
JournalEntry parse_journal_line(const std::string& line);

class Session {
public:
    explicit Session(const SessionOptions& options = {});

    [[nodiscard]] const gui::RunFolder& folder() const noexcept { return folder_; }
    [[nodiscard]] const gui::Process& process() const noexcept { return *process_; }
    [[nodiscard]] DWORD pid() const noexcept { return process_->id(); }
    [[nodiscard]] HWND main() const noexcept { return main_; }
    [[nodiscard]] HWND list() const;
    [[nodiscard]] HWND write_button() const;
    [[nodiscard]] HWND read_button() const;

    [[nodiscard]] std::vector<std::wstring> log() const;
    // Lines the fixture library wrote (TESSIK_FIXTURE_LOG).
    [[nodiscard]] std::vector<std::string> fixture_log() const;
    [[nodiscard]] fs::path fixture_log_path() const { return folder_.root() / L"fixture.log"; }

    // The simulator's files (SessionOptions::simulator).
    [[nodiscard]] const fs::path& state_file() const noexcept { return state_file_; }
    [[nodiscard]] fs::path journal_path() const { return folder_.root() / L"journal.log"; }
    [[nodiscard]] std::vector<JournalEntry> journal() const;
    // Replaces the state file; the simulator reads it again on its next call.
    void write_state(const std::string& text) const;

    // Posts WM_CLOSE and waits; the exit code, or nullopt if the process still runs.
    std::optional<DWORD> close(gui::milliseconds timeout = gui::default_timeout);

private:
    gui::RunFolder folder_;  // declared first: removed only after the process is gone
    std::optional<gui::Process> process_;
    HWND main_ = nullptr;
    fs::path state_file_;
};

std::vector<std::string> read_lines(const fs::path& file);

} // namespace gui_tests
