#pragma once

// The started tool for the suites in soak/, dpi/, keyboard/ and package/: a run folder,
// the process, its main window and controls. Kept apart from gui_tests' session so the
// suites build on their own.

#include "driver/gui_driver.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gui_suites {

namespace fs = std::filesystem;
using Lines = std::vector<std::wstring>;

// Build outputs, as Windows paths.
fs::path sample_exe();
fs::path simulator_dll();

inline constexpr int list_id = 1;
inline constexpr int write_id = 2;
inline constexpr int read_id = 3;
inline const std::wstring default_uid = L"-1163005939";
inline const std::wstring sample_text = L"Hello! Please write to support@example.com for technical help.";
inline const std::wstring found_line = L"Find: 1 tessik;";
inline const std::wstring write_ok_line = L"Write OK";
inline const std::wstring read_label = L"Data read from the dongle: ";
inline const std::wstring not_found_line = L"Can not find Tessik.dll";

struct ToolOptions {
    fs::path program = sample_exe();
    bool copy_program = true;  // false: start it where it is
    bool simulator = true;     // the simulated library beside the copy, its state in the run folder
    std::vector<std::pair<std::wstring, std::wstring>> environment = {};
};

class Tool {
public:
    explicit Tool(const ToolOptions& options = {});

    [[nodiscard]] const gui::RunFolder& folder() const noexcept { return folder_; }
    [[nodiscard]] DWORD pid() const noexcept { return process_->id(); }
    [[nodiscard]] HANDLE process() const noexcept { return process_->handle(); }
    [[nodiscard]] HWND main() const noexcept { return main_; }
    [[nodiscard]] HWND list() const;
    [[nodiscard]] HWND write_button() const;
    [[nodiscard]] HWND read_button() const;
    [[nodiscard]] Lines log() const;
    [[nodiscard]] fs::path journal() const { return folder_.root() / L"journal.txt"; }

    // Posts WM_CLOSE and waits; the exit code, or nullopt if the process still runs.
    std::optional<DWORD> close(gui::milliseconds timeout = gui::default_timeout);

private:
    gui::RunFolder folder_;  // declared first: removed only after the process is gone
    std::optional<gui::Process> process_;
    HWND main_ = nullptr;
};

// Waits for the next prompt, answers it and waits until it is gone; returns its proposal.
std::wstring answer_prompt(const Tool& tool, const std::wstring& value,
    gui::milliseconds timeout = gui::default_timeout);
// A whole Write or Read with the default uid; waits for its log lines and returns the log.
Lines write_block(const Tool& tool, int block, const std::wstring& text);
Lines read_block(const Tool& tool, int block);

// For long logs: one line, and waiting on the count alone (reading every line each poll
// would make a long run quadratic).
std::wstring log_line(HWND list, int index);
void wait_for_log_count(HWND list, int count, gui::milliseconds timeout = gui::default_timeout);

std::vector<std::string> read_lines(const fs::path& file);

} // namespace gui_suites
