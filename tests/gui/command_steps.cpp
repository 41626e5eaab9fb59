#include "command_steps.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace gui_tests {

namespace {

struct PromptText {
    std::wstring label;
    std::wstring initial;
};

const PromptText uid_prompt = {L"please input uid : ", default_uid};
const PromptText block_prompt = {L"Please input write block index(0-4)", L"0"};
const PromptText data_prompt = {L"Please input write data :", sample_text};

void answer_prompt(const Session& session, const PromptText& expected, const Answer& answer,
    const std::function<void()>& before_answer)
{
    SCOPED_TRACE(testing::Message() << "prompt \"" << gui::narrow(expected.label) << "\"");
    const gui::Prompt prompt = gui::wait_for_prompt(session.pid());
    const gui::PromptState state = prompt.read();
    EXPECT_EQ(state.caption, L"Input");
    EXPECT_EQ(state.label, expected.label);
    EXPECT_EQ(state.value, expected.initial);
    // All selected, so typing replaces the proposal.
    EXPECT_EQ(state.selection_start, 0u);
    EXPECT_EQ(state.selection_end, expected.initial.size());
    EXPECT_TRUE(state.edit_is_first_tab_stop);
    // Parallel tests steal the activation, and an inactive prompt has no focus at all.
    EXPECT_TRUE(state.has_focus_in_edit || !state.active) << "active prompt, focus elsewhere";
    EXPECT_EQ(state.limit, 255u);
    EXPECT_EQ(state.default_id, IDOK);
    EXPECT_EQ(gui::text(prompt.ok()), L"OK");
    EXPECT_EQ(gui::text(prompt.cancel_button()), L"Cancel");
    EXPECT_EQ(GetWindow(prompt.dialog(), GW_OWNER), session.main());
    EXPECT_FALSE(IsWindowEnabled(session.main())) << "the main window must be blocked while the prompt is up";
    if (before_answer) {
        before_answer();
    }
    if (answer) {
        prompt.answer(*answer);
    } else {
        prompt.cancel();
    }
    ASSERT_TRUE(prompt.wait_closed()) << "prompt still open after answering";
}

} // namespace

std::wstring library_error_line(const char* hex)
{
    return L"ERROR: " + gui::widen(hex) + L"; Please refer to Developer Guide for error descriptions.";
}

void run_command(const Session& session, Command command, const std::vector<Answer>& answers,
    const std::function<void(size_t)>& before_answer)
{
    std::vector<const PromptText*> prompts = {&uid_prompt, &block_prompt};
    if (command == Command::write) {
        prompts.push_back(&data_prompt);
    }
    ASSERT_LE(answers.size(), prompts.size()) << "more answers than the command has prompts";
    gui::click(command == Command::write ? session.write_button() : session.read_button());
    for (size_t i = 0; i < answers.size(); ++i) {
        answer_prompt(session, *prompts[i], answers[i], [&] {
            if (before_answer) {
                before_answer(i);
            }
        });
        if (testing::Test::HasFatalFailure()) {
            return;
        }
    }
}

namespace {

// Runs the command with the default uid; waits for its lines and returns the whole log.
Lines run_block_command(const Session& session, Command command, const std::vector<Answer>& answers, int lines)
{
    const int before = gui::list_count(session.list());
    run_command(session, command, answers);
    if (testing::Test::HasFatalFailure()) {
        throw std::runtime_error("the command's prompts failed, see above");
    }
    return gui::wait_for_list_count(session.list(), before + lines);
}

} // namespace

Lines write_block(const Session& session, int block, const std::wstring& text)
{
    return run_block_command(session, Command::write, {default_uid, std::to_wstring(block), text}, 3);
}

Lines read_block(const Session& session, int block)
{
    return run_block_command(session, Command::read, {default_uid, std::to_wstring(block)}, 2);
}

Lines settled_log(const Session& session, size_t at_least, gui::milliseconds timeout)
{
    gui::poll([&] { return gui::list_count(session.list()) >= static_cast<int>(at_least); }, timeout);
    Sleep(100);
    gui::sync(session.main());
    return session.log();
}

} // namespace gui_tests
