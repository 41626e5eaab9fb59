// Write and Read through the real window against the simulated Tessik.dll: what
// the log shows, and in the simulator's journal what the tool called, with which
// arguments and in which order.

#include "command_steps.h"
#include "session.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

namespace gui_tests {
namespace {

using Calls = std::vector<std::string>;

const std::wstring found_one = L"Find: 1 tessik;";
const std::string header = "tessik-sim-state 1\n";
const std::string default_dongle = "dongle uid=-1163005939 hid=12648430\n";
const std::string open_default = "TSK_Open mode=1 uid=-1163005939 hardwareId=ptr -> #1 hardwareId=12648430";

// The library calls of the session's journal from call number `from` on, without the
// pid (checked to be the tool's) and with handles named #1, #2, ... by first
// appearance, so a table row need not know the simulator's handle counter.
Calls calls(const Session& session, size_t from = 0)
{
    static const std::regex pid(" pid=[0-9]+");
    static const std::regex handle("(handle=|TSK_Open .*-> )([0-9]+)");
    Calls result;
    std::map<std::string, std::string> names;
    size_t index = 0;
    for (const JournalEntry& entry : session.journal()) {
        if (entry.event.rfind("TSK_", 0) != 0 || index++ < from) {
            continue;
        }
        EXPECT_EQ(entry.pid, session.pid()) << entry.line;
        std::string line = std::regex_replace(entry.line, pid, "");
        std::smatch match;
        if (std::regex_search(line, match, handle)) {
            // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "literal" + string.
            std::string name("#");
            name.append(std::to_string(names.size() + 1));
            const auto it = names.try_emplace(match[2].str(), name).first;
            line = match.prefix().str() + match[1].str() + it->second + match.suffix().str();
        }
        result.push_back(line);
    }
    return result;
}

size_t call_count(const Session& session)
{
    return calls(session).size();
}

// Waits until `count` calls past `from` are journaled, then once the window has
// settled returns them: a late extra call shows as well.
Calls settled_calls(const Session& session, size_t from, size_t count)
{
    gui::poll([&] { return call_count(session) >= from + count; });
    Sleep(50);
    gui::sync(session.main());
    return calls(session, from);
}

std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string result;
    for (const unsigned char c : bytes) {
        result += digits[c >> 4];
        result += digits[c & 15];
    }
    return result;
}

Lines tail(const Lines& lines, size_t from)
{
    return Lines(lines.begin() + static_cast<std::ptrdiff_t>(std::min(from, lines.size())), lines.end());
}

void expect_idle(const Session& session)
{
    EXPECT_FALSE(gui::find_prompt(session.pid())) << "a prompt is still open";
    EXPECT_FALSE(gui::find_message_box(session.pid())) << "a message box is still open";
    EXPECT_TRUE(IsWindowEnabled(session.main()));
}

void expect_clean_exit(Session& session)
{
    const auto exit_code = session.close();
    ASSERT_TRUE(exit_code.has_value()) << "still running after WM_CLOSE";
    EXPECT_EQ(*exit_code, 0u);
    const auto journal = session.journal();
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.back().event, "DLL_PROCESS_DETACH") << journal.back().line;
    EXPECT_NE(journal.back().line.find("cause=FreeLibrary openHandles=0"), std::string::npos)
        << journal.back().line;
}

// One command run in a session that goes on: what it adds to the log and the journal.
struct CommandRun {
    const char* name;
    Command command;
    std::vector<Answer> answers;
    Lines log;
    Calls calls;
};

void expect_run(const Session& session, const CommandRun& run)
{
    SCOPED_TRACE(run.name);
    const size_t lines_before = session.log().size();
    const size_t calls_before = call_count(session);
    run_command(session, run.command, run.answers);
    if (testing::Test::HasFatalFailure()) {
        return;
    }
    // No throw on a miss: the comparisons below show what there is.
    gui::poll([&] {
        return call_count(session) >= calls_before + run.calls.size()
            && session.log().size() >= lines_before + run.log.size();
    });
    // Back in the message loop, and a moment for a late extra line or call.
    Sleep(50);
    gui::sync(session.main());
    EXPECT_EQ(calls(session, calls_before), run.calls);
    EXPECT_EQ(tail(session.log(), lines_before), run.log);
    expect_idle(session);
}

