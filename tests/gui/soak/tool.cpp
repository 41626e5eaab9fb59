/*
 * Starts the tool in a prepared folder and drives it through its real window. The constructor lays
 * out the files, launches the process and finds the main window, whose handle the list, button and
 * close calls then share. A block command clicks a button, answers the prompts in their order and
 * waits for the log to grow.
 */
#include "tool.h"

#include <fstream>
#include <stdexcept>

namespace gui_suites {

fs::path sample_exe()
{
    return fs::path(GUI_SUITE_SAMPLE_EXE);
}

fs::path simulator_dll()
{
    return fs::path(GUI_SUITE_SIMULATOR_DLL);
}

Tool::Tool(const ToolOptions& options)
{
    gui::LaunchOptions launch;
    launch.program = options.copy_program ? folder_.copy_in(options.program, folder_.app_dir()) : options.program;
    launch.working_dir = folder_.work_dir();
    launch.environment = options.environment;
    if (options.simulator) {
        // Goes beside the program actually launched, copied or not, and has to be there before the
        // process starts.
        folder_.copy_in(simulator_dll(), launch.program.parent_path(), L"Tessik.dll");
        launch.environment.emplace_back(L"TESSIK_SIM_STATE", (folder_.root() / L"state.txt").wstring());
        launch.environment.emplace_back(L"TESSIK_SIM_LOG", journal().wstring());
    }
    process_.emplace(gui::Process::start(launch));
    main_ = gui::wait_for_top_level(pid(), {.class_name = L"TForm1"});
    // Whatever the start-up posted to itself is handled before a test looks.
    gui::sync(main_);
}

HWND Tool::list() const
{
    return gui::child(main_, {.class_name = L"ListBox", .id = list_id});
}

HWND Tool::write_button() const
{
    return gui::child(main_, {.class_name = L"Button", .id = write_id});
}

HWND Tool::read_button() const
{
    return gui::child(main_, {.class_name = L"Button", .id = read_id});
}

Lines Tool::log() const
{
    return gui::list_items(list());
}

std::optional<DWORD> Tool::close(gui::milliseconds timeout)
{
    gui::post(main_, WM_CLOSE);
    return process_->wait_for_exit(timeout);
}

std::wstring answer_prompt(const Tool& tool, const std::wstring& value, gui::milliseconds timeout)
{
    const gui::Prompt prompt = gui::wait_for_prompt(tool.pid(), timeout);
    // Read before answering, since the edit goes away with the prompt.
    std::wstring proposal = gui::text(prompt.edit());
    prompt.answer(value);
    if (!prompt.wait_closed(timeout)) {
        throw gui::Timeout("prompt still open after OK");
    }
    return proposal;
}

Lines write_block(const Tool& tool, int block, const std::wstring& text)
{
    // Counted before the click, so lines of earlier commands don't satisfy the wait.
    const int before = gui::list_count(tool.list());
    gui::click(tool.write_button());
    answer_prompt(tool, default_uid);
    answer_prompt(tool, std::to_wstring(block));
    answer_prompt(tool, text);
    // A write logs three lines: the find result, the UID and the outcome. With 4 lines before, it
    // waits for 7.
    return gui::wait_for_list_count(tool.list(), before + 3);
}

Lines read_block(const Tool& tool, int block)
{
    const int before = gui::list_count(tool.list());
    gui::click(tool.read_button());
    answer_prompt(tool, default_uid);
    answer_prompt(tool, std::to_wstring(block));
    // One line fewer than a write, as a read doesn't log the UID: only the find result and the
    // data or error.
    return gui::wait_for_list_count(tool.list(), before + 2);
}

std::wstring log_line(HWND list, int index)
{
    const auto at = static_cast<WPARAM>(index);
    const LRESULT length = gui::send(list, LB_GETTEXTLEN, at);
    if (length < 0) {
        throw std::runtime_error("no log line " + std::to_string(index));
    }
    // LB_GETTEXTLEN leaves out the terminating null that LB_GETTEXT also stores, so "abc" needs 4
    // characters; the resize below trims back to 3.
    std::wstring line(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT copied = gui::send(list, LB_GETTEXT, at, reinterpret_cast<LPARAM>(line.data()));
    line.resize(copied < 0 ? 0 : static_cast<size_t>(copied));
    return line;
}

void wait_for_log_count(HWND list, int count, gui::milliseconds timeout)
{
    // The count is the list's total, not an increase, and extra lines also end the wait.
    if (!gui::poll([&] { return gui::list_count(list) >= count; }, timeout)) {
        throw gui::Timeout("timed out after " + std::to_string(timeout.count()) + " ms waiting for "
            + std::to_string(count) + " log lines; have " + std::to_string(gui::list_count(list)));
    }
}

std::vector<std::string> read_lines(const fs::path& file)
{
    std::vector<std::string> lines;
    // A file that can't be opened yields no lines rather than an error.
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

} // namespace gui_suites
