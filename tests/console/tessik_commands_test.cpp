// tessik's table of commands: the window's commands under their list's words, and the
// generic runner for a window command that has no row of the console's own.
#include "console/tessik_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/open_dongle.h"
#include "console/command_line.h"
#include "console/operations.h"
#include "device/blocks.h"
#include "runtime/ansi_text.h"
#include "tests/console/recording_output.h"
#include "tests/unit/fake_library.h"

namespace {

TEST(TessikCommands, HaveEveryWindowCommandUnderItsListWordAndNoWordTwice) {
  for (const CommandInfo& command : kCommands) {
    const TessikCommand* row = TessikCommandOf(command.word);
    ASSERT_NE(row, nullptr) << testing::PrintToString(std::wstring(command.word));
    EXPECT_EQ(row->window, &command) << testing::PrintToString(std::wstring(command.word));
  }
  std::set<std::wstring> words;
  for (const TessikCommand& row : TessikCommands()) {
    EXPECT_TRUE(words.insert(row.word).second) << testing::PrintToString(row.word);
  }
}

// A window command that tessik has no row for: it opens the dongle, asks for the block
// and gives back a text, calling no operation of its own.
CommandOutcome Peek(CommandHost& host, unsigned) {
  CommandOutcome ended;
  const auto dongle = OpenDongle(host, Echo::Off, ended);
  if (!dongle) return ended;
  const auto block = Ask(host, Question::Block);
  if (!block) return {.step = CommandStep::Block};
  return {.step = CommandStep::Operation, .result = 0, .bytes = "peeked at " + ToLibraryText(*block, kLatin1CodePage)};
}

// Its id is not looked at: the row is run through its own run.
constexpr CommandInfo kPeek{CommandId::Read,
                            L"peek",
                            L"Peek",
                            &Peek,
                            {&TSK_Find, &TSK_Open, &TSK_Close, nullptr},
                            L"TSK_Peek",
                            {.uid = true, .block = true},
                            Echo::Off,
                            L"peeked at ",
                            L"shows block N of dongle UID"};

TEST(WindowCommandRow, HasARequiredOptionForEachPromptAndAHelpOfItsOwn) {
  struct RowCase {
    Prompts asks;
    std::vector<std::wstring> options;
    std::wstring usage;  // the start of its help
  };
  const RowCase cases[] = {
      {{.uid = true, .block = true},
       {L"--uid", L"--block"},
       L"Usage: tessik peek --uid UID --block N [--json] [--quiet]\n"},
      {{.uid = true, .block = true, .data = true},
       {L"--uid", L"--block", L"--text"},
       L"Usage: tessik peek --uid UID --block N --text TEXT [--json] [--quiet]\n"},
      {{.data = true}, {L"--text"}, L"Usage: tessik peek --text TEXT [--json] [--quiet]\n"},
      {{}, {}, L"Usage: tessik peek [--json] [--quiet]\nAs the window's Peek does: shows block N of dongle UID."},
  };
  for (const RowCase& c : cases) {
    CommandInfo command = kPeek;
    command.asks = c.asks;
    const TessikCommand row = WindowCommandRow(command);
    EXPECT_EQ(row.word, L"peek");
    EXPECT_EQ(row.window, &command);
    std::vector<std::wstring> options;
    for (const Option& o : row.options) {
      EXPECT_TRUE(o.hasValue && o.required) << testing::PrintToString(std::wstring(o.name));
      options.emplace_back(o.name);
    }
    EXPECT_EQ(options, c.options);
    EXPECT_TRUE(UsageText(&row).starts_with(c.usage)) << testing::PrintToString(UsageText(&row));
    EXPECT_NE(UsageText(&row).find(L"6  the program itself failed"), std::wstring::npos);
  }
}

TEST(RunWindowCommand, PrintsTheTextItGaveBackOrAnswersInJson) {
  struct RunCase {
    const char* name;
    std::int32_t open;
    bool json;
    bool quiet;
    ExitCode code;
    std::vector<std::wstring> results;
    std::vector<std::wstring> log;
  };
  const RunCase cases[] = {
      {"Text", 7, false, false, ExitCode::Success, {L"peeked at 2"}, {L"Find: 1 tessik;"}},
      {"Json",
       7,
       true,
       false,
       ExitCode::Success,
       {L"{\"command\":\"peek\",\"uid\":5,\"block\":2,\"result\":0,\"hid\":null,\"text\":\"peeked at 2\",\"ok\":true}"},
       {L"Find: 1 tessik;"}},
      {"OpenFails",
       -1,
       false,
       false,
       ExitCode::LibraryError,
       {},
       {L"Find: 1 tessik;", L"ERROR: FFFFFFFF; Please refer to Developer Guide for error descriptions.",
        L"tessik: TSK_Open failed with error -1 (FFFFFFFF)"}},
      {"OpenFailsQuietly",
       -1,
       false,
       true,
       ExitCode::LibraryError,
       {},
       {L"tessik: TSK_Open failed with error -1 (FFFFFFFF)"}},
      {"OpenFailsInJson",
       -1,
       true,
       true,
       ExitCode::LibraryError,
       {L"{\"command\":\"peek\",\"uid\":5,\"block\":2,\"result\":-1,\"hid\":null,\"text\":\"\",\"ok\":false,"
        L"\"message\":\"TSK_Open failed with error -1 (FFFFFFFF)\"}"},
       {L"tessik: TSK_Open failed with error -1 (FFFFFFFF)"}},
  };
  const TessikCommand row = WindowCommandRow(kPeek);
  for (const RunCase& c : cases) {
    fake::Reset();
    ASSERT_TRUE(fake::Install());
    fake::Library().script["TSK_Open"] = c.open;
    Arguments arguments;
    arguments.command = &row;
    arguments.uid = L"5";
    arguments.block = L"2";
    arguments.json = c.json;
    arguments.quiet = c.quiet;
    RecordingOutput output;
    EXPECT_EQ(row.run(arguments, {}, kLatin1CodePage, output), c.code) << c.name;
    EXPECT_EQ(output.results, c.results) << c.name;
    EXPECT_EQ(output.log, c.log) << c.name;
    EXPECT_TRUE(fake::OpensAndClosesBalance(fake::Library().calls)) << c.name;
  }
  fake::Reset();
}

TEST(WindowCommandRow, ChecksTheAnswersOfItsPromptsOnly) {
  CommandInfo command = kPeek;
  command.asks = {.block = true, .data = true};
  const TessikCommand row = WindowCommandRow(command);
  Arguments arguments;
  arguments.command = &row;
  arguments.uid = L"not checked";
  arguments.block = L"7q";
  arguments.text = std::wstring(kTextLimit + 1, L'a');
  EXPECT_EQ(UsageProblems(arguments, {}, kLatin1CodePage),
            (std::vector<std::wstring>{L"--block: '7q' is not a valid integer value.",
                                       L"--text: the text has " + std::to_wstring(kTextLimit + 1) +
                                           L" characters; at most " + std::to_wstring(kTextLimit) + L" fit"}));
  arguments.block = L"$1F";
  arguments.text = L"fine";
  EXPECT_EQ(UsageProblems(arguments, {}, kLatin1CodePage), std::vector<std::wstring>{});
}

// A new option is one row: the synopsis, the usage line, its help line with its range
// and the check before the library is loaded all come from it.
std::wstring CountProblem(const std::wstring& value, unsigned) {
  return value.find_first_not_of(L"0123456789") == std::wstring::npos ? L"" : L"'" + value + L"' is no count";
}

TEST(OptionRows, GiveTheSynopsisTheUsageLineTheHelpAndTheCheck) {
  TessikCommand row = WindowCommandRow(kPeek);
  row.options.push_back({.name = L"--retries",
                         .hasValue = true,
                         .required = false,
                         .placeholder = L"N",
                         .help = L"how often to try again",
                         .range = L"0 to 9",
                         .value = &Arguments::file,
                         .check = CountProblem});
  row.options.push_back(
      {.name = L"--dry", .hasValue = false, .required = false, .help = L"opens nothing", .shortName = L"-d"});
  EXPECT_EQ(SynopsisOf(row), L"--uid UID --block N [--retries N] [--dry]");
  const std::wstring help = UsageText(&row);
  EXPECT_TRUE(help.starts_with(L"Usage: tessik peek --uid UID --block N [--retries N] [--dry] [--json] [--quiet]\n"))
      << testing::PrintToString(help);
  for (const wchar_t* line : {L"\n  --uid UID    the UID of the dongle to open (a 32-bit integer)\n",
                              L"\n  --retries N  how often to try again (0 to 9)\n",
                              L"\n  -d, --dry    opens nothing\n", L"\n  -q, --quiet  no log lines"}) {
    EXPECT_NE(help.find(line), std::wstring::npos) << testing::PrintToString(std::wstring(line)) << "\n"
                                                   << testing::PrintToString(help);
  }
  Arguments arguments;
  arguments.command = &row;
  arguments.uid = L"1";
  arguments.block = L"x";
  arguments.file = L"3x";
  EXPECT_EQ(UsageProblems(arguments, {}, kLatin1CodePage),
            (std::vector<std::wstring>{L"--block: 'x' is not a valid integer value.", L"--retries: '3x' is no count"}));
}

TEST(OptionRows, OfEveryCommandAreInItsSynopsisAndHelp) {
  for (const TessikCommand& command : TessikCommands()) {
    const std::wstring help = UsageText(&command);
    for (const Option& o : command.options) {
      EXPECT_NE(SynopsisOf(command).find(o.name), std::wstring::npos) << testing::PrintToString(command.word);
      EXPECT_NE(help.find(std::wstring(o.name) + L" "), std::wstring::npos) << testing::PrintToString(command.word);
      EXPECT_FALSE(o.help.empty()) << testing::PrintToString(std::wstring(o.name));
      EXPECT_NE(help.find(o.help), std::wstring::npos) << testing::PrintToString(std::wstring(o.name));
    }
  }
}

}  // namespace

// The help states the text limit the commands hold a text to, however its lines are wrapped.
TEST(TessikHelp, StatesTheTextLimitOfTheCommandsThatTakeAText) {
  const std::wstring limit = L"A text has at most " + std::to_wstring(kTextLimit) + L" characters";
  for (const wchar_t* word : {L"write", L"batch"}) {
    const TessikCommand* command = TessikCommandOf(word);
    ASSERT_NE(command, nullptr) << testing::PrintToString(std::wstring(word));
    std::wstring help = UsageText(command);
    std::replace(help.begin(), help.end(), L'\n', L' ');
    EXPECT_NE(help.find(limit), std::wstring::npos) << testing::PrintToString(UsageText(command));
  }
}