TEST(Simulator, WriteAsksInOrderLogsAndCallsFindOpenWriteClose)
{
    Session session({.simulator = true});
    // A second dongle, so the UID typed is not the one proposed.
    session.write_state(header + default_dongle + "dongle uid=5 hid=77\n");

    // What is logged and called by the time each prompt is up.
    const std::vector<Lines> log_at_prompt = {
        {L"Find: 2 tessik;"},
        {L"Find: 2 tessik;", L"5"},
        {L"Find: 2 tessik;", L"5"},
    };
    const std::vector<Calls> calls_at_prompt = {
        {"TSK_Find -> 2"},
        {"TSK_Find -> 2", "TSK_Open mode=1 uid=5 hardwareId=ptr -> #1 hardwareId=77"},
        {"TSK_Find -> 2", "TSK_Open mode=1 uid=5 hardwareId=ptr -> #1 hardwareId=77"},
    };
    run_command(session, Command::write, {L"5", L"3", L"Init TESSIK"}, [&](size_t prompt) {
        EXPECT_EQ(session.log(), log_at_prompt[prompt]) << "at prompt " << prompt;
        EXPECT_EQ(calls(session), calls_at_prompt[prompt]) << "at prompt " << prompt;
    });
    ASSERT_FALSE(HasFatalFailure());

    const std::string text = hex("Init TESSIK");
    EXPECT_EQ(settled_calls(session, 0, 4), (Calls{
        "TSK_Find -> 2",
        "TSK_Open mode=1 uid=5 hardwareId=ptr -> #1 hardwareId=77",
        "TSK_Write handle=#1 block=3 text=" + text + " length=11 -> 0",
        "TSK_Close handle=#1 -> 0",
    }));
    EXPECT_EQ(settled_log(session, 3), (Lines{L"Find: 2 tessik;", L"5", L"Write OK"}));
    expect_idle(session);

    // Saved into the dongle with that UID.
    std::vector<std::string> saved = read_lines(session.state_file());
    std::erase_if(saved, [](const std::string& line) { return line.starts_with('#'); });
    EXPECT_EQ(saved, (std::vector<std::string>{
        "tessik-sim-state 1",
        "dongle uid=-1163005939 hid=12648430",
        "dongle uid=5 hid=77",
        "block 3 " + text,
    }));
    expect_clean_exit(session);
}

// An error box comes up only after the opened dongle was closed, and the window runs on.
struct ErrorBoxCase {
    const char* name;
    Command command;
    std::vector<Answer> answers;  // the last one brings up the box
    std::wstring box_text;        // exact, unless box_text_parts is given
    std::vector<std::wstring> box_text_parts;
    Lines log;
    Calls calls;  // all of them done while the box is up
};

const ErrorBoxCase error_box_cases[] = {
    {"WriteBlockNotANumber", Command::write, {default_uid, L"12x"}, L"'12x' is not a valid integer value.", {},
        {found_one, default_uid}, {"TSK_Find -> 1", open_default, "TSK_Close handle=#1 -> 0"}},
    {"ReadBlockNotANumber", Command::read, {default_uid, L"12x"}, L"'12x' is not a valid integer value.", {},
        {found_one}, {"TSK_Find -> 1", open_default, "TSK_Close handle=#1 -> 0"}},
    // Nothing opened yet, so nothing to close. ("x1" would be hex.)
    {"UidNotANumber", Command::write, {L"1o"}, L"'1o' is not a valid integer value.", {},
        {found_one, L"1o"}, {"TSK_Find -> 1"}},
    {"TextOutsideCodePage", Command::write, {default_uid, L"0", L"a\u4E2Db"}, {},
        {L"code page", L"nothing was written"}, {found_one, default_uid},
        {"TSK_Find -> 1", open_default, "TSK_Close handle=#1 -> 0"}},
};

