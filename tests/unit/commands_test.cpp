// The one list of commands: each row says which prompts its command asks, and tessik's
// check before the library is loaded relies on it, so each command must ask exactly those.
#include "app/commands.h"

#include <gtest/gtest.h>

#include "runtime/ansi_text.h"
#include "tests/unit/fake_library.h"
#include "tests/unit/scripted_host.h"

namespace {

TEST(Commands, AskExactlyThePromptsTheirRowSays) {
  for (const CommandInfo& command : kCommands) {
    fake::Reset();
    ASSERT_TRUE(fake::Install());
    // "1" is a UID, a block and a text, so every prompt is answered and the command runs to its end.
    ScriptedHost host({L"1", L"1", L"1", L"1"});
    EXPECT_TRUE(command.run(host, kLatin1CodePage).Succeeded()) << testing::PrintToString(std::wstring(command.word));
    for (const Question question : {Question::Uid, Question::Block, Question::Data}) {
      std::size_t asked = 0;
      for (const PromptSeen& prompt : host.Prompts()) asked += prompt.question == question ? 1 : 0;
      EXPECT_EQ(asked, command.asks.Asks(question) ? 1u : 0u)
          << testing::PrintToString(std::wstring(command.word)) << " question " << static_cast<int>(question);
    }
  }
  fake::Reset();
}

}  // namespace
