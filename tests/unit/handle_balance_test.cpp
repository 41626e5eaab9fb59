// Thousands of command runs with random answers and random library results:
// after each, every dongle opened was closed exactly once with its own handle,
// nothing else was closed, nothing was called through an empty entry, and
// every log line is one the commands are allowed to write.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "app/block_commands.h"
#include "app/commands.h"
#include "device/blocks.h"
#include "device/head.h"
#include "runtime/ansi_text.h"
#include "runtime/exception.h"
#include "tests/unit/fake_library.h"
#include "tests/unit/scripted_host.h"

namespace {

class HandleBalance : public testing::Test {
 protected:
  void TearDown() override { fake::Reset(); }
};

std::string Narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out += (c < 128) ? static_cast<char>(c) : '?';
  return out;
}

TEST_F(HandleBalance, HoldsOverRandomRuns) {
  std::mt19937 random(1218);
  const auto chance = [&random](int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; };
  const auto pickResult = [&random, &chance]() -> std::int32_t {
    if (chance(20)) return -std::uniform_int_distribution<std::int32_t>(1, 1 << 30)(random);
    if (chance(15)) return 0;
    return std::uniform_int_distribution<std::int32_t>(1, 1 << 30)(random);
  };
  const std::vector<std::wstring> numbers = {L"0", L"2", L"9", L"-1", L"$FF", L"12x", L"", L" 7", L"x"};
  const std::vector<std::wstring> texts = {L"", L"Hi",
                                           L"Gr\x00FC\x00DF"
                                           L"e",
                                           L"\x20AC 5", std::wstring(kTextLimit, L'a')};

  const std::wregex allowed(
      LR"(Find: [0-9A-F]+ tessik;|ERROR: Not found any tessik|ERROR: [0-9A-F]+; Please refer to Developer Guide for error descriptions\.|Write OK|Data read from the dongle: .*|Can not run the command: .*)");

  // The generator must reach every kind of ending, or the checks prove little.
  int opened = 0, operated = 0, raised = 0, refused = 0;
  for (int run = 0; run < 5000; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    fake::Library() = {};
    auto& script = fake::Library().script;
    script.find = chance(70) ? std::uniform_int_distribution<std::int32_t>(1, 20)(random) : pickResult();
    script.open = chance(80) ? std::uniform_int_distribution<std::int32_t>(0, 1000)(random) : pickResult();
    script.write = pickResult();
    script.read = pickResult();
    script.readFill = std::string(std::uniform_int_distribution<std::size_t>(0, kReadBufferSize)(random), 'r');

    std::vector<std::string> missing;
    if (!chance(97)) missing.push_back(fake::kLibraryItself);
    ForEachEntry([&](const auto&, const char* name) {
      if (!chance(97)) missing.push_back(name);
    });
    ASSERT_TRUE(fake::Install(missing));
    const bool writing = chance(50);
    const bool complete =
        LibraryHandle && TSK_Find && TSK_Open && TSK_Close && (writing ? TSK_Write != nullptr : TSK_Read != nullptr);

    std::vector<PromptAnswer> answers;
    const std::wstring uid = chance(10) ? L"12x" : (chance(50) ? L"-1163005939" : L"$FFFFFFFF");
    answers.push_back(chance(10) ? kCancel : PromptAnswer(uid));
    answers.push_back(chance(10) ? kCancel : PromptAnswer(numbers[random() % numbers.size()]));
    answers.push_back(chance(10) ? kCancel : PromptAnswer(texts[random() % texts.size()]));
    ScriptedHost host(answers);

    // The dongle must already be closed while an error is on its way to the box.
    testing::AssertionResult balancedWhenDone = testing::AssertionSuccess();
    try {
      writing ? WriteBlock(host, kLatin1CodePage) : ReadBlock(host, kLatin1CodePage);
    } catch (const Exception&) {
      ++raised;
      balancedWhenDone = fake::OpensAndClosesBalance(fake::Library().calls);
    }
    EXPECT_TRUE(balancedWhenDone);

    const auto& calls = fake::Library().calls;
    refused += !complete;
    for (const auto& call : calls) {
      opened += call.name == "TSK_Open" && call.result >= 0;
      operated += std::any_of(std::begin(kCommands), std::end(kCommands),
                              [&call](const CommandInfo& command) { return Narrow(command.operation) == call.name; });
    }
    if (!complete) {
      EXPECT_TRUE(calls.empty()) << "called with an empty entry";
    }

    EXPECT_TRUE(fake::OpensAndClosesBalance(calls));

    for (const auto& line : host.Log()) {
      // The echoed UID is the one line that is the user's own text.
      if (writing && line == uid) continue;
      EXPECT_TRUE(std::regex_match(line, allowed)) << Narrow(line);
    }
    if (HasFailure()) return;
  }
  EXPECT_GT(opened, 1000);
  EXPECT_GT(operated, 500);
  EXPECT_GT(raised, 300);
  EXPECT_GT(refused, 300);
}

}  // namespace
