// The command line: every command and option, and the ways it can be bad usage.
#include "console/command_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/tessik_commands.h"
#include "device/blocks.h"

namespace {

// Feeds lists of command line words to ParseArguments and checks what they come to, then checks
// the help that UsageText gives. Two parameterized suites drive the parser: one compares the
// resulting Arguments field by field with a Case row, the other folds the outcome into a single
// line through Describe and compares that line with a FormCase. NameOf gives both of them the word
// to start from. The tests after them look at the flags that the parser reports next to the
// arguments, which have to be right even when the words are bad, and at the general help and the
// help of each command in TessikCommands().
struct Case {
  const char* name;
  // The words as they follow the program name, which is not among them. The list may be empty:
  // that is the case Nothing.
  std::vector<std::wstring> words;
  // Expected when the words are good usage: the command's word, "help" or "version".
  std::wstring command = L"help";
  // The defaults of this field and the later ones are expectations as well: a good case that
  // leaves a field out requires the parser to leave it empty or at its default. Rows are filled by
  // position, so a new field in the middle would shift the values of every longer row.
  std::wstring uid = {};
  std::wstring block = {};
  std::wstring text = {};
  // True when the word after --text is a single dash. The expected text is then empty, because the
  // parser only notes where the text comes from.
  bool textFromInput = false;
  std::wstring file = {};
  // Like json below, off unless the flag is among the words.
  bool hex = false;
  bool json = false;
  // The one flag that is on by default; --no-verify turns it off. A row with an error has to write
  // out true here to reach the error field behind it.
  bool verify = true;
  // Otherwise: a part of the reason given.
  std::wstring error = {};
};

const Case kCases[] = {
    {"Help", {L"--help"}, L"help"},
    {"Version", {L"--version"}, L"version"},
    {"Find", {L"find"}, L"find"},
    {"FindJson", {L"find", L"--json"}, L"find", {}, {}, {}, false, {}, false, true},
    {"Write",
     {L"write", L"--uid", L"-1163005939", L"--block", L"2", L"--text", L"Hi there"},
     L"write",
     L"-1163005939",
     L"2",
     L"Hi there"},
    {"WriteOptionsInAnyOrder",
     {L"write", L"--text", L"x", L"--json", L"--block", L"$1F", L"--uid", L" 7"},
     L"write",
     L" 7",
     L"$1F",
     L"x",
     false,
     {},
     false,
     true},
    {"WriteTextLooksLikeAnOption",
     {L"write", L"--uid", L"1", L"--block", L"0", L"--text", L"--json"},
     L"write",
     L"1",
     L"0",
     L"--json"},
    {"WriteEmptyText", {L"write", L"--uid", L"1", L"--block", L"0", L"--text", L""}, L"write", L"1", L"0", L""},
    {"WriteTextFromInput",
     {L"write", L"--uid", L"1", L"--block", L"0", L"--text", L"-"},
     L"write",
     L"1",
     L"0",
     L"",
     true},
    {"WriteTextAtTheLimit",
     {L"write", L"--uid", L"1", L"--block", L"0", L"--text", std::wstring(kTextLimit, L'a')},
     L"write",
     L"1",
     L"0",
     std::wstring(kTextLimit, L'a')},
    // A UID that number entry rejects is not bad usage yet: the command reports it as the prompt would.
    {"WriteUidKeptAsTyped",
     {L"write", L"--uid", L"12x", L"--block", L"0", L"--text", L"t"},
     L"write",
     L"12x",
     L"0",
     L"t"},
    {"Read", {L"read", L"--uid", L"5", L"--block", L"-1"}, L"read", L"5", L"-1"},
    {"ReadHexJson",
     {L"read", L"--hex", L"--uid", L"5", L"--json", L"--block", L"4"},
     L"read",
     L"5",
     L"4",
     {},
     false,
     {},
     true,
     true},
    {"Batch", {L"batch", L"rows.csv"}, L"batch", {}, {}, {}, false, L"rows.csv"},
    {"BatchNoVerify",
     {L"batch", L"--no-verify", L"C:\\a b\\rows.csv", L"--json"},
     L"batch",
     {},
     {},
     {},
     false,
     L"C:\\a b\\rows.csv",
     false,
     true,
     false},

    {"Nothing", {}, L"help", {}, {}, {}, false, {}, false, false, true, L"no command"},
    {"UnknownCommand",
     {L"frobnicate"},
     L"help",
     {},
     {},
     {},
     false,
     {},
     false,
     false,
     true,
     L"unknown command 'frobnicate'"},
    {"CommandsAreCaseSensitive", {L"Find"}, L"help", {}, {}, {}, false, {}, false, false, true, L"unknown command"},
    {"HelpWithMore", {L"--help", L"find", L"x"}, L"help", {}, {}, {}, false, {}, false, false, true, L"--help"},
    {"MissingUid",
     {L"write", L"--block", L"0", L"--text", L"t"},
     L"help",
     {},
     {},
     {},
     false,
     {},
     false,
     false,
     true,
     L"needs the option --uid"},
    {"MissingText",
     {L"write", L"--uid", L"1", L"--block", L"0"},
     L"help",
     {},
     {},
     {},
     false,
     {},
     false,
     false,
     true,
     L"needs the option --text"},
    {"MissingBlock",
     {L"read", L"--uid", L"1"},
     L"help",
     {},
     {},
     {},
     false,
     {},
     false,
     false,
     true,
     L"needs the option --block"},
    {"ValueMissing",
     {L"read", L"--block", L"1", L"--uid"},
     L"help",
     {},
     {},
     {},
     false,
     {},
     false,
     false,
     true,
     L"--uid needs a value"},
    // Given twice, an option counts once with its last value, as getopt-based tools take it.
    {"RepeatedOption", {L"read", L"--uid", L"1", L"--uid", L"2", L"--block", L"0"}, L"read", L"2", L"0"},
    {"RepeatedFlag", {L"find", L"--json", L"--json"}, L"find", {}, {}, {}, false, {}, false, true},
    {"OptionOfAnotherCommand",
     {L"write", L"--uid", L"1", L"--block", L"0", L"--text", L"t", L"--hex"},
     L"help",
     {},
     {},
     {},
     false,
     {},
     false,
     false,
     true,
     L"does not take the option '--hex'"},
    {"UnknownOption",
     {L"find", L"--all"},
     L"help",
     {},
     {},
     {},
     false,
     {},
     false,
     false,
     true,
     L"does not take the option '--all'"},
    {"StrayWord",
     {L"read", L"--uid", L"1", L"--block", L"0", L"extra"},
     L"help",
     {},
     {},
     {},
     false,
     {},
     false,
     false,
     true,
     L"unexpected word 'extra'"},
    {"BatchWithoutFile",
     {L"batch", L"--no-verify"},
     L"help",
     {},
     {},
     {},
     false,
     {},
     false,
     false,
     true,
     L"needs the name of a CSV file"},
    {"BatchTwoFiles",
     {L"batch", L"a.csv", L"b.csv"},
     L"help",
     {},
     {},
     {},
     false,
     {},
     false,
     false,
     true,
     L"unexpected word 'b.csv'"},
    {"TextOverTheLimit",
     {L"write", L"--uid", L"1", L"--block", L"0", L"--text", std::wstring(kTextLimit + 1, L'a')},
     L"help",
     {},
     {},
     {},
     false,
     {},
     false,
     false,
     true,
     std::to_wstring(kTextLimit + 1) + L" characters; at most " + std::to_wstring(kTextLimit)},
    {"TextWithLineBreak",
     {L"write", L"--uid", L"1", L"--block", L"0", L"--text", L"a\nb"},
     L"help",
     {},
     {},
     {},
     false,
     {},
     false,
     false,
     true,
     L"line break"},
};

// The command's word, or "help" or "version".
std::wstring NameOf(const Arguments& a) {
  // A command that is set gives its own word. Without one only help and version remain, and the
  // version flag decides between them. The help of a single command is also just "help" here;
  // Describe adds the topic.
  if (a.command) return a.command->word;
  return a.version ? L"version" : L"help";
}

// Test names show the case name, not its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Holds no state; TEST_P needs a fixture class that fixes the type of the parameter.
class ParseArgumentsTest : public testing::TestWithParam<Case> {};

// topic, quiet, check and fileFromInput are not compared in this test. A case about one of them
// belongs in kForms, where Describe shows it.
TEST_P(ParseArgumentsTest, GivesTheCommandOrTheReason) {
  const Case& c = GetParam();
  const ParsedArguments parsed = ParseArguments(c.words);
  // The error field picks the branch, so a row for bad usage must carry some part of its reason;
  // with an empty one it would be tested as good usage.
  if (!c.error.empty()) {
    ASSERT_FALSE(parsed.arguments.has_value());
    // A part of the reason is enough, which leaves the wording around it free to change.
    EXPECT_NE(parsed.error.find(c.error), std::wstring::npos) << testing::PrintToString(parsed.error);
    return;
  }
  // ASSERT and not EXPECT, because the next line dereferences the optional, which must not happen
  // when it is empty.
  ASSERT_TRUE(parsed.arguments.has_value()) << testing::PrintToString(parsed.error);
  const Arguments& a = *parsed.arguments;
  // Fields that the command does not take are compared too, so a value that lands in the wrong
  // field fails the case.
  EXPECT_EQ(NameOf(a), c.command);
  EXPECT_EQ(a.uid, c.uid);
  EXPECT_EQ(a.block, c.block);
  EXPECT_EQ(a.text, c.text);
  EXPECT_EQ(a.textFromInput, c.textFromInput);
  EXPECT_EQ(a.file, c.file);
  EXPECT_EQ(a.hex, c.hex);
  EXPECT_EQ(a.json, c.json);
  EXPECT_EQ(a.verify, c.verify);
}

// The lambda puts the row's name in place of a running index, as in
// Words/ParseArgumentsTest.GivesTheCommandOrTheReason/Help. The names must be unique within the
// suite and hold only letters, digits and underscores, so a row name takes no blank or dash.
INSTANTIATE_TEST_SUITE_P(Words, ParseArgumentsTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// The conventions of other command-line tools: each case's words and what they come to,
// written as "command field=value ..." or "error: part of the reason".
std::wstring Describe(const ParsedArguments& parsed) {
  // Returns before the optional is dereferenced, as bad words leave it empty.
  if (!parsed.arguments) return L"error: " + parsed.error;
  const Arguments& a = *parsed.arguments;
  std::wstring d = NameOf(a);
  // Empty values are left out, so the line can not tell an option with an empty value from one
  // that was not given: "read --uid= --block 0" comes to "read block=0".
  const auto field = [&d](const wchar_t* name, const std::wstring& value) {
    if (!value.empty()) d += L" " + std::wstring(name) + L"=" + value;
  };
  const auto flag = [&d](const wchar_t* name, bool on) {
    if (on) d += L" " + std::wstring(name);
  };
  // Null for the general help: "--help" comes to "help", and "write --help" to "help topic=write".
  if (a.topic) d += L" topic=" + a.topic->word;
  // The order of these calls is fixed and part of every expected line. The words "batch --json --
  // -rows.csv" come to "batch file=-rows.csv json", although the flag was typed first.
  field(L"uid", a.uid);
  field(L"block", a.block);
  field(L"text", a.text);
  field(L"file", a.file);
  // One word stands for both sources. "batch -" gives "batch file=- stdin", while "batch -- -"
  // means a file with that name and gives "batch file=-". The file field is the same in both, so
  // only this flag tells them apart.
  flag(L"stdin", a.textFromInput || a.fileFromInput);
  flag(L"hex", a.hex);
  flag(L"json", a.json);
  flag(L"quiet", a.quiet);
  flag(L"check", a.check);
  // Inverted, as verify is on by default: the word appears only where --no-verify was given.
  flag(L"no-verify", !a.verify);
  return d;
}

// The whole outcome is one string here, so a row needs no filler for fields that keep their
// defaults.
struct FormCase {
  const char* name;
  std::vector<std::wstring> words;
  std::wstring expected;  // an error: its start only
};

// Stands in the namespace of FormCase, where gtest finds it by the type of the argument.
void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

class ConventionTest : public testing::TestWithParam<FormCase> {};

TEST_P(ConventionTest, ReadsTheWordsAsOtherToolsDo) {
  const FormCase& c = GetParam();
  const std::wstring described = Describe(ParseArguments(c.words));
  // For an error only the start has to agree, so the reason may go on after it. Any other line has
  // to match exactly, and an extra flag in the description fails the case.
  if (c.expected.starts_with(L"error: ")) {
    EXPECT_TRUE(described.starts_with(c.expected)) << testing::PrintToString(described);
  } else {
    EXPECT_EQ(described, c.expected);
  }
}

const FormCase kForms[] = {
    {"ValuesAfterEquals", {L"write", L"--uid=-3", L"--block=$1F", L"--text=a=b"}, L"write uid=-3 block=$1F text=a=b"},
    {"EmptyValueAfterEquals", {L"read", L"--uid=", L"--block", L"0"}, L"read block=0"},
    {"FlagTakesNoValue", {L"find", L"--json=yes"}, L"error: the option --json takes no value"},
    {"DashesEndTheOptions",
     {L"write", L"--uid", L"1", L"--block", L"0", L"--", L"--json"},
     L"write uid=1 block=0 text=--json"},
    {"DashAfterDashesIsTheText",
     {L"write", L"--uid", L"1", L"--block", L"0", L"--", L"-"},
     L"write uid=1 block=0 text=-"},
    {"TextGivenTwice",
     {L"write", L"--uid", L"1", L"--block", L"0", L"--text", L"a", L"--", L"b"},
     L"error: the text is given twice"},
    {"FileAfterDashes", {L"batch", L"--json", L"--", L"-rows.csv"}, L"batch file=-rows.csv json"},
    {"FlagsBeforeTheCommand",
     {L"--json", L"--quiet", L"read", L"--uid", L"1", L"--block", L"2"},
     L"read uid=1 block=2 json quiet"},
    {"FlagBeforeAndAfter", {L"--json", L"find", L"--json"}, L"find json"},
    {"QuietAddedByAWrapper", {L"--quiet", L"batch", L"f.csv", L"--quiet"}, L"batch file=f.csv quiet"},
    {"LastValueCounts", {L"read", L"--uid", L"1", L"--block=0", L"--uid=2", L"--block", L"3"}, L"read uid=2 block=3"},
    {"ShortQuiet", {L"-q", L"batch", L"f.csv", L"-q"}, L"batch file=f.csv quiet"},
    {"ShortHelp", {L"-h"}, L"help"},
    {"WindowsHelp", {L"/?"}, L"help"},
    {"WindowsHelpOfACommand", {L"/?", L"write"}, L"help topic=write"},
    // Before the check of the required options.
    {"CommandWindowsHelp", {L"write", L"/?"}, L"help topic=write"},
    {"CommandDashQuestionMark", {L"batch", L"-?"}, L"help topic=batch"},
    {"HelpSwitchAsAValue",
     {L"write", L"--uid", L"1", L"--block", L"0", L"--text", L"/?"},
     L"write uid=1 block=0 text=/?"},
    {"HelpSwitchAfterDashes",
     {L"write", L"--uid", L"1", L"--block", L"0", L"--", L"-?"},
     L"write uid=1 block=0 text=-?"},
    {"ShortVersion", {L"-V"}, L"version"},
    {"VersionInJson", {L"--json", L"--version"}, L"version json"},
    {"VersionThenJson", {L"--version", L"--json"}, L"version json"},
    {"VersionThenACommand", {L"--version", L"find"}, L"error: --version takes nothing after it"},
    {"ValueOptionBeforeTheCommand", {L"--uid", L"1", L"read"}, L"error: unknown option '--uid'"},
    {"OptionsBeforeNothing", {L"--quiet"}, L"error: no command given"},
    {"CommandHelp", {L"write", L"--help"}, L"help topic=write"},
    {"CommandHelpAmongOptions", {L"batch", L"rows.csv", L"-h"}, L"help topic=batch"},
    {"HelpCommand", {L"help", L"read"}, L"help topic=read"},
    {"HelpAlone", {L"help"}, L"help"},
    {"HelpOfHelp", {L"help", L"help"}, L"help"},
    {"HelpOptionOfHelp", {L"--help", L"help"}, L"help"},
    {"HelpOfHelpAndMore", {L"help", L"help", L"read"}, L"error: 'help' takes one command at most"},
    {"HelpOfAnUnknownCommand", {L"help", L"frobnicate"}, L"error: unknown command 'frobnicate'"},
    {"HelpOptionThenCommand", {L"--help", L"batch"}, L"help topic=batch"},
    {"BatchFromInput", {L"batch", L"-"}, L"batch file=- stdin"},
    {"BatchFileCalledDash", {L"batch", L"--", L"-"}, L"batch file=-"},
    {"Quiet", {L"batch", L"rows.csv", L"--quiet"}, L"batch file=rows.csv quiet"},
    {"Check", {L"batch", L"--check", L"rows.csv"}, L"batch file=rows.csv check"},
    {"CheckWritesNothingToVerify",
     {L"batch", L"rows.csv", L"--check", L"--no-verify"},
     L"error: --check writes nothing"},
    {"CheckIsForBatchOnly",
     {L"read", L"--uid", L"1", L"--block", L"0", L"--check"},
     L"error: 'read' does not take the option '--check'"},
};
// A new row in kForms is all a new test needs; its name becomes the last part of the test name.
INSTANTIATE_TEST_SUITE_P(Conventions, ConventionTest, testing::ValuesIn(kForms),
                         [](const testing::TestParamInfo<FormCase>& param) { return std::string(param.param.name); });

TEST(ParseArguments, SaysWhenThereIsNoCommandSoThatTheShortUsageIsShown) {
  for (const std::vector<std::wstring>& words : {std::vector<std::wstring>{}, {L"--quiet"}, {L"-q", L"--json"}}) {
    const ParsedArguments parsed = ParseArguments(words);
    EXPECT_FALSE(parsed.arguments.has_value());
    EXPECT_TRUE(parsed.noCommand) << words.size();
  }
  EXPECT_FALSE(ParseArguments({L"frobnicate"}).noCommand);
}

TEST(ParseArguments, SaysWhetherJsonWasAskedForEvenWhenTheWordsAreBad) {
  // --block is missing, so the words are bad and arguments is empty. json is therefore read from
  // the result itself, which lets a caller report the error in the form that was asked for.
  EXPECT_TRUE(ParseArguments({L"read", L"--json", L"--uid", L"1"}).json);
  EXPECT_FALSE(ParseArguments({L"read", L"--uid", L"1"}).json);
}

TEST(UsageText, DocumentsEveryExitCode) {
  // The null pointer stands for the general help. The commands' own helps are added behind it, so
  // each of them has to list all the exit codes.
  std::vector<const TessikCommand*> topics = {nullptr};
  // A reference, so that the address kept is that of the list's element; a copy would be gone
  // after each turn of the loop.
  for (const TessikCommand& command : TessikCommands()) topics.push_back(&command);
  for (const TessikCommand* const topic : topics) {
    const std::wstring usage = UsageText(topic);
    // The two blanks after each number are part of what is looked for, so a change in the column
    // layout shows up here as well as a change of the words.
    for (const wchar_t* line :
         {L"0  success", L"1  the library reported an error or found no dongle", L"2  bad usage",
          L"3  Tessik.dll could not be loaded", L"4  a batch row did not read back as written",
          L"5  the result could not be written to standard output", L"6  the program itself failed"}) {
      EXPECT_NE(usage.find(line), std::wstring::npos) << testing::PrintToString(std::wstring(line));
    }
  }
}

// Each help states what --quiet keeps, in a whole sentence.
TEST(UsageText, SaysWhatQuietKeeps) {
  std::vector<const TessikCommand*> topics = {nullptr};
  for (const TessikCommand& command : TessikCommands()) topics.push_back(&command);
  for (const TessikCommand* const topic : topics) {
    // The blanks in front and the line break at the end belong to the pattern, so the sentence has
    // to stand on one line and stop there.
    EXPECT_NE(UsageText(topic).find(L"  no log lines and no progress on standard error; errors are still reported, one "
                                    L"line each\n"),
              std::wstring::npos)
        << testing::PrintToString(topic ? topic->word : L"");
  }
}

TEST(UsageText, OpensWithThePurposeAndShowsAnExampleOfEachCommand) {
  const std::wstring usage = UsageText();
  EXPECT_TRUE(usage.starts_with(L"tessik writes one line of text into a data block of a Tessik dongle"));
  for (const wchar_t* example :
       {L"\n  tessik find\n", L"\n  tessik write --uid", L"\n  tessik read --uid", L"\n  tessik batch rows.csv"}) {
    // The line break in front pins each example to the start of a line. Only find is also pinned
    // at its end; the others may go on with their options.
    EXPECT_NE(usage.find(example), std::wstring::npos) << testing::PrintToString(std::wstring(example));
  }
  // The count in that log line is hexadecimal, 10 for 16 dongles, and the help has to say so.
  EXPECT_NE(usage.find(L"\"Find: 10 tessik;\" means 16 dongles"), std::wstring::npos);
  // Each command's own help starts with its usage line.
  for (const TessikCommand& command : TessikCommands()) {
    // The blank after the word makes sure that the whole word stands there and not just the
    // beginning of a longer one.
    EXPECT_TRUE(UsageText(&command).starts_with(L"Usage: tessik " + command.word + L" ")) << UsageText(&command);
  }
}

}  // namespace