TEST(Simulator, ErrorBoxAfterTheCloseAndWindowRunsOn)
{
    Session session({.simulator = true});
    for (const ErrorBoxCase& c : error_box_cases) {
        SCOPED_TRACE(c.name);
        const size_t lines_before = session.log().size();
        const size_t calls_before = call_count(session);
        run_command(session, c.command, c.answers);
        ASSERT_FALSE(HasFatalFailure());

        const gui::MessageBoxWindow box = gui::wait_for_message_box(session.pid());
        // Read at once, without waiting: the close must be done before the box is shown.
        EXPECT_EQ(calls(session, calls_before), c.calls);
        EXPECT_EQ(box.title(), main_caption);
        const std::wstring text = box.text();
        if (c.box_text_parts.empty()) {
            EXPECT_EQ(text, c.box_text);
        }
        for (const std::wstring& part : c.box_text_parts) {
            EXPECT_NE(text.find(part), std::wstring::npos) << gui::narrow(text);
        }
        EXPECT_FALSE(IsWindowEnabled(session.main()));
        EXPECT_FALSE(gui::find_prompt(session.pid())) << "a prompt beside the error box";
        box.dismiss();
        ASSERT_TRUE(box.wait_closed());
        ASSERT_TRUE(gui::poll([&] { return IsWindowEnabled(session.main()) != FALSE; }));

        EXPECT_EQ(tail(settled_log(session, lines_before + c.log.size()), lines_before), c.log);
        EXPECT_EQ(calls(session, calls_before), c.calls) << "a call after the error box";
        expect_idle(session);
    }

    expect_run(session, {"WriteAfterwards", Command::write, {default_uid, L"1", L"after"},
        {found_one, default_uid, L"Write OK"},
        {"TSK_Find -> 1", open_default, "TSK_Write handle=#1 block=1 text=6166746572 length=5 -> 0",
            "TSK_Close handle=#1 -> 0"}});
    expect_clean_exit(session);
}

// A close asked for while a command runs waits until the command has ended, its error
// box included; then the dongle is closed, the library freed and the tool ends with 0.
struct CloseCase {
    const char* name;
    size_t close_at;  // the prompt that is up when WM_CLOSE arrives
    std::vector<Answer> answers;
    std::wstring box_text;  // empty: no error box
    Calls calls;
};

void PrintTo(const CloseCase& c, std::ostream* out)
{
    *out << c.name;
}

const Calls write_kept = {"TSK_Find -> 1", open_default, "TSK_Write handle=#1 block=1 text=6B657074 length=4 -> 0",
    "TSK_Close handle=#1 -> 0"};

const CloseCase close_cases[] = {
    {"AtUidPrompt", 0, {default_uid, L"1", L"kept"}, L"", write_kept},
    {"AtDataPrompt", 2, {default_uid, L"1", L"kept"}, L"", write_kept},
    {"AtBlockPromptThenErrorBox", 1, {default_uid, L"12x"}, L"'12x' is not a valid integer value.",
        {"TSK_Find -> 1", open_default, "TSK_Close handle=#1 -> 0"}},
};

class CloseDuringCommand : public ::testing::TestWithParam<CloseCase> {};

