// The Write and Read commands through the real window and prompts, against the
// fixture library (Find answers 1, Open 7, Read "fixture"; it records every call).

#include "command_steps.h"
#include "session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gui_tests {
namespace {

struct CommandCase {
    const char* name;
    Command command;
    std::vector<Answer> answers;
    Lines log;
    std::vector<std::string> calls;  // what reached the library, between load and unload
};

void PrintTo(const CommandCase& c, std::ostream* out)
{
    *out << c.name;
}

const CommandCase command_cases[] = {
    {"Write", Command::write, {L"-77", L"4", L"some data"}, {found_line, L"-77", L"Write OK"},
        {"TSK_Find", "TSK_Open mode=1 uid=-77", "TSK_Write handle=7 block=4 text=some data", "TSK_Close handle=7"}},
    {"Read", Command::read, {L"-77", L"4"}, {found_line, L"Data read from the dongle: fixture"},
        {"TSK_Find", "TSK_Open mode=1 uid=-77", "TSK_Read handle=7 block=4", "TSK_Close handle=7"}},
};

class CommandTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandTest, PromptsInOrderAndLogs)
{
    const CommandCase& c = GetParam();
    Session session({.library_beside_exe = fixture(Fixture::full)});
    // The command finds the dongles before it asks for one.
    run_command(session, c.command, c.answers, [&](size_t prompt) {
        if (prompt == 0) {
            EXPECT_EQ(session.log(), Lines{found_line});
        }
    });
    if (HasFatalFailure()) {
        return;
    }
    EXPECT_EQ(gui::wait_for_list_count(session.list(), static_cast<int>(c.log.size())), c.log);
    Sleep(100);
    EXPECT_EQ(session.log(), c.log) << "extra log lines";
    EXPECT_FALSE(gui::find_prompt(session.pid())) << "a prompt is still open";
    EXPECT_TRUE(IsWindowEnabled(session.main()));

    const auto exit_code = session.close();
    ASSERT_TRUE(exit_code.has_value());
    EXPECT_EQ(*exit_code, 0u);
    std::vector<std::string> lifetime = {"load"};
    lifetime.insert(lifetime.end(), c.calls.begin(), c.calls.end());
    lifetime.push_back("unload freelibrary");
    EXPECT_EQ(session.fixture_log(), lifetime);
}

INSTANTIATE_TEST_SUITE_P(Command, CommandTest, ::testing::ValuesIn(command_cases),
    [](const auto& test_info) { return std::string(test_info.param.name); });

// A text that is no integer shows the conversion error titled with the application,
// and the window goes on working afterwards.
TEST(Commands, NotAnIntegerShowsErrorBoxAndWindowRunsOn)
{
    Session session({.library_beside_exe = fixture(Fixture::full)});

    struct BadEntry {
        int button_id;
        int prompts_before;  // prompts answered with their proposal first
        std::wstring text;
    };
    const BadEntry entries[] = {
        {read_id, 0, L"12x"},
        {write_id, 1, L"abc"},
        {read_id, 1, L""},
        {write_id, 0, L"99999999999"},
    };
    for (const BadEntry& entry : entries) {
        const std::wstring expected = L"'" + entry.text + L"' is not a valid integer value.";
        SCOPED_TRACE(gui::narrow(expected));
        gui::click(gui::child(session.main(), {.id = entry.button_id}));
        for (int i = 0; i < entry.prompts_before; ++i) {
            const gui::Prompt prompt = gui::wait_for_prompt(session.pid());
            prompt.answer(gui::text(prompt.edit()));
            ASSERT_TRUE(prompt.wait_closed());
        }
        const gui::Prompt prompt = gui::wait_for_prompt(session.pid());
        prompt.answer(entry.text);
        ASSERT_TRUE(prompt.wait_closed());

        const gui::MessageBoxWindow box = gui::wait_for_message_box(session.pid());
        EXPECT_EQ(box.title(), main_caption);
        EXPECT_EQ(box.text(), expected);
        EXPECT_FALSE(IsWindowEnabled(session.main()));
        box.dismiss();
        ASSERT_TRUE(box.wait_closed());
        ASSERT_TRUE(gui::poll([&] { return IsWindowEnabled(session.main()) != FALSE; }))
            << "main window still disabled after the error box";
        EXPECT_FALSE(gui::find_prompt(session.pid())) << "the command went on after the error";
    }

    // Still working: a whole Read goes through.
    const int before = gui::list_count(session.list());
    gui::click(session.read_button());
    for (int i = 0; i < 2; ++i) {
        const gui::Prompt prompt = gui::wait_for_prompt(session.pid());
        prompt.answer(gui::text(prompt.edit()));
        ASSERT_TRUE(prompt.wait_closed());
    }
    const Lines log = gui::wait_for_list_count(session.list(), before + 2);
    EXPECT_EQ(log.back(), L"Data read from the dongle: fixture");

    const auto exit_code = session.close();
    ASSERT_TRUE(exit_code.has_value());
    EXPECT_EQ(*exit_code, 0u);
    // A bad number stops the command before the call it was for; an opened dongle is still closed.
    const std::string open = "TSK_Open mode=1 uid=-1163005939";
    EXPECT_EQ(session.fixture_log(), (std::vector<std::string>{"load",
        "TSK_Find",
        "TSK_Find", open, "TSK_Close handle=7",
        "TSK_Find", open, "TSK_Close handle=7",
        "TSK_Find",
        "TSK_Find", open, "TSK_Read handle=7 block=0", "TSK_Close handle=7",
        "unload freelibrary"}));
}

} // namespace
} // namespace gui_tests
