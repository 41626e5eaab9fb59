// Long use: hundreds of Write and Read commands through the real window and prompts
// against the simulated library. The tool must answer every step in time, keep every
// log line in order and not grow with each command or prompt.

#include "command_steps.h"

#include <gtest/gtest.h>

#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace gui_tests {
namespace {

using std::chrono::duration_cast;

constexpr int cycles = 500;
// Far above a normal step (tens of ms) and far below a hang.
constexpr gui::milliseconds step_timeout{5000};

// One log line: reading every line on each poll would make a long run quadratic.
std::wstring log_line(HWND list, int index)
{
    const auto at = static_cast<WPARAM>(index);
    const LRESULT length = gui::send(list, LB_GETTEXTLEN, at);
    if (length < 0) {
        throw std::runtime_error("no log line " + std::to_string(index));
    }
    std::wstring line(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT copied = gui::send(list, LB_GETTEXT, at, reinterpret_cast<LPARAM>(line.data()));
    line.resize(copied < 0 ? 0 : static_cast<size_t>(copied));
    return line;
}

// Handles of a process from the system's handle table (NtQuerySystemInformation class 16),
// because Wine answers GetProcessHandleCount for another process with 0.
DWORD handles_in_system_table(DWORD process_id)
{
    struct Entry {
        ULONG process_id;
        BYTE type;
        BYTE flags;
        USHORT value;
        PVOID object;
        ULONG access;
    };
    using Query = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
    const auto query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (query == nullptr) {
        throw std::runtime_error("no NtQuerySystemInformation");
    }
    constexpr LONG length_mismatch = static_cast<LONG>(0xC0000004);
    std::vector<ULONG_PTR> buffer(1 << 16);
    for (;;) {
        ULONG needed = 0;
        const auto bytes = static_cast<ULONG>(buffer.size() * sizeof(ULONG_PTR));
        const LONG status = query(16, buffer.data(), bytes, &needed);
        if (status == length_mismatch) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (status != 0) {
            throw std::runtime_error("NtQuerySystemInformation(handles) failed: " + std::to_string(status));
        }
        break;
    }
    const auto count = static_cast<ULONG>(buffer[0]);
    const auto* entries = reinterpret_cast<const Entry*>(buffer.data() + 1);
    return static_cast<DWORD>(
        std::count_if(entries, entries + count, [&](const Entry& e) { return e.process_id == process_id; }));
}

BOOL CALLBACK count_window(HWND, LPARAM count)
{
    ++*reinterpret_cast<size_t*>(count);
    return TRUE;
}

// Every window of the process, children included.
size_t windows_of(DWORD process_id)
{
    size_t count = 0;
    for (HWND window : gui::top_level_windows(process_id)) {
        ++count;
        EnumChildWindows(window, count_window, reinterpret_cast<LPARAM>(&count));
    }
    return count;
}

// What the tool holds. GetGuiResources answers 0 where it is not implemented (Wine);
// PagefileUsage is the private commit (PrivateUsage, which Wine leaves 0).
struct Usage {
    DWORD gdi_objects = 0;
    DWORD user_objects = 0;
    DWORD handles = 0;
    SIZE_T private_bytes = 0;
    SIZE_T working_set = 0;
    size_t windows = 0;
};

std::ostream& operator<<(std::ostream& out, const Usage& u)
{
    return out << "GDI " << u.gdi_objects << ", USER " << u.user_objects << ", handles " << u.handles
               << ", private " << u.private_bytes / 1024 << " KiB, working set " << u.working_set / 1024
               << " KiB, windows " << u.windows;
}

Usage measure(const Session& session)
{
    const HANDLE process = session.process().handle();
    Usage usage;
    usage.gdi_objects = GetGuiResources(process, GR_GDIOBJECTS);
    usage.user_objects = GetGuiResources(process, GR_USEROBJECTS);
    if (!GetProcessHandleCount(process, &usage.handles) || usage.handles == 0) {
        usage.handles = handles_in_system_table(session.pid());
    }
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(process, &counters, sizeof counters)) {
        throw std::runtime_error(gui::last_error_message("GetProcessMemoryInfo"));
    }
    usage.private_bytes = counters.PagefileUsage;
    usage.working_set = counters.WorkingSetSize;
    usage.windows = windows_of(session.pid());
    return usage;
}

// Drives the window and times every step: each must end within step_timeout. Polls every
// millisecond, not every 10 like the driver: 3,500 steps would otherwise cost a minute more.
class Driver {
public:
    explicit Driver(const Session& session)
        : session_(session), list_(session.list()), write_(session.write_button()), read_(session.read_button())
    {
    }

    void write(int block, const std::wstring& text)
    {
        start_command(write_);
        answer(default_uid, default_uid);
        answer(L"0", std::to_wstring(block));
        answer(sample_text, text);
        expect_lines({default_uid, write_ok_line});
    }

    void read(int block, const std::wstring& text)
    {
        start_command(read_);
        answer(default_uid, default_uid);
        answer(L"0", std::to_wstring(block));
        expect_lines({read_label + text});
    }