TEST_P(CloseDuringCommand, WaitsForTheCommandThenEndsCleanly)
{
    const CloseCase& c = GetParam();
    Session session({.simulator = true});
    run_command(session, Command::write, c.answers, [&](size_t prompt) {
        if (prompt != c.close_at) {
            return;
        }
        gui::post(session.main(), WM_CLOSE);
        Sleep(100);
        gui::sync(session.main());
        EXPECT_TRUE(session.process().running()) << "the close did not wait for the command";
        EXPECT_TRUE(gui::find_prompt(session.pid())) << "the prompt went away with the close";
    });
    ASSERT_FALSE(HasFatalFailure());
    if (!c.box_text.empty()) {
        const gui::MessageBoxWindow box = gui::wait_for_message_box(session.pid());
        EXPECT_EQ(box.text(), c.box_text);
        // The box stays until the user has read it.
        Sleep(300);
        EXPECT_TRUE(session.process().running());
        EXPECT_TRUE(IsWindowVisible(box.dialog())) << "the error box was torn down by the close";
        box.dismiss();
    }
    const auto exit_code = session.process().wait_for_exit();
    ASSERT_TRUE(exit_code.has_value()) << "the deferred close never came";
    EXPECT_EQ(*exit_code, 0u);
    EXPECT_EQ(calls(session), c.calls);
    // The dongle was closed (above) before the library was freed, with no handle open.
    const auto journal = session.journal();
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.back().event, "DLL_PROCESS_DETACH") << journal.back().line;
    EXPECT_NE(journal.back().line.find("cause=FreeLibrary openHandles=0"), std::string::npos)
        << journal.back().line;
}

INSTANTIATE_TEST_SUITE_P(Simulator, CloseDuringCommand, ::testing::ValuesIn(close_cases),
    [](const auto& test) { return std::string(test.param.name); });

const CommandRun cancel_runs[] = {
    {"WriteAtData", Command::write, {default_uid, L"2", std::nullopt}, {found_one, default_uid},
        {"TSK_Find -> 1", open_default, "TSK_Close handle=#1 -> 0"}},
    {"WriteAtBlock", Command::write, {default_uid, std::nullopt}, {found_one, default_uid},
        {"TSK_Find -> 1", open_default, "TSK_Close handle=#1 -> 0"}},
    {"WriteAtUid", Command::write, {std::nullopt}, {found_one}, {"TSK_Find -> 1"}},
    {"ReadAtBlock", Command::read, {default_uid, std::nullopt}, {found_one},
        {"TSK_Find -> 1", open_default, "TSK_Close handle=#1 -> 0"}},
    {"ReadAtUid", Command::read, {std::nullopt}, {found_one}, {"TSK_Find -> 1"}},
};

TEST(Simulator, CancelClosesWhatWasOpenedAndLogsNothingMore)
{
    Session session({.simulator = true});
    for (const CommandRun& run : cancel_runs) {
        expect_run(session, run);
    }
    expect_clean_exit(session);
}

// What is written comes back unchanged, also after the tool was started again.
struct RoundTrip {
    const char* name;
    std::wstring text;
    int block;
    std::string bytes;  // as the library gets them (code page 1252)
};

const RoundTrip round_trips[] = {
    {"Ascii", L"some text", 2, "736F6D652074657874"},
    {"Latin1", L"Gr\u00FC\u00DFe", 1, "4772FCDF65"},
    {"Empty", L"", 0, ""},
    {"AtEditLimit", std::wstring(255, L'z'), 4, ""},  // bytes filled in below
};

CommandRun write_run(const RoundTrip& trip, const std::string& bytes)
{
    const std::string block = std::to_string(trip.block);
    return {trip.name, Command::write, {default_uid, std::to_wstring(trip.block), trip.text},
        {found_one, default_uid, L"Write OK"},
        {"TSK_Find -> 1", open_default,
            "TSK_Write handle=#1 block=" + block + " text=" + bytes + " length=" + std::to_string(bytes.size() / 2)
                + " -> 0",
            "TSK_Close handle=#1 -> 0"}};
}

CommandRun read_run(const RoundTrip& trip, const std::string& bytes)
{
    const std::string block = std::to_string(trip.block);
    return {trip.name, Command::read, {default_uid, std::to_wstring(trip.block)},
        {found_one, L"Data read from the dongle: " + trip.text},
        {"TSK_Find -> 1", open_default, "TSK_Read handle=#1 block=" + block + " buffer=ptr -> 0 text=" + bytes,
            "TSK_Close handle=#1 -> 0"}};
}

