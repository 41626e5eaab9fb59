// tessik's table of commands: the window's commands under their list's words, and the
// generic runner for a window command that has no row of the console's own.
#include "console/tessik_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/open_dongle.h"
#include "batch/utf8.h"
#include "console/command_line.h"
#include "console/operations.h"
#include "device/blocks.h"
#include "runtime/ansi_text.h"
#include "tests/console/recording_output.h"
#include "tests/unit/fake_library.h"

namespace {

// Checks that the command table, the help and the option checks agree with each other and with the
// window's commands. A made-up window command, turned into a row by WindowCommandRow, is given
// other prompts, extended with options and run, so what is seen comes from the generic code and
// not from a row written by hand. Help and problems are compared as text, results and log lines
// through RecordingOutput. Only the test that runs the row needs the fake library, which it resets
// and installs for each case.
TEST(TessikCommands, HaveEveryWindowCommandUnderItsListWordAndNoWordTwice) {
  for (const CommandInfo& command : kCommands) {
    const TessikCommand* row = TessikCommandOf(command.word);
    ASSERT_NE(row, nullptr) << testing::PrintToString(std::wstring(command.word));
    // Compares addresses: the row must point at the entry of kCommands itself, not at an equal
    // copy.
    EXPECT_EQ(row->window, &command) << testing::PrintToString(std::wstring(command.word));
  }
  std::set<std::wstring> words;
  for (const TessikCommand& row : TessikCommands()) {
    // insert reports false in second for a word already in the set, so a failure names the
    // repeated word.
    EXPECT_TRUE(words.insert(row.word).second) << testing::PrintToString(row.word);
  }
}

// A window command that tessik has no row for: it opens the dongle, asks for the block
// and gives back a text, calling no operation of its own.
CommandOutcome Peek(CommandHost& host, unsigned) {
  // Filled in by OpenDongle when it gives back no dongle, and then returned as the outcome of the
  // whole command.
  CommandOutcome ended;
  // Held until Peek returns. There is no close call here, so closing is left to this object; the
  // test's balance check relies on that.
  const auto dongle = OpenDongle(host, Echo::Off, ended);
  if (!dongle) return ended;
  const auto block = Ask(host, Question::Block);
  // Without an answer the outcome names the step at which the command ended and carries no result.
  if (!block) return {.step = CommandStep::Block};
  // Sets no hardware ID, which is why the JSON expected below has "hid":null.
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
  // A set of prompts with the options and the opening of the help that must follow from it.
  struct RowCase {
    Prompts asks;
    std::vector<std::wstring> options;
    std::wstring usage;  // the start of its help
  };
  // The cases run from two prompts to three, one and none. The one without prompts also checks
  // that the description comes right after the usage line.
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
    // A copy, because kPeek is constant and only the prompts are to differ. The row keeps its
    // address, so the copy has to live as long as the row.
    CommandInfo command = kPeek;
    command.asks = c.asks;
    const TessikCommand row = WindowCommandRow(command);
    EXPECT_EQ(row.word, L"peek");
    EXPECT_EQ(row.window, &command);
    std::vector<std::wstring> options;
    for (const Option& o : row.options) {
      // A window prompt has to be answered, so its option can be neither a bare switch nor
      // optional.
      EXPECT_TRUE(o.hasValue && o.required) << testing::PrintToString(std::wstring(o.name));
      options.emplace_back(o.name);
    }
    // Compares the order too, which is the order in the usage line.
    EXPECT_EQ(options, c.options);
    EXPECT_TRUE(UsageText(&row).starts_with(c.usage)) << testing::PrintToString(UsageText(&row));
    // The exit codes belong to the help of a generated row as well.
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
  // Leaves out the UID, so the text given for it below must raise no problem although it is no
  // integer.
  command.asks = {.block = true, .data = true};
  const TessikCommand row = WindowCommandRow(command);
  Arguments arguments;
  arguments.command = &row;
  arguments.uid = L"not checked";
  arguments.block = L"7q";
  // One character over the limit, the shortest text that must be refused.
  arguments.text = std::wstring(kTextLimit + 1, L'a');
  // Both problems are reported in one go, in the order of the options, without a stop at the
  // first.
  EXPECT_EQ(UsageProblems(arguments, {}, kLatin1CodePage),
            (std::vector<std::wstring>{L"--block: '7q' is not a valid integer value.",
                                       L"--text: the text has " + std::to_wstring(kTextLimit + 1) +
                                           L" characters; at most " + std::to_wstring(kTextLimit) + L" fit"}));
  // An integer may also be given with a $ prefix, so not everything beyond digits is refused.
  arguments.block = L"$1F";
  arguments.text = L"fine";
  EXPECT_EQ(UsageProblems(arguments, {}, kLatin1CodePage), std::vector<std::wstring>{});
}

// A new option is one row: the synopsis, the usage line, its help line with its range
// and the check before the library is loaded all come from it; a count's value too.
TEST(OptionRows, GiveTheSynopsisTheUsageLineTheHelpTheCheckAndTheValue) {
  TessikCommand row = WindowCommandRow(kPeek);
  row.options.push_back(CountOption(L"--repeat", L"N", L"how often to do it again", {.most = 9, .byDefault = 1}));
  row.options.push_back(CountOption(L"--pause", L"MS", L"how long to wait in between", {.most = 250}));
  row.options.push_back(
      {.name = L"--dry", .hasValue = false, .required = false, .help = L"opens nothing", .shortName = L"-d"});
  EXPECT_EQ(SynopsisOf(row), L"--uid UID --block N [--repeat N] [--pause MS] [--dry]");
  const std::wstring help = UsageText(&row);
  EXPECT_TRUE(help.starts_with(
      L"Usage: tessik peek --uid UID --block N [--repeat N] [--pause MS] [--dry] [--json] [--quiet]\n"))
      << testing::PrintToString(help);
  for (const wchar_t* line : {L"\n  --uid UID    the UID of the dongle to open (a 32-bit integer)\n",
                              L"\n  --repeat N   how often to do it again (0 to 9, by default 1)\n",
                              L"\n  --pause MS   how long to wait in between (0 to 250)\n",
                              L"\n  -d, --dry    opens nothing\n", L"\n  -q, --quiet  no log lines"}) {
    EXPECT_NE(help.find(line), std::wstring::npos) << testing::PrintToString(std::wstring(line)) << "\n"
                                                   << testing::PrintToString(help);
  }

  // The counts' values as the parser leaves them: the given ones, as typed.
  struct CountCase {
    std::map<std::wstring, std::wstring> given;
    std::vector<std::wstring> problems;
    std::optional<std::int64_t> repeat = std::nullopt;
    std::optional<std::int64_t> pause = std::nullopt;
  };
  const CountCase cases[] = {
      {{}, {}, 1, std::nullopt},
      {{{L"--repeat", L"0"}, {L"--pause", L"250"}}, {}, 0, 250},
      {{{L"--repeat", L"09"}, {L"--pause", L"0"}}, {}, 9, 0},
      {{{L"--repeat", L"10"}, {L"--pause", L"251"}},
       {L"--repeat: '10' is not a whole number from 0 to 9", L"--pause: '251' is not a whole number from 0 to 250"}},
      {{{L"--repeat", L""}, {L"--pause", L"-1"}},
       {L"--repeat: '' is not a whole number from 0 to 9", L"--pause: '-1' is not a whole number from 0 to 250"}},
      {{{L"--repeat", L"3x"}, {L"--pause", L"99999999999999999999"}},
       {L"--repeat: '3x' is not a whole number from 0 to 9",
        L"--pause: '99999999999999999999' is not a whole number from 0 to 250"}},
      {{{L"--repeat", L"+1"}, {L"--pause", L" 1"}},
       {L"--repeat: '+1' is not a whole number from 0 to 9", L"--pause: ' 1' is not a whole number from 0 to 250"}},
  };
  for (const CountCase& c : cases) {
    Arguments arguments;
    arguments.command = &row;
    arguments.uid = L"1";
    arguments.block = L"x";
    arguments.values = c.given;
    std::vector<std::wstring> problems = {L"--block: 'x' is not a valid integer value."};
    problems.insert(problems.end(), c.problems.begin(), c.problems.end());
    EXPECT_EQ(UsageProblems(arguments, {}, kLatin1CodePage), problems) << testing::PrintToString(c.given);
    if (c.problems.empty()) {
      EXPECT_EQ(CountOf(arguments, L"--repeat"), c.repeat) << testing::PrintToString(c.given);
      EXPECT_EQ(CountOf(arguments, L"--pause"), c.pause) << testing::PrintToString(c.given);
    }
  }
  Arguments arguments;
  arguments.command = &row;
  EXPECT_THROW(CountOf(arguments, L"--dry"), std::logic_error);
  EXPECT_THROW(CountOf(arguments, L"--repeats"), std::logic_error);
}

// A count's value reaches the command by the option's name, in either form.
TEST(OptionRows, GiveACountItsValueFromTheWords) {
  const std::vector<std::wstring> station = {L"station", L"rows.csv", L"--record", L"r.csv"};
  EXPECT_EQ(CountOf(*ParseArguments(station).arguments, L"--wait"), std::nullopt);
  for (const std::wstring& wait : {std::wstring(L"--wait=5"), std::wstring(L"--wait")}) {
    std::vector<std::wstring> words = station;
    words.push_back(wait);
    if (wait == L"--wait") words.push_back(L"5");
    const ParsedArguments parsed = ParseArguments(words);
    ASSERT_TRUE(parsed.arguments) << testing::PrintToString(parsed.error);
    EXPECT_EQ(parsed.arguments->values, (std::map<std::wstring, std::wstring>{{L"--wait", L"5"}}));
    EXPECT_EQ(CountOf(*parsed.arguments, L"--wait"), 5);
  }
}

#if defined(TESSIK_SOURCE_DIR)
// The user's guide gives each count's range, and its default, where it names the option, as
// the help does: "`--wait SECONDS` (0 to 604800)".
TEST(OptionRows, OfEveryCountHaveTheirRangeInTheGuide) {
  std::ifstream file(std::string(TESSIK_SOURCE_DIR) + "/docs/tessik.md", std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  const std::wstring guide = std::regex_replace(FromUtf8(text.str()).value_or(L""), std::wregex(LR"(\s+)"), L" ");
  ASSERT_FALSE(guide.empty()) << "docs/tessik.md";
  std::size_t counts = 0;
  for (const TessikCommand& command : TessikCommands()) {
    for (const Option& o : command.options) {
      if (!o.count) continue;
      ++counts;
      const std::wstring stated = L"`" + std::wstring(o.name) + L" " + o.placeholder + L"` (" + o.range + L")";
      EXPECT_NE(guide.find(stated), std::wstring::npos) << "docs/tessik.md does not say " << ToUtf8(stated);
    }
  }
  EXPECT_GT(counts, 0u) << "no command has a count";
}
#endif

// Goes through the real table, so an option added to a command is covered without a new test.
TEST(OptionRows, OfEveryCommandAreInItsSynopsisAndHelp) {
  for (const TessikCommand& command : TessikCommands()) {
    const std::wstring help = UsageText(&command);
    for (const Option& o : command.options) {
      EXPECT_NE(SynopsisOf(command).find(o.name), std::wstring::npos) << testing::PrintToString(command.word);
      // The space after the name keeps an option from being found as the beginning of a longer
      // one.
      EXPECT_NE(help.find(std::wstring(o.name) + L" "), std::wstring::npos) << testing::PrintToString(command.word);
      // Needed besides the next check, because searching for an empty text always succeeds.
      EXPECT_FALSE(o.help.empty()) << testing::PrintToString(std::wstring(o.name));
      // The description has to appear in one piece, so the help may not break it across lines.
      EXPECT_NE(help.find(o.help), std::wstring::npos) << testing::PrintToString(std::wstring(o.name));
    }
  }
}

}  // namespace

// The help states the text limit the commands hold a text to, however its lines are wrapped.
TEST(TessikHelp, StatesTheTextLimitOfTheCommandsThatTakeAText) {
  // Built from kTextLimit, so a changed limit fails here until the help says the same.
  const std::wstring limit = L"A text has at most " + std::to_wstring(kTextLimit) + L" characters";
  for (const wchar_t* word : {L"write", L"batch"}) {
    const TessikCommand* command = TessikCommandOf(word);
    ASSERT_NE(command, nullptr) << testing::PrintToString(std::wstring(word));
    std::wstring help = UsageText(command);
    // Undoes the wrapping. This works as long as wrapped lines start without an indent, because
    // extra spaces would keep the sentence from matching.
    std::replace(help.begin(), help.end(), L'\n', L' ');
    // Prints the help as it was, with its line ends, not the joined copy.
    EXPECT_NE(help.find(limit), std::wstring::npos) << testing::PrintToString(UsageText(command));
  }
}
