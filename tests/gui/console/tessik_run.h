#pragma once

// tessik.exe started in a run folder of its own with the simulated library beside
// it. Its output goes to files, read once it has ended: Wine's helper processes
// may inherit a pipe and keep it open long after the program is gone.

#include "session.h"

#include <string>
#include <vector>

namespace gui_tests {

struct TessikResult {
    DWORD exit_code = 0;
    std::string out;  // bytes as written: UTF-8 with CR LF
    std::string err;
};

class TessikFolder {
public:
    TessikFolder();

    [[nodiscard]] const gui::RunFolder& folder() const noexcept { return folder_; }
    [[nodiscard]] fs::path state_file() const { return folder_.root() / L"state.txt"; }
    [[nodiscard]] fs::path journal_path() const { return folder_.root() / L"journal.log"; }
    [[nodiscard]] fs::path exe() const { return folder_.app_dir() / L"tessik.exe"; }

    void write_state(const std::string& text) const;
    void write_file(const std::wstring& name, const std::string& bytes) const;
    // Puts another library (or none) beside the exe.
    void replace_library(const fs::path* library) const;

    // Runs tessik.exe with these words; input is its standard input.
    TessikResult run(const std::vector<std::wstring>& words, const std::string& input = {}) const;

private:
    gui::RunFolder folder_;
};

fs::path tessik_exe();
fs::path partial_fixture();

// "" when every successful TSK_Open in the journal is followed by exactly one
// TSK_Close of that handle in the same process, and every process unloaded the
// library with no handle open; otherwise what is wrong.
std::string unbalanced_handles(const std::vector<std::string>& journal);

std::string utf8(std::wstring_view text);
std::vector<std::string> lines_of(const std::string& text);  // split at CR LF

} // namespace gui_tests
