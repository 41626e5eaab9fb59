#include "command_steps.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(state.limit, 255u);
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

std::vector<std::wstring> settled_log(const Session& session, size_t at_least)
{
    gui::poll([&] { return gui::list_count(session.list()) >= static_cast<int>(at_least); });
    Sleep(100);
    gui::sync(session.main());
    return session.log();
}

} // namespace gui_tests
