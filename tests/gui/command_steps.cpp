/*
 * Clicks the button of a window command, answers the prompts that follow and compares each one
 * with the wording expected here. RunCommand takes the questions from the command's entry in the
 * product's list and hands the prompts one at a time to AnswerPrompt. WriteBlock and ReadBlock go
 * through RunBlockCommand, which counts the log lines before the click and then waits for the new
 * ones. A failed ASSERT leaves only the function it stands in, so the callers look at
 * HasFatalFailure before they go on.
 */
#include "command_steps.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "device/blocks.h"

namespace gui_tests {

namespace {

struct PromptText {
  std::wstring label;
  std::wstring initial;
};

const PromptText kUidPrompt = {L"please input uid : ", kDefaultUid};
// The preprocessor pastes the upper bound in from TSK_LAST_BLOCK, so the expected label follows
// that constant.
const PromptText kBlockPrompt = {L"Please input write block index(0-" TSK_TEXT(TSK_LAST_BLOCK) ")", L"0"};
const PromptText kDataPrompt = {L"Please input write data :", kSampleText};

// No default: a new question does not compile until its prompt is stated here.
const PromptText& ExpectedPrompt(Question question) {
  switch (question) {
    case Question::Uid: return kUidPrompt;
    case Question::Block: return kBlockPrompt;
    case Question::Data: return kDataPrompt;
  }
  // Reached only by a value outside the enumeration, such as a cast integer; there is no reference
  // to return for it.
  throw std::logic_error("not a question");
}

void AnswerPrompt(const Session& session, const PromptText& expected, const Answer& answer,
                  const std::function<void()>& beforeAnswer) {
  SCOPED_TRACE(testing::Message() << "prompt \"" << gui::Narrow(expected.label) << "\"");
  const gui::Prompt prompt = gui::WaitForPrompt(session.Pid());
  const gui::PromptState state = prompt.Read();
  EXPECT_EQ(state.caption, L"Input");
  EXPECT_EQ(state.label, expected.label);
  EXPECT_EQ(state.value, expected.initial);
  // All selected, so typing replaces the proposal.
  EXPECT_EQ(state.selectionStart, 0u);
  EXPECT_EQ(state.selectionEnd, expected.initial.size());
  EXPECT_TRUE(state.editIsFirstTabStop);
  // Parallel tests steal the activation, and an inactive prompt has no focus at all
  // (Read looks once the prompt has handled an activation in progress).
  EXPECT_TRUE(state.hasFocusInEdit || !state.active)
      << "active prompt, focus elsewhere: on " << (state.focus ? gui::Describe(state.focus) : "no window");
  EXPECT_EQ(state.limit, kTextLimit);
  EXPECT_EQ(state.defaultId, IDOK);
  EXPECT_EQ(gui::Text(prompt.Ok()), L"OK");
  EXPECT_EQ(gui::Text(prompt.CancelButton()), L"Cancel");
  EXPECT_EQ(GetWindow(prompt.Dialog(), GW_OWNER), session.Main());
  EXPECT_FALSE(IsWindowEnabled(session.Main())) << "the main window must be blocked while the prompt is up";
  // Runs while the command still waits for its answer, so the callback sees the log as it stood at
  // the question.
  if (beforeAnswer) {
    beforeAnswer();
  }
  if (answer) {
    prompt.Answer(*answer);
  } else {
    prompt.Cancel();
  }
  // Fatal, because the next wait for a prompt could otherwise find this same dialog.
  ASSERT_TRUE(prompt.WaitClosed()) << "prompt still open after answering";
}

}  // namespace

std::wstring LibraryErrorLine(const char* hex) {
  return L"ERROR: " + gui::Widen(hex) + L"; Please refer to Developer Guide for error descriptions.";
}

void RunCommand(const Session& session, Command command, const std::vector<Answer>& answers,
                const std::function<void(size_t)>& beforeAnswer) {
  std::vector<const PromptText*> prompts;
  // The order of this list is the order in which the prompts are expected to open.
  for (const Question question : {Question::Uid, Question::Block, Question::Data}) {
    if (CommandOf(command).asks.Asks(question)) {
      prompts.push_back(&ExpectedPrompt(question));
    }
  }
  // Keeps prompts[i] below within range, and returns before the click, so no command is left
  // waiting at a prompt.
  ASSERT_LE(answers.size(), prompts.size()) << "more answers than the command has prompts";
  gui::Click(session.ButtonOf(command));
  for (size_t i = 0; i < answers.size(); ++i) {
    AnswerPrompt(session, *prompts[i], answers[i], [&] {
      if (beforeAnswer) {
        beforeAnswer(i);
      }
    });
    if (testing::Test::HasFatalFailure()) {
      return;
    }
  }
}

namespace {

// Runs the command with the default uid; waits for its lines and returns the whole log.
Lines RunBlockCommand(const Session& session, Command command, const std::vector<Answer>& answers, int lines) {
  // Taken before the click so that lines of earlier commands do not count: with 3 in the list, a
  // Write waits for 3 + 3 = 6.
  const int before = gui::ListCount(session.List());
  RunCommand(session, command, answers);
  if (testing::Test::HasFatalFailure()) {
    // ASSERT needs a void function; throwing also keeps the caller from comparing a log that is
    // not complete.
    throw std::runtime_error("the command's prompts failed, see above");
  }
  return gui::WaitForListCount(session.List(), before + lines);
}

}  // namespace

Lines WriteBlock(const Session& session, int block, const std::wstring& text) {
  // Three lines: the dongles found, the UID and the outcome. A Read logs no UID line and waits for
  // two.
  return RunBlockCommand(session, Command::Write, {kDefaultUid, std::to_wstring(block), text}, 3);
}

Lines ReadBlock(const Session& session, int block) {
  return RunBlockCommand(session, Command::Read, {kDefaultUid, std::to_wstring(block)}, 2);
}

Lines SettledLog(const Session& session, size_t atLeast, gui::milliseconds timeout) {
  // The result is dropped on purpose: after a timeout the log is returned as it is.
  gui::Poll([&] { return gui::ListCount(session.List()) >= static_cast<int>(atLeast); }, timeout);
  Sleep(100);
  gui::Sync(session.Main());
  return session.Log();
}

}  // namespace gui_tests