    [[nodiscard]] const Lines& expected() const noexcept { return expected_; }
    [[nodiscard]] gui::milliseconds slowest_step() const noexcept { return slowest_; }

private:
    template <class Probe>
    auto wait(Probe probe, const char* what)
    {
        const auto start = gui::Clock::now();
        const auto deadline = start + step_timeout;
        auto result = probe();
        while (!result) {
            if (gui::Clock::now() >= deadline) {
                throw gui::Timeout(std::string("no answer within the step timeout: ") + what + "; log has "
                    + std::to_string(gui::list_count(list_)) + " lines");
            }
            Sleep(1);
            result = probe();
        }
        slowest_ = std::max(slowest_, duration_cast<gui::milliseconds>(gui::Clock::now() - start));
        return result;
    }

    void start_command(HWND button)
    {
        gui::click(button);
        expect_lines({found_line});
    }

    // Waits for the lines, then compares them, so a wrong line is reported with its cycle.
    void expect_lines(std::initializer_list<std::wstring> lines)
    {
        expected_.insert(expected_.end(), lines);
        const int count = static_cast<int>(expected_.size());
        wait([&] { return gui::list_count(list_) >= count; }, "the log lines of a step");
        for (int i = checked_; i < count; ++i) {
            const std::wstring line = log_line(list_, i);
            if (line != expected_[static_cast<size_t>(i)]) {
                throw std::runtime_error("log line " + std::to_string(i) + " is \"" + gui::narrow(line)
                    + "\" instead of \"" + gui::narrow(expected_[static_cast<size_t>(i)]) + "\"");
            }
        }
        checked_ = count;
    }

    // The proposal is checked too: a prompt that kept an old text would show here.
    void answer(const std::wstring& proposal, const std::wstring& value)
    {
        const gui::Prompt prompt = *wait([&] { return gui::find_prompt(session_.pid()); }, "a prompt");
        const std::wstring shown = gui::text(prompt.edit());
        if (shown != proposal) {
            throw std::runtime_error(
                "prompt proposes \"" + gui::narrow(shown) + "\" instead of \"" + gui::narrow(proposal) + "\"");
        }
        prompt.answer(value);
        wait([&] { return !IsWindow(prompt.dialog()) || !IsWindowVisible(prompt.dialog()); }, "the prompt to close");
    }

    const Session& session_;
    HWND list_;
    HWND write_;
    HWND read_;
    Lines expected_;
    int checked_ = 0;
    gui::milliseconds slowest_{0};
};

TEST(Soak, FiveHundredWriteReadCyclesKeepTheLogAndDoNotGrow)
{
    Session session({.simulator = true});
    ASSERT_EQ(session.log(), Lines{}) << "the simulated library did not load";

    Driver driver(session);
    // Each cycle writes a text of its own and reads it back from the same block.
    const auto cycle = [&](int i) {
        const std::wstring text = L"soak " + std::to_wstring(i);
        driver.write(i % 5, text);
        driver.read(i % 5, text);
    };
    const auto start = gui::Clock::now();
    ASSERT_NO_THROW(cycle(0));
    const Usage first = measure(session);
    for (int i = 1; i < cycles; ++i) {
        ASSERT_NO_THROW(cycle(i)) << "cycle " << i;
    }
    const auto elapsed = duration_cast<gui::milliseconds>(gui::Clock::now() - start);
    gui::sync(session.main());
    const Usage last = measure(session);

    std::cout << "[          ] " << cycles << " cycles in " << elapsed.count() << " ms, slowest step "
              << driver.slowest_step().count() << " ms\n"
              << "[          ] after cycle 1: " << first << "\n"
              << "[          ] after cycle " << cycles << ": " << last << "\n";
    RecordProperty("elapsed_ms", static_cast<int>(elapsed.count()));

    // Read again as a whole: a line changed or added after its step would show here.
    const Lines log = session.log();
    EXPECT_EQ(log.size(), static_cast<size_t>(cycles) * 5);
    EXPECT_GE(log.size(), 1000u);
    EXPECT_TRUE(log == driver.expected()) << "the log differs from the lines seen during the run";

    // A leak per command or per prompt would add about 1,000 or 2,500 over the run.
    constexpr DWORD object_slack = 10;
    if (first.gdi_objects != 0) {
        EXPECT_LE(last.gdi_objects, first.gdi_objects + object_slack);
        EXPECT_LE(last.user_objects, first.user_objects + object_slack);
    }
    EXPECT_GT(first.handles, 0u);
    EXPECT_LE(last.handles, first.handles + object_slack);
    EXPECT_EQ(last.windows, first.windows) << "a prompt or control was left behind";
    // The log's 2,500 lines take about 250 KiB; a kilobyte per prompt would add 2.5 MiB.
    constexpr SIZE_T memory_slack = 2 * 1024 * 1024;
    EXPECT_GT(first.private_bytes, 0u);
    EXPECT_LE(last.private_bytes, first.private_bytes + memory_slack);
    EXPECT_LE(last.working_set, first.working_set + memory_slack);

    const auto exit_code = session.close();
    ASSERT_TRUE(exit_code.has_value());
    EXPECT_EQ(*exit_code, 0u);
    // Each of the 1,000 opens was closed before the library was unloaded.
    const std::vector<std::string> journal = read_lines(session.journal_path());
    ASSERT_FALSE(journal.empty());
    EXPECT_NE(journal.back().find("DLL_PROCESS_DETACH"), std::string::npos) << journal.back();
    EXPECT_NE(journal.back().find("cause=FreeLibrary openHandles=0"), std::string::npos) << journal.back();
}

} // namespace
} // namespace gui_tests
