// Libraries that are odd, incomplete or missing: the tool answers each command with
// one clear line, reads no further than its buffer, and stays usable.

#include "command_steps.h"
#include "session.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace gui_tests {
namespace {


struct Step {
    Command command;
    std::vector<Answer> answers;
};

struct LibraryCase {
    const char* name;
    std::optional<Fixture> library;  // beside the exe; none at all if empty
    std::vector<Step> steps;
    Lines log;  // the whole log after all steps
};

void PrintTo(const LibraryCase& c, std::ostream* out)
{
    *out << c.name;
}

const std::wstring not_loaded = L"Can not run the command: Tessik.dll is not loaded";

const LibraryCase library_cases[] = {
    // All 513 bytes filled, no zero: the text ends after 512.
    {"FillsWholeReadBuffer", Fixture::fill513, {{Command::read, {default_uid, L"0"}}},
        {L"Find: 1 tessik;", read_label + std::wstring(512, L'A')}},
    // Positive results count as success.
    {"PositiveResults", Fixture::positive,
        {{Command::write, {default_uid, L"0", L"x"}}, {Command::read, {default_uid, L"0"}}},
        {L"Find: 1 tessik;", default_uid, L"Write OK", L"Find: 1 tessik;", read_label + L"positive"}},
    {"HugeCount", Fixture::hugecount, {{Command::write, {std::nullopt}}}, {L"Find: 7FFFFFFF tessik;"}},
    // A second click answers the same way: nothing was left half-done.
    {"OnlyFindAndOpen", Fixture::partial,
        {{Command::write, {}}, {Command::write, {}}, {Command::read, {}}, {Command::read, {}}},
        {L"Can not run the command: Tessik.dll does not export TSK_Write, TSK_Close",
            L"Can not run the command: Tessik.dll does not export TSK_Write, TSK_Close",
            L"Can not run the command: Tessik.dll does not export TSK_Read, TSK_Close",
            L"Can not run the command: Tessik.dll does not export TSK_Read, TSK_Close"}},
    {"NoExports", Fixture::none,
        {{Command::write, {}}, {Command::write, {}}, {Command::read, {}}, {Command::read, {}}},
        {L"Can not run the command: Tessik.dll does not export TSK_Find, TSK_Open, TSK_Write, TSK_Close",
            L"Can not run the command: Tessik.dll does not export TSK_Find, TSK_Open, TSK_Write, TSK_Close",
            L"Can not run the command: Tessik.dll does not export TSK_Find, TSK_Open, TSK_Read, TSK_Close",
            L"Can not run the command: Tessik.dll does not export TSK_Find, TSK_Open, TSK_Read, TSK_Close"}},
    {"NoLibrary", std::nullopt,
        {{Command::write, {}}, {Command::write, {}}, {Command::read, {}}, {Command::read, {}}},
        {not_found_line, not_loaded, not_loaded, not_loaded, not_loaded}},
};

class LibraryTest : public ::testing::TestWithParam<LibraryCase> {};

TEST_P(LibraryTest, CommandsAnswerAndToolStaysUsable)
{
    const LibraryCase& c = GetParam();
    SessionOptions options;
    if (c.library) {
        options.library_beside_exe = fixture(*c.library);
    }
    Session session(options);
    // The start-up line (if any) first, so a step's lines are counted from it.
    const size_t start_lines = c.library ? 0 : 1;
    gui::wait_for_list_count(session.list(), static_cast<int>(start_lines));

    for (const Step& step : c.steps) {
        run_command(session, step.command, step.answers);
        ASSERT_FALSE(HasFatalFailure());
        // Answered once the command is back in the message loop, so the next click is not
        // taken by a command still running.
        gui::sync(session.main());
    }
    EXPECT_EQ(settled_log(session, c.log.size()), c.log);
    EXPECT_FALSE(gui::find_prompt(session.pid())) << "a prompt is still open";
    EXPECT_FALSE(gui::find_message_box(session.pid())) << "a message box is up";
    EXPECT_TRUE(session.process().running());

    const auto exit_code = session.close();
    ASSERT_TRUE(exit_code.has_value()) << "still running after WM_CLOSE";
    EXPECT_EQ(*exit_code, 0u);
}

INSTANTIATE_TEST_SUITE_P(Library, LibraryTest, ::testing::ValuesIn(library_cases),
    [](const auto& test_info) { return std::string(test_info.param.name); });

} // namespace
} // namespace gui_tests
