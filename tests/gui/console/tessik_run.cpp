#include "tessik_run.h"

#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace gui_tests {

namespace {

fs::path windows_path(const char* path)
{
    std::wstring result = gui::widen(path);
    if (!result.empty() && result.front() == L'/') {
        result = L"Z:" + result;
    }
    for (auto& c : result) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    return fs::path(result);
}

// One argument as the C runtime splits a command line.
std::wstring quoted(const std::wstring& word)
{
    std::wstring result = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : word) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        result.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        result += c;
    }
    result.append(backslashes * 2, L'\\');
    return result + L"\"";
}

std::string read_all(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

gui::UniqueHandle inheritable(const fs::path& file, DWORD access, DWORD disposition)
{
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE handle = CreateFileW(file.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        throw std::runtime_error(gui::last_error_message("cannot open " + gui::narrow(file.wstring())));
    }
    return gui::UniqueHandle(handle);
}

} // namespace

fs::path tessik_exe() { return windows_path(GUI_TESSIK_EXE); }
fs::path partial_fixture() { return windows_path(GUI_FIXTURE_PARTIAL_DLL); }

TessikFolder::TessikFolder()
{
    folder_.copy_in(tessik_exe(), folder_.app_dir());
    folder_.copy_in(simulator_library(), folder_.app_dir(), L"Tessik.dll");
}

void TessikFolder::write_state(const std::string& text) const { write_file(state_file().wstring(), text); }

void TessikFolder::write_file(const std::wstring& name, const std::string& bytes) const
{
    const fs::path path = fs::path(name).is_absolute() ? fs::path(name) : folder_.root() / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write " + gui::narrow(path.wstring()));
    }
}

void TessikFolder::replace_library(const fs::path* library) const
{
    const fs::path beside = folder_.app_dir() / L"Tessik.dll";
    fs::remove(beside);
    if (library != nullptr) {
        folder_.copy_in(*library, folder_.app_dir(), L"Tessik.dll");
    }
}

TessikResult TessikFolder::run(const std::vector<std::wstring>& words, const std::string& input) const
{
    const fs::path in_file = folder_.root() / L"stdin.txt";
    const fs::path out_file = folder_.root() / L"stdout.txt";
    const fs::path err_file = folder_.root() / L"stderr.txt";
    write_file(in_file.wstring(), input);

    std::wstring command_line = quoted(exe().wstring());
    for (const std::wstring& word : words) {
        command_line += L" " + quoted(word);
    }
    std::wstring environment = gui::environment_block({{L"TESSIK_SIM_STATE", state_file().wstring()},
        {L"TESSIK_SIM_LOG", journal_path().wstring()}});
    TessikResult result;
    {
        const gui::UniqueHandle in = inheritable(in_file, GENERIC_READ, OPEN_EXISTING);
        const gui::UniqueHandle out = inheritable(out_file, GENERIC_WRITE, CREATE_ALWAYS);
        const gui::UniqueHandle err = inheritable(err_file, GENERIC_WRITE, CREATE_ALWAYS);
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = in.get();
        startup.hStdOutput = out.get();
        startup.hStdError = err.get();
        PROCESS_INFORMATION info = {};
        const std::wstring work = folder_.work_dir().wstring();
        if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE,
                CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, environment.data(), work.c_str(), &startup, &info)) {
            throw std::runtime_error(gui::last_error_message("cannot start tessik.exe"));
        }
        CloseHandle(info.hThread);
        const gui::UniqueHandle process(info.hProcess);
        if (WaitForSingleObject(process.get(), 60000) != WAIT_OBJECT_0) {
            TerminateProcess(process.get(), 99);
            WaitForSingleObject(process.get(), 10000);
            throw std::runtime_error("tessik.exe did not end within a minute");
        }
        GetExitCodeProcess(process.get(), &result.exit_code);
    }
    result.out = read_all(out_file);
    result.err = read_all(err_file);
    return result;
}

std::string unbalanced_handles(const std::vector<std::string>& journal)
{
    // Open handles per process; a handle may be given out again once closed.
    std::map<std::pair<DWORD, long>, int> open;
    std::string problems;
    for (const std::string& line : journal) {
        const JournalEntry entry = parse_journal_line(line);
        const auto arrow = line.find(" -> ");
        if (arrow == std::string::npos) {
            if (entry.event == "DLL_PROCESS_DETACH" && line.find("openHandles=0") == std::string::npos) {
                problems += "unloaded with handles open: " + line + "\n";
            }
            continue;
        }
        const long result = std::stol(line.substr(arrow + 4));
        if (entry.event == "TSK_Open" && result >= 0) {
            if (open[{entry.pid, result}]++ != 0) {
                problems += "handle given out twice: " + line + "\n";
            }
        } else if (entry.event == "TSK_Close") {
            const auto at = line.find("handle=");
            const long handle = std::stol(line.substr(at + 7));
            if (result != 0 || open[{entry.pid, handle}]-- != 1) {
                problems += "close of a handle that is not open: " + line + "\n";
            }
        }
    }
    for (const auto& [key, count] : open) {
        if (count != 0) {
            problems += "pid " + std::to_string(key.first) + " handle " + std::to_string(key.second) + " left open\n";
        }
    }
    return problems;
}

std::string utf8(std::wstring_view text) { return gui::narrow(text); }

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find("\r\n", pos);
        if (end == std::string::npos) {
            lines.push_back(text.substr(pos) + "<no CR LF at the end>");
            break;
        }
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

} // namespace gui_tests
