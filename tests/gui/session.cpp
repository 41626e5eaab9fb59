#include "session.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace gui_tests {

namespace {

// CMake hands over Linux paths; Wine maps the Linux root to drive Z:.
fs::path host_path(const char* path)
{
    std::wstring result = gui::widen(path);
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

fs::path required(const char* path, const char* what)
{
    fs::path result = host_path(path);
    if (result.empty()) {
        throw std::runtime_error(std::string(what) + " was not built: its CMake target is missing");
    }
    return result;
}

} // namespace

fs::path sample_exe()
{
    // To point the same tests at another build of the tool (a Windows path).
    if (const wchar_t* other = _wgetenv(L"TESSIK_GUI_SAMPLE"); other != nullptr && *other != L'\0') {
        return fs::path(other);
    }
    return required(GUI_SAMPLE_EXE, "sample.exe");
}

fs::path fixture(Fixture which)
{
    switch (which) {
    case Fixture::full: return required(GUI_FIXTURE_FULL, "fixture full");
    case Fixture::partial: return required(GUI_FIXTURE_PARTIAL, "fixture partial");
    case Fixture::none: return required(GUI_FIXTURE_NONE, "fixture none");
    case Fixture::fill513: return required(GUI_FIXTURE_FILL513, "fixture fill513");
    case Fixture::positive: return required(GUI_FIXTURE_POSITIVE, "fixture positive");
    case Fixture::hugecount: return required(GUI_FIXTURE_HUGECOUNT, "fixture hugecount");
    case Fixture::otherbitness: return required(GUI_FIXTURE_OTHERBITNESS, "fixture otherbitness");
    case Fixture::missingimport: return required(GUI_FIXTURE_MISSINGIMPORT, "fixture missingimport");
    }
    throw std::logic_error("unknown fixture");
}

const char* fixture_name(Fixture which)
{
    switch (which) {
    case Fixture::full: return "full";
    case Fixture::partial: return "partial";
    case Fixture::none: return "none";
    case Fixture::fill513: return "fill513";
    case Fixture::positive: return "positive";
    case Fixture::hugecount: return "hugecount";
    case Fixture::otherbitness: return "otherbitness";
    case Fixture::missingimport: return "missingimport";
    }
    return "?";
}

fs::path simulator_library()
{
    return required(GUI_SIMULATOR_DLL, "the simulated Tessik.dll");
}

Session::Session(const SessionOptions& options)
{
    const fs::path exe = options.program_in_place ? *options.program_in_place
                                                  : folder_.copy_in(sample_exe(), folder_.app_dir());
    if (options.library_beside_exe) {
        folder_.copy_in(*options.library_beside_exe, exe.parent_path(), L"Tessik.dll");
    }
    if (options.library_in_work_dir) {
        folder_.copy_in(*options.library_in_work_dir, folder_.work_dir(), L"Tessik.dll");
    }
    gui::LaunchOptions launch;
    launch.program = exe;
    launch.working_dir = folder_.work_dir();
    launch.environment = options.environment;
    launch.environment.emplace_back(L"TESSIK_FIXTURE_LOG", fixture_log_path().wstring());
    if (options.simulator) {
        folder_.copy_in(simulator_library(), exe.parent_path(), L"Tessik.dll");
        state_file_ = options.simulator_state.value_or(folder_.root() / L"state.txt");
        launch.environment.emplace_back(L"TESSIK_SIM_STATE", state_file_.wstring());
        launch.environment.emplace_back(L"TESSIK_SIM_LOG", journal_path().wstring());
    }
    process_.emplace(gui::Process::start(launch));
    main_ = gui::wait_for_top_level(pid(), {.class_name = main_class});
    // Whatever the start-up posted to itself is handled before a test looks.
    gui::sync(main_);
}

HWND Session::list() const
{
    return gui::child(main_, {.class_name = L"ListBox", .id = list_id});
}

HWND Session::write_button() const
{
    return gui::child(main_, {.class_name = L"Button", .id = write_id});
}

HWND Session::read_button() const
{
    return gui::child(main_, {.class_name = L"Button", .id = read_id});
}

std::vector<std::wstring> Session::log() const
{
    return gui::list_items(list());
}

std::vector<std::string> Session::fixture_log() const
{
    return read_lines(fixture_log_path());
}

std::vector<JournalEntry> Session::journal() const
{
    std::vector<JournalEntry> entries;
    for (const std::string& line : read_lines(journal_path())) {
        entries.push_back(parse_journal_line(line));
    }
    return entries;
}

void Session::write_state(const std::string& text) const
{
    if (state_file_.empty()) {
        throw std::logic_error("write_state needs a session with the simulator");
    }
    std::ofstream out(state_file_, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write " + gui::narrow(state_file_.wstring()));
    }
}

std::optional<DWORD> Session::close(gui::milliseconds timeout)
{
    gui::post(main_, WM_CLOSE);
    return process_->wait_for_exit(timeout);
}

std::vector<std::string> read_lines(const fs::path& file)
{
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

JournalEntry parse_journal_line(const std::string& line)
{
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

} // namespace gui_tests
