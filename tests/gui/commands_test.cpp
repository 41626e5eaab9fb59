// The window's commands through the real window and prompts, against the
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

void PrintTo(const CommandCase& c, std::ostream* out) { *out << c.name; }

const CommandCase kCommandCases[] = {
    {"Write",
     Command::Write,
     {L"-77", L"4", L"some data"},
     {kFoundLine, L"-77", L"Write OK"},
     {"TSK_Find", "TSK_Open mode=1 uid=-77", "TSK_Write handle=7 block=4 text=some data", "TSK_Close handle=7"}},
    {"Read",
     Command::Read,
     {L"-77", L"4"},
     {kFoundLine, L"Data read from the dongle: fixture"},
     {"TSK_Find", "TSK_Open mode=1 uid=-77", "TSK_Read handle=7 block=4", "TSK_Close handle=7"}},
};

class CommandTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandTest, PromptsInOrderAndLogs) {
  const CommandCase& c = GetParam();
  Session session({.libraryBesideExe = FixturePath(Fixture::Full)});
  // The command finds the dongles before it asks for one.
  RunCommand(session, c.command, c.answers, [&](size_t prompt) {
    if (prompt == 0) {
      EXPECT_EQ(session.Log(), Lines{kFoundLine});
    }
  });
  if (HasFatalFailure()) {
    return;
  }
  EXPECT_EQ(gui::WaitForListCount(session.List(), static_cast<int>(c.log.size())), c.log);
  Sleep(100);
  EXPECT_EQ(session.Log(), c.log) << "extra log lines";
  EXPECT_FALSE(gui::FindPrompt(session.Pid())) << "a prompt is still open";
  EXPECT_TRUE(IsWindowEnabled(session.Main()));

  const auto exitCode = session.Close();
  ASSERT_TRUE(exitCode.has_value());
  EXPECT_EQ(*exitCode, 0u);
  std::vector<std::string> lifetime = {"load"};
  lifetime.insert(lifetime.end(), c.calls.begin(), c.calls.end());
  lifetime.push_back("unload freelibrary");
  EXPECT_EQ(session.FixtureLog(), lifetime);
}

INSTANTIATE_TEST_SUITE_P(Command, CommandTest, ::testing::ValuesIn(kCommandCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A text that is no integer shows the conversion error titled with the application,
// and the window goes on working afterwards.
TEST(Commands, NotAnIntegerShowsErrorBoxAndWindowRunsOn) {
  Session session({.libraryBesideExe = FixturePath(Fixture::Full)});

  struct BadEntry {
    int buttonId;
    int promptsBefore;  // prompts answered with their proposal first
    std::wstring text;
  };
  const BadEntry entries[] = {
      {designed::kRead.id, 0, L"12x"},
      {designed::kWrite.id, 1, L"abc"},
      {designed::kRead.id, 1, L""},
      {designed::kWrite.id, 0, L"99999999999"},
  };
  for (const BadEntry& entry : entries) {
    const std::wstring expected = L"'" + entry.text + L"' is not a valid integer value.";
    SCOPED_TRACE(gui::Narrow(expected));
    gui::Click(gui::Child(session.Main(), {.id = entry.buttonId}));
    for (int i = 0; i < entry.promptsBefore; ++i) {
      const gui::Prompt prompt = gui::WaitForPrompt(session.Pid());
      prompt.Answer(gui::Text(prompt.Edit()));
      ASSERT_TRUE(prompt.WaitClosed());
    }
    const gui::Prompt prompt = gui::WaitForPrompt(session.Pid());
    prompt.Answer(entry.text);
    ASSERT_TRUE(prompt.WaitClosed());

    const gui::MessageBoxWindow box = gui::WaitForMessageBox(session.Pid());
    EXPECT_EQ(box.Title(), designed::kCaption);
    EXPECT_EQ(box.Text(), expected);
    EXPECT_FALSE(IsWindowEnabled(session.Main()));
    box.Dismiss();
    ASSERT_TRUE(box.WaitClosed());
    ASSERT_TRUE(gui::Poll([&] { return IsWindowEnabled(session.Main()) != FALSE; }))
        << "main window still disabled after the error box";
    EXPECT_FALSE(gui::FindPrompt(session.Pid())) << "the command went on after the error";
  }

  // Still working: a whole Read goes through.
  const int before = gui::ListCount(session.List());
  gui::Click(session.ReadButton());
  for (int i = 0; i < 2; ++i) {
    const gui::Prompt prompt = gui::WaitForPrompt(session.Pid());
    prompt.Answer(gui::Text(prompt.Edit()));
    ASSERT_TRUE(prompt.WaitClosed());
  }
  const Lines log = gui::WaitForListCount(session.List(), before + 2);
  EXPECT_EQ(log.back(), L"Data read from the dongle: fixture");

  const auto exitCode = session.Close();
  ASSERT_TRUE(exitCode.has_value());
  EXPECT_EQ(*exitCode, 0u);
  // A bad number stops the command before the call it was for; an opened dongle is still closed.
  const std::string open = "TSK_Open mode=1 uid=-1163005939";
  EXPECT_EQ(session.FixtureLog(),
            (std::vector<std::string>{"load", "TSK_Find", "TSK_Find", open, "TSK_Close handle=7", "TSK_Find", open,
                                      "TSK_Close handle=7", "TSK_Find", "TSK_Find", open, "TSK_Read handle=7 block=0",
                                      "TSK_Close handle=7", "unload freelibrary"}));
}

}  // namespace
}  // namespace gui_tests