std::string bytes_of(const RoundTrip& trip)
{
    return trip.bytes.empty() && !trip.text.empty() ? hex(gui::narrow(trip.text)) : trip.bytes;
}

TEST(Simulator, WrittenTextReadsBackAlsoAfterRestart)
{
    Session first({.simulator = true});
    for (const RoundTrip& trip : round_trips) {
        expect_run(first, write_run(trip, bytes_of(trip)));
    }
    for (const RoundTrip& trip : round_trips) {
        expect_run(first, read_run(trip, bytes_of(trip)));
    }
    expect_clean_exit(first);

    Session second({.simulator = true, .simulator_state = first.state_file()});
    for (const RoundTrip& trip : round_trips) {
        expect_run(second, read_run(trip, bytes_of(trip)));
    }
    expect_clean_exit(second);
}

struct FaultCase {
    std::string state;
    CommandRun run;
};

const FaultCase fault_cases[] = {
    {header + "force find -5\n" + default_dongle,
        {"FindFailsWrite", Command::write, {}, {library_error_line("FFFFFFFB")}, {"TSK_Find -> -5 forced=yes"}}},
    {header + "force find -5\n" + default_dongle,
        {"FindFailsRead", Command::read, {}, {library_error_line("FFFFFFFB")}, {"TSK_Find -> -5 forced=yes"}}},
    {header, {"NoDongle", Command::write, {}, {L"ERROR: Not found any tessik"}, {"TSK_Find -> 0"}}},
    {header + "attach 16\n",
        {"SixteenDongles", Command::read, {L"7", L"0"}, {L"Find: 10 tessik;", L"Data read from the dongle: "},
            {"TSK_Find -> 16", "TSK_Open mode=1 uid=7 hardwareId=ptr -> #1 hardwareId=1007",
                "TSK_Read handle=#1 block=0 buffer=ptr -> 0 text=", "TSK_Close handle=#1 -> 0"}}},
    // A failed open gives no handle, so none is closed and no block asked for.
    {header + default_dongle,
        {"UnknownUid", Command::write, {L"5"}, {found_one, L"5", library_error_line("FFFFFFFF")},
            {"TSK_Find -> 1", "TSK_Open mode=1 uid=5 hardwareId=ptr -> -1 error=UnknownUid"}}},
    {header + "force write -3\n" + default_dongle,
        {"WriteFails", Command::write, {default_uid, L"0", L"x"}, {found_one, default_uid, library_error_line("FFFFFFFD")},
            {"TSK_Find -> 1", open_default, "TSK_Write handle=#1 block=0 text=78 length=1 -> -3 forced=yes",
                "TSK_Close handle=#1 -> 0"}}},
    // The block goes to the library as typed; the library's own answer is shown.
    {header + default_dongle,
        {"BlockOutOfRange", Command::write, {default_uid, L"7", L"x"}, {found_one, default_uid, library_error_line("FFFFFFFB")},
            {"TSK_Find -> 1", open_default, "TSK_Write handle=#1 block=7 text=78 length=1 -> -5 error=BadBlock",
                "TSK_Close handle=#1 -> 0"}}},
    {header + "force read -7\n" + default_dongle + "block 4 6F6C64\n",
        {"ReadFails", Command::read, {default_uid, L"4"}, {found_one, library_error_line("FFFFFFF9")},
            {"TSK_Find -> 1", open_default, "TSK_Read handle=#1 block=4 buffer=ptr -> -7 forced=yes",
                "TSK_Close handle=#1 -> 0"}}},
};

// Each case edits the state file of one running tool: the simulator reads it on every call.
TEST(Simulator, LibraryResultsAndErrorsAreLoggedAsCodes)
{
    Session session({.simulator = true});
    for (const FaultCase& c : fault_cases) {
        session.write_state(c.state);
        expect_run(session, c.run);
    }
    expect_clean_exit(session);
}

} // namespace
} // namespace gui_tests
