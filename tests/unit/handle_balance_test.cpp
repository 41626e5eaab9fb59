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
#include "app/texts.h"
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

  // The lines every command may log, from the tool's texts; a number shown in hex.
  const auto pattern = [](std::wstring text) {
    text = std::regex_replace(text, std::wregex(LR"([.^$|()\[\]{}*+?\\])"), LR"(\$&)");
    return std::regex_replace(text, std::wregex(L"%x"), L"[0-9A-F]+");
  };
  const std::wregex shared(pattern(kFoundLine) + L"|" + pattern(kNoneFoundLine) + L"|" + pattern(kLibraryErrorLine) +
                           L"|" + pattern(L"Can not run the command: ") + L".*");

  // The generator must reach every kind of ending, or the checks prove little.
  int opened = 0, operated = 0, raised = 0, refused = 0;
  for (int run = 0; run < 5000; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    fake::Library() = {};
    auto& script = fake::Library().script;
    for (std::int32_t& result : script.results) result = pickResult();
    script["TSK_Find"] = chance(70) ? std::uniform_int_distribution<std::int32_t>(1, 20)(random) : pickResult();
    script["TSK_Open"] = chance(80) ? std::uniform_int_distribution<std::int32_t>(0, 1000)(random) : pickResult();
    script.readFill = std::string(std::uniform_int_distribution<std::size_t>(0, kReadBufferSize)(random), 'r');

    std::vector<std::string> missing;
    if (!chance(97)) missing.push_back(fake::kLibraryItself);
    ForEachEntry([&](const auto&, const char* name) {
      if (!chance(97)) missing.push_back(name);
    });
    ASSERT_TRUE(fake::Install(missing));
    const CommandInfo& command =
        kCommands[std::uniform_int_distribution<std::size_t>(0, std::size(kCommands) - 1)(random)];
    bool complete = LibraryHandle != nullptr;
    ForEachEntry([&](const auto& entry, const char*) {
      const bool used = std::find(command.entries.begin(), command.entries.end(), &entry) != command.entries.end();
      complete = complete && (!used || entry != nullptr);
    });

    std::vector<PromptAnswer> answers;
    const std::wstring uid = chance(10) ? L"12x" : (chance(50) ? L"-1163005939" : L"$FFFFFFFF");
    answers.push_back(chance(10) ? kCancel : PromptAnswer(uid));
    answers.push_back(chance(10) ? kCancel : PromptAnswer(numbers[random() % numbers.size()]));
    answers.push_back(chance(10) ? kCancel : PromptAnswer(texts[random() % texts.size()]));
    ScriptedHost host(answers);

    // The dongle must already be closed while an error is on its way to the box.
    testing::AssertionResult balancedWhenDone = testing::AssertionSuccess();
    try {
      command.run(host, kLatin1CodePage);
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
                              [&call](const CommandInfo& listed) { return Narrow(listed.operation) == call.name; });
    }
    if (!complete) {
      EXPECT_TRUE(calls.empty()) << "called with an empty entry";
    }

    EXPECT_TRUE(fake::OpensAndClosesBalance(calls));

    // What a read shows of the fill: up to the buffer's last byte, which is never text.
    const std::wstring readText(std::min(script.readFill.size(), kReadBufferSize - 1), L'r');
    for (const auto& line : host.Log()) {
      // The echoed UID is the one line that is the user's own text.
      if (command.echo == Echo::On && line == uid) continue;
      if (line == command.okLine || line == command.okLine + readText) continue;
      EXPECT_TRUE(std::regex_match(line, shared)) << Narrow(line);
    }
    if (HasFailure()) return;
  }
  EXPECT_GT(opened, 1000);
  EXPECT_GT(operated, 500);
  EXPECT_GT(raised, 300);
  EXPECT_GT(refused, 300);
}

}  // namespace
