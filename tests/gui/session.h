#pragma once

// The program under test, as the GUI tests see it: a run folder, the started
// tool, its main window and controls.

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
enum class Fixture { full, partial, none };
fs::path fixture(Fixture which);
const char* fixture_name(Fixture which);

inline const std::wstring main_class = L"TForm1";
inline const std::wstring main_caption = L"Init TESSIK";
inline constexpr int list_id = 1;
inline constexpr int write_id = 2;
inline constexpr int read_id = 3;
inline const std::wstring not_found_line = L"Can not find Tessik.dll";

struct SessionOptions {
    std::optional<fs::path> library_beside_exe = std::nullopt;   // copied in as Tessik.dll
    std::optional<fs::path> library_in_work_dir = std::nullopt;  // copied in as Tessik.dll
    std::vector<std::pair<std::wstring, std::wstring>> environment = {};
};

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

    // Posts WM_CLOSE and waits; the exit code, or nullopt if the process still runs.
    std::optional<DWORD> close(gui::milliseconds timeout = gui::default_timeout);

private:
    gui::RunFolder folder_;  // declared first: removed only after the process is gone
    std::optional<gui::Process> process_;
    HWND main_ = nullptr;
};

std::vector<std::string> read_lines(const fs::path& file);

} // namespace gui_tests
