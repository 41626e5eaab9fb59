// What a script sees: the exit code and message of a command run through the
// window's block commands with a ConsoleHost, against fake entry points.
#include "batch/exit_code.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "console/command_line.h"
#include "console/operations.h"
#include "console/tessik_commands.h"
#include "device/blocks.h"
#include "device/head.h"
#include "runtime/ansi_text.h"
#include "runtime/exception.h"
#include "tests/console/recording_output.h"
#include "tests/unit/fake_library.h"

namespace {

// Runs the console commands against fake entry points and checks exit codes, printed results, log
// lines and JSON. Install prepares a test: it resets the fake library, puts its entry points in
// place, with or without TSK_Read, and last sets the script of results they return. The fake is
// shared by all tests and records the calls made to it, so a test can count opens and closes
// afterwards, and has to reset it for the next one. RecordingOutput keeps results and log lines
// apart. The usage tests need no library, as they look at the arguments and the parsed file alone.
void Install(const fake::Script& script, bool withRead = true) {
  fake::Reset();
  ASSERT_TRUE(fake::Install(withRead ? std::vector<std::string>{} : std::vector<std::string>{"TSK_Read"}));
  fake::Library().script = script;
}

// Compares the full text of Describe, so a call with another number does not count: OpenCall(5)
// leaves out an open of UID 9. A call that was never made gives 0.
std::size_t Count(const std::string& call) {
  std::size_t n = 0;
  for (const fake::Call& c : fake::Library().calls) n += c.Describe() == call ? 1 : 0;
  return n;
}

struct Case {
  const char* name;
  CommandId command;
  // What the fake entry points return during the run.
  fake::Script script;
  // UID, block and text in this order and as typed. A read leaves the text empty.
  PromptAnswers answers;
  Failure failure;
  ExitCode code;
  // Compared as a whole; empty on success.
  std::wstring message;
  // False stands for a library that did not load. It comes last so that the other rows can leave
  // it out.
  bool loaded = true;
};

fake::Script With(std::int32_t find, std::int32_t open, std::int32_t operationResult) {
  fake::Script s;
  s["TSK_Find"] = find;
  s["TSK_Open"] = open;
  s["TSK_Write"] = operationResult;
  s["TSK_Read"] = operationResult;
  return s;
}

// Negative results are errors, and zero or more is success: a write that returns 3 passes, while
// -6 gives LibraryError. The message shows the error in decimal and as 32 bits in hexadecimal, so
// -6 reads FFFFFFFA. Finding 0 dongles is a failure of its own, NoDongle, but ends with the same
// exit code as a library error.
const Case kCases[] = {
    {"WriteOk", CommandId::Write, With(1, 7, 0), {L"5", L"0", L"hi"}, Failure::None, ExitCode::Success, L""},
    {"WritePositiveResultIsSuccess",
     CommandId::Write,
     With(2, 7, 3),
     {L"5", L"0", L"hi"},
     Failure::None,
     ExitCode::Success,
     L""},
    {"ReadOk", CommandId::Read, With(1, 7, 0), {L"5", L"0", L""}, Failure::None, ExitCode::Success, L""},
    {"FindError",
     CommandId::Write,
     With(-5, 7, 0),
     {L"5", L"0", L"hi"},
     Failure::LibraryError,
     ExitCode::LibraryError,
     L"TSK_Find failed with error -5 (FFFFFFFB)"},
    {"NoDongle",
     CommandId::Read,
     With(0, 7, 0),
     {L"5", L"0", L""},
     Failure::NoDongle,
     ExitCode::LibraryError,
     L"no dongle is attached"},
    {"UnknownUid",
     CommandId::Write,
     With(1, -1, 0),
     {L"9", L"0", L"hi"},
     Failure::LibraryError,
     ExitCode::LibraryError,
     L"TSK_Open failed with error -1 (FFFFFFFF)"},
    {"WriteError",
     CommandId::Write,
     With(1, 7, -6),
     {L"5", L"0", L"hi"},
     Failure::LibraryError,
     ExitCode::LibraryError,
     L"TSK_Write failed with error -6 (FFFFFFFA)"},
    {"ReadError",
     CommandId::Read,
     With(1, 7, -5),
     {L"5", L"9", L""},
     Failure::LibraryError,
     ExitCode::LibraryError,
     L"TSK_Read failed with error -5 (FFFFFFFB)"},
    {"UidNotANumber",
     CommandId::Write,
     With(1, 7, 0),
     {L"12x", L"0", L"hi"},
     Failure::BadNumber,
     ExitCode::BadUsage,
     L"'12x' is not a valid integer value."},
    {"BlockNotANumber",
     CommandId::Read,
     With(1, 7, 0),
     {L"5", L"", L""},
     Failure::BadNumber,
     ExitCode::BadUsage,
     L"'' is not a valid integer value."},
    {"TextNotInCodePage",
     CommandId::Write,
     With(1, 7, 0),
     {L"5", L"0", L"\u4E2D"},
     Failure::BadText,
     ExitCode::BadUsage,
     L"The text contains characters that the system code page (28591) can not hold; nothing was written to the "
     L"dongle."},
    {"NotLoaded",
     CommandId::Write,
     With(1, 7, 0),
     {L"5", L"0", L"hi"},
     Failure::LibraryMissing,
     ExitCode::LibraryMissing,
     L"Tessik.dll is not loaded",
     false},
};

// Test names show the case name, not its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class BlockExitCodeTest : public testing::TestWithParam<Case> {};

TEST_P(BlockExitCodeTest, MapsTheOutcomeAndClosesWhatItOpened) {
  const Case& c = GetParam();
  Install(c.script);
  if (!c.loaded) LibraryHandle = nullptr;
  std::vector<std::wstring> log;
  const BlockRun run = RunBlock(CommandOf(c.command), c.answers, kLatin1CodePage,
                                [&log](std::wstring_view line) { log.emplace_back(line); });
  EXPECT_EQ(run.failure, c.failure);
  EXPECT_EQ(ExitCodeFor(run.failure), c.code);
  EXPECT_EQ(run.message, c.message);
  // Opened once at most, and closed exactly once when opened.
  const bool opened = c.script["TSK_Open"] >= 0 && Count(fake::Called(fake::TSK_Open, 1, 5)) == 1;
  EXPECT_EQ(Count(fake::Called(fake::TSK_Close, 7)), opened ? 1u : 0u);
  EXPECT_TRUE(fake::OpensAndClosesBalance(fake::Library().calls));
  fake::Reset();
}

INSTANTIATE_TEST_SUITE_P(Outcomes, BlockExitCodeTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

TEST(ExitCode, EveryFailureHasItsCode) {
  // Eight failures share five codes: NoDongle goes with LibraryError, and BadNumber and BadText go
  // with BadUsage. A new Failure needs a row added here by hand.
  const std::pair<Failure, ExitCode> table[] = {
      {Failure::None, ExitCode::Success},
      {Failure::LibraryError, ExitCode::LibraryError},
      {Failure::NoDongle, ExitCode::LibraryError},
      {Failure::BadUsage, ExitCode::BadUsage},
      {Failure::BadNumber, ExitCode::BadUsage},
      {Failure::BadText, ExitCode::BadUsage},
      {Failure::LibraryMissing, ExitCode::LibraryMissing},
      {Failure::Mismatch, ExitCode::Mismatch},
  };
  for (const auto& [failure, code] : table) EXPECT_EQ(ExitCodeFor(failure), code) << static_cast<int>(failure);
  // Scripts compare the number and not the name, so this ties the name to the 3 that the help
  // documents.
  EXPECT_EQ(static_cast<int>(ExitCode::LibraryMissing), 3);
  // In each of these pairs the code with the larger number wins, whichever side it stands on.
  EXPECT_EQ(Worse(ExitCode::Mismatch, ExitCode::LibraryError), ExitCode::Mismatch);
  EXPECT_EQ(Worse(ExitCode::Success, ExitCode::BadUsage), ExitCode::BadUsage);
  EXPECT_EQ(Worse(ExitCode::LibraryError, ExitCode::Success), ExitCode::LibraryError);
}

TEST(RunRead, PrintsTheTextOrTheWholeBlockAsHex) {
  fake::Script script = With(1, 7, 0);
  // The block holds five Latin-1 bytes of text, a zero byte and "old" behind it. The text ends at
  // the zero byte, and only the hex form shows the rest. The zero is added as a character because
  // it would end a literal, and the literal is split so that \xDF does not take the e as a digit.
  script.readFill = std::string(
                        "Gr\xFC\xDF"
                        "e") +
                    '\0' + "old";
  Install(script);
  // Shared by both runs: results[0] is the text and results[1] the hex form of the same block.
  RecordingOutput output;
  Arguments arguments;
  arguments.command = TessikCommandOf(L"read");
  arguments.uid = L"5";
  arguments.block = L"0";
  EXPECT_EQ(RunRead(arguments, kLatin1CodePage, output), ExitCode::Success);
  arguments.hex = true;
  EXPECT_EQ(RunRead(arguments, kLatin1CodePage, output), ExitCode::Success);
  ASSERT_EQ(output.results.size(), 2u);
  EXPECT_EQ(output.results[0], L"Gr\u00FC\u00DFe");
  // Nine bytes are set, five of text, the zero and three of "old", which makes 18 digits. A block
  // of 512 bytes has 1024 digits, so 1006 zeros fill up the rest.
  EXPECT_EQ(output.results[1], L"4772FCDF65006F6C64" + std::wstring(1024 - 18, L'0'));
  // After the run with --hex the last log line still shows the text, not the digits.
  EXPECT_EQ(output.log.back(), L"Data read from the dongle: Gr\u00FC\u00DFe");
  fake::Reset();
}

TEST(RunBatch, ReportsEachFailedRowAndEndsWithTheWorstCode) {
  fake::Script script = With(1, 7, 0);
  script.readFill = "stored";  // every read-back gives this
  Install(script);
  const ParsedBatchFile file = ParseBatchFile("uid,block,text\n5,0,stored\n5,1,other\n9,2,stored\n5,3,stored\n");
  RecordingOutput output;
  Arguments arguments;
  arguments.command = TessikCommandOf(L"batch");
  arguments.file = L"rows.csv";
  EXPECT_EQ(RunBatch(arguments, file, kLatin1CodePage, output), ExitCode::Mismatch);
  const std::vector<std::wstring> expected = {
      L"rows.csv: line 3: read back \"stored\", not the text written",
      L"3 written, 1 failed",
  };
  EXPECT_EQ(output.log, expected);
  EXPECT_TRUE(output.results.empty());
  // Every row is written and read back.
  EXPECT_EQ(Count(fake::Called(fake::TSK_Open, 1, 5)), 6u);
  EXPECT_EQ(Count(fake::Called(fake::TSK_Close, 7)), 8u);
  EXPECT_TRUE(fake::OpensAndClosesBalance(fake::Library().calls));
  fake::Reset();
}

TEST(RunBatch, NeedsTskReadOnlyToVerify) {
  Arguments arguments;
  arguments.command = TessikCommandOf(L"batch");
  arguments.file = L"rows.csv";
  // The library can write but not read back, so a batch that verifies must be refused as a whole.
  Install(With(1, 7, 0), /*withRead=*/false);
  RecordingOutput noRead;
  EXPECT_EQ(RunBatch(arguments, ParseBatchFile("uid,block,text\n5,0,a\n"), kLatin1CodePage, noRead),
            ExitCode::LibraryMissing);
  EXPECT_EQ(noRead.log, std::vector<std::wstring>{L"Can not run the command: Tessik.dll does not export TSK_Read"});
  // Not even a find was called: the missing export is noticed before the first row is touched, so
  // no dongle is left half done.
  EXPECT_TRUE(fake::Library().calls.empty());
  // Without verification nothing is read, and the same library is enough.
  arguments.verify = false;
  RecordingOutput noVerify;
  EXPECT_EQ(RunBatch(arguments, ParseBatchFile("uid,block,text\n5,0,a\n"), kLatin1CodePage, noVerify),
            ExitCode::Success);
  EXPECT_EQ(noVerify.log, std::vector<std::wstring>{L"1 written, 0 failed"});
  fake::Reset();
}

// Every argument is checked before the library is loaded: each problem names where it is.
struct UsageCase {
  const char* name;
  const wchar_t* command;
  PromptAnswers answers;  // --uid, --block, --text
  std::string csv;        // batch
  // In the order in which they are reported, and not just the first one: a bad UID and a bad block
  // give two entries. Empty when the arguments are fine.
  std::vector<std::wstring> problems;
};

void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class UsageProblemsTest : public testing::TestWithParam<UsageCase> {};

TEST_P(UsageProblemsTest, NameTheOptionOrTheLineAndColumn) {
  const UsageCase& c = GetParam();
  Arguments arguments;
  arguments.command = TessikCommandOf(c.command);
  // ASSERT, so that a name without a command stops the case before the pointer is used.
  ASSERT_NE(arguments.command, nullptr) << testing::PrintToString(std::wstring(c.command));
  arguments.uid = c.answers.uid;
  arguments.block = c.answers.block;
  arguments.text = c.answers.text;
  // Set for all the commands, but only the problems of a batch begin with it.
  arguments.file = L"rows.csv";
  // For commands other than batch the csv is empty, which ParseBatchFile takes as a file without a
  // header. That fault must not turn up among their problems, as ReadIsFine shows.
  EXPECT_EQ(UsageProblems(arguments, ParseBatchFile(c.csv), kLatin1CodePage), c.problems);
}

// Has to stand above kUsageCases: both are built at start-up in the order of the file, and the
// rows there copy this string.
const std::wstring kOverTheLimit = L"the text has " + std::to_wstring(kTextLimit + 1) + L" characters; at most " +
                                   std::to_wstring(kTextLimit) + L" fit";

const UsageCase kUsageCases[] = {
    {"ReadIsFine", L"read", {L"$1F", L"-1", L""}, "", {}},
    {"WriteIsFine", L"write", {L"5", L"0", L"Gr\u00FC\u00DFe"}, "", {}},
    {"FindTakesNoNumbers", L"find", {L"x", L"y", L""}, "", {}},
    {"BadBlock", L"read", {L"1", L"7q", L""}, "", {L"--block: '7q' is not a valid integer value."}},
    {"BadUidAndBlock",
     L"write",
     {L"", L"1.5", L"a"},
     "",
     {L"--uid: '' is not a valid integer value.", L"--block: '1.5' is not a valid integer value."}},
    {"TextTooLong", L"write", {L"1", L"0", std::wstring(kTextLimit + 1, L'a')}, "", {L"--text: " + kOverTheLimit}},
    {"TextNotInCodePage",
     L"write",
     {L"1", L"0", L"\u20AC"},
     "",
     {L"--text: The text contains characters that the system code page (28591) can not hold; nothing was written "
      L"to the dongle."}},
    {"BatchRows",
     L"batch",
     {},
     "uid,block,text\n5,0,fine\n5x,0,a\n5,2,\"" + std::string(kTextLimit + 1, 'a') + "\"\n5,$G,a\n",
     {L"rows.csv: line 3, column 1 (uid): '5x' is not a valid integer value.",
      L"rows.csv: line 4, column 3 (text): " + kOverTheLimit,
      L"rows.csv: line 5, column 2 (block): '$G' is not a valid integer value."}},
    {"BatchHex",
     L"batch",
     {},
     "uid,block,text,hex\n5,0,,4142\n5,1,,41G2\n5,2,,414\n5,3,a,41\n5,4,,4100\n5,0,,\"" +
         std::string(2 * kReadBufferSize, 'F') + "\"\n",
     {L"rows.csv: line 3, column 4 (hex): 'G' at 3 is no hexadecimal digit",
      L"rows.csv: line 4, column 4 (hex): an odd number of hexadecimal digits: two make a byte",
      L"rows.csv: line 5: a row gives its text or its bytes in hex, not both",
      L"rows.csv: line 6, column 4 (hex): byte 2 is 00, where a block's text ends",
      L"rows.csv: line 7, column 4 (hex): the bytes are 513, more than the 512 a block gives back"}},
    {"BatchFile",
     L"batch",
     {},
     "uid,block,text\n5,0,a\n5,0\n",
     {L"rows.csv: line 3: expected 3 fields (uid,block,text), found 2"}},
};
INSTANTIATE_TEST_SUITE_P(Arguments, UsageProblemsTest, testing::ValuesIn(kUsageCases),
                         [](const testing::TestParamInfo<UsageCase>& param) { return std::string(param.param.name); });

// A batch refused before it began answers a script in JSON as one that ran: each problem
// where it is, and the summary last.
TEST(RefusedBatchJson, NamesEachProblemsLineAndColumnAndEndsWithTheSummary) {
  Arguments arguments;
  arguments.command = TessikCommandOf(L"batch");
  arguments.file = L"bad.csv";
  arguments.json = true;
  const std::wstring summary =
      L"{\"command\":\"batch\",\"summary\":true,\"written\":0,\"failed\":0,\"notDone\":3,\"interrupted\":false,"
      L"\"ok\":false}";
  EXPECT_EQ(RefusedBatchJson(arguments, ParseBatchFile("uid,block,text\n5,0,a\nzz,0,b\n5,1,,\n"), kLatin1CodePage, L""),
            (std::vector<std::wstring>{L"{\"command\":\"batch\",\"line\":3,\"column\":1,\"ok\":false,\"message\":"
                                       L"\"bad.csv: line 3, column 1 (uid): 'zz' is not a valid integer value.\"}",
                                       summary}));
  // Not CSV: the line alone; a file not read at all: the reasons alone.
  arguments.check = true;
  EXPECT_EQ(RefusedBatchJson(arguments, ParseBatchFile("uid,block,text\n1,0\n"), kLatin1CodePage, L"").front(),
            L"{\"command\":\"batch\",\"line\":2,\"column\":null,\"ok\":false,\"message\":"
            L"\"bad.csv: line 2: expected 3 fields (uid,block,text), found 2\"}");
  EXPECT_EQ(RefusedBatchJson(arguments, {}, kLatin1CodePage, L"can not read the file bad.csv: gone"),
            (std::vector<std::wstring>{
                L"{\"command\":\"batch\",\"line\":null,\"column\":null,\"ok\":false,\"message\":"
                L"\"can not read the file bad.csv: gone\"}",
                L"{\"command\":\"batch\",\"summary\":true,\"match\":0,\"differ\":0,\"failed\":0,\"notDone\":0,"
                L"\"interrupted\":false,\"ok\":false}"}));
}

TEST(JoinedReasons, LeaveOutTheFullStopBeforeTheNext) {
  EXPECT_EQ(JoinedReasons({L"'zz' is not a valid integer value.", L"nothing was written"}),
            L"'zz' is not a valid integer value; nothing was written");
  EXPECT_EQ(JoinedReasons({L"--block: '7q' is not a valid integer value."}),
            L"--block: '7q' is not a valid integer value.");
}

// The longest text of hiragana, three bytes each in UTF-8 and two in code page 932: refused
// where that is more than the 512 bytes a block gives back.
TEST(UsageProblems, RefuseTheLongestTextWhereItNeedsMoreBytesThanAReadGivesBack) {
  if (AnsiCodePage() == kLatin1CodePage) GTEST_SKIP() << "the native model knows ISO 8859-1 only";
  Arguments arguments;
  arguments.command = TessikCommandOf(L"write");
  arguments.uid = L"1";
  arguments.block = L"0";
  for (std::size_t i = 0; i < kTextLimit; ++i) arguments.text += L"\u3042";
  for (const auto& [codePage, bytes] : {std::pair{65001u, 3 * kTextLimit}, std::pair{932u, 2 * kTextLimit}}) {
    const std::vector<std::wstring> refused = {L"--text: The text needs " + std::to_wstring(bytes) +
                                               L" bytes in code page " + std::to_wstring(codePage) +
                                               L", more than the 512 a block gives back; nothing was written to "
                                               L"the dongle."};
    EXPECT_EQ(UsageProblems(arguments, {}, codePage), bytes > 512 ? refused : std::vector<std::wstring>{}) << codePage;
  }
}

// The JSON a script reads from each command, every field of it, on each kind of path.
struct JsonCase {
  const char* name;
  const wchar_t* command;
  std::vector<std::wstring> flags;  // --hex, --check, --no-verify
  fake::Script script;
  std::vector<std::string> missing;  // fake::kLibraryItself: not loaded
  // One entry for each line printed. find, write and read give one; a batch gives one for each row
  // and then a summary, or a single line when the library is not loaded.
  std::vector<std::wstring> json;
};

void PrintTo(const JsonCase& c, std::ostream* os) { *os << c.name; }

class JsonOutputTest : public testing::TestWithParam<JsonCase> {
 protected:
  // Done here and not at the end of the test, so that the shared fake is also reset when an ASSERT
  // leaves the test early.
  void TearDown() override { fake::Reset(); }
};

TEST_P(JsonOutputTest, GivesEveryFieldOnEveryPath) {
  const JsonCase& c = GetParam();
  fake::Reset();
  // Called directly, since the helper at the top can leave out TSK_Read only, while a case here
  // names what is missing.
  ASSERT_TRUE(fake::Install(c.missing));
  fake::Library().script = c.script;
  Arguments arguments;
  arguments.command = TessikCommandOf(c.command);
  ASSERT_NE(arguments.command, nullptr) << testing::PrintToString(std::wstring(c.command));
  arguments.json = true;
  // All the commands get the same values, and each may print only the fields it has: the line of
  // find shows neither UID nor block.
  arguments.uid = L"5";
  arguments.block = L"1";
  arguments.text = L"stored";
  arguments.file = L"rows.csv";
  for (const std::wstring& flag : c.flags) {
    // Joined with the earlier value, so that a later flag in the list does not clear one that is
    // already set.
    arguments.hex = arguments.hex || flag == L"--hex";
    arguments.check = arguments.check || flag == L"--check";
  }
  RecordingOutput output;
  // Two rows, so that a read-back of "stored" agrees with the first and differs from the second.
  const ParsedBatchFile file = ParseBatchFile("uid,block,text\n5,1,stored\n6,2,other\n");
  // Goes through the command's own run function, so the link from word to function is covered too.
  arguments.command->run(arguments, file, kLatin1CodePage, output);
  // Whole lines are compared, so the order of the fields is fixed as well as their values.
  EXPECT_EQ(output.results, c.json);
}

// Find, open, write and read succeed, and a read gives "stored" whatever was written before it.
fake::Script Stored() {
  fake::Script s = With(1, 7, 0);
  s.readFill = "stored";
  return s;
}

// Holds the closing brace too, so a row can append it as the end of its object. It must stand
// above kJsonCases, whose rows copy it at start-up.
const std::wstring kNotLoadedMessage = L"\"message\":\"Tessik.dll is not loaded\"}";

// result is the number from the call that decided the outcome: 0 after a good write, -1 from the
// open, -5 from the find, and null when no call was made. hid is null unless the open succeeded. A
// message appears only with ok false. In ReadHex "stored" is 6 bytes or 12 digits, so 1012 zeros
// follow. The rows of a batch carry the field read only where it differs from the text.
const JsonCase kJsonCases[] = {
    {"Find", L"find", {}, With(16, 7, 0), {}, {L"{\"command\":\"find\",\"result\":16,\"ok\":true}"}},
    {"FindNone",
     L"find",
     {},
     With(0, 7, 0),
     {},
     {L"{\"command\":\"find\",\"result\":0,\"ok\":false,\"message\":\"no dongle is attached\"}"}},
    {"FindNotLoaded",
     L"find",
     {},
     {},
     {fake::kLibraryItself},
     {L"{\"command\":\"find\",\"result\":null,\"ok\":false," + kNotLoadedMessage}},
    {"Write",
     L"write",
     {},
     With(1, 7, 0),
     {},
     {L"{\"command\":\"write\",\"uid\":5,\"block\":1,\"result\":0,\"hid\":4660,\"text\":\"stored\",\"ok\":true}"}},
    {"WriteOpenFails",
     L"write",
     {},
     With(1, -1, 0),
     {},
     {L"{\"command\":\"write\",\"uid\":5,\"block\":1,\"result\":-1,\"hid\":null,\"text\":\"stored\",\"ok\":false,"
      L"\"message\":\"TSK_Open failed with error -1 (FFFFFFFF)\"}"}},
    {"WriteWithoutTskWrite",
     L"write",
     {},
     With(1, 7, 0),
     {"TSK_Write"},
     {L"{\"command\":\"write\",\"uid\":5,\"block\":1,\"result\":null,\"hid\":null,\"text\":\"stored\",\"ok\":false,"
      L"\"message\":\"Tessik.dll does not export TSK_Write\"}"}},
    {"ReadHex",
     L"read",
     {L"--hex"},
     Stored(),
     {},
     {L"{\"command\":\"read\",\"uid\":5,\"block\":1,\"result\":0,\"hid\":4660,\"text\":\"stored\",\"hex\":"
      L"\"73746F726564" +
      std::wstring(1024 - 12, L'0') + L"\",\"ok\":true}"}},
    {"ReadFindFails",
     L"read",
     {},
     With(-5, 7, 0),
     {},
     {L"{\"command\":\"read\",\"uid\":5,\"block\":1,\"result\":-5,\"hid\":null,\"text\":\"\",\"ok\":false,"
      L"\"message\":\"TSK_Find failed with error -5 (FFFFFFFB)\"}"}},
    {"ReadNotLoaded",
     L"read",
     {},
     {},
     {fake::kLibraryItself},
     {L"{\"command\":\"read\",\"uid\":5,\"block\":1,\"result\":null,\"hid\":null,\"text\":\"\",\"ok\":false," +
      kNotLoadedMessage}},
    {"Batch",
     L"batch",
     {},
     Stored(),
     {},
     {L"{\"command\":\"batch\",\"uid\":5,\"block\":1,\"result\":0,\"hid\":4660,\"line\":2,\"text\":\"stored\","
      L"\"outcome\":\"written\",\"ok\":true}",
      L"{\"command\":\"batch\",\"uid\":6,\"block\":2,\"result\":0,\"hid\":4660,\"line\":3,\"text\":\"other\",\"read\":"
      L"\"stored\","
      L"\"outcome\":\"failed\",\"ok\":false,\"message\":\"read back \\\"stored\\\", not the text written\"}",
      L"{\"command\":\"batch\",\"summary\":true,\"written\":1,\"failed\":1,\"notDone\":0,\"interrupted\":false,"
      L"\"ok\":false}"}},
    {"BatchCheck",
     L"batch",
     {L"--check"},
     Stored(),
     {},
     {L"{\"command\":\"batch\",\"uid\":5,\"block\":1,\"result\":0,\"hid\":4660,\"line\":2,\"text\":\"stored\","
      L"\"outcome\":\"match\",\"ok\":true}",
      L"{\"command\":\"batch\",\"uid\":6,\"block\":2,\"result\":0,\"hid\":4660,\"line\":3,\"text\":\"other\",\"read\":"
      L"\"stored\","
      L"\"outcome\":\"differ\",\"ok\":false,\"message\":\"reads \\\"stored\\\", not the row's text\"}",
      L"{\"command\":\"batch\",\"summary\":true,\"match\":1,\"differ\":1,\"failed\":0,\"notDone\":0,"
      L"\"interrupted\":false,\"ok\":false}"}},
    {"BatchNotLoaded",
     L"batch",
     {},
     {},
     {fake::kLibraryItself},
     {L"{\"command\":\"batch\",\"ok\":false," + kNotLoadedMessage}},
};
INSTANTIATE_TEST_SUITE_P(Commands, JsonOutputTest, testing::ValuesIn(kJsonCases),
                         [](const testing::TestParamInfo<JsonCase>& param) { return std::string(param.param.name); });

TEST(RunBatch, CheckReadsAndComparesAndNeverWrites) {
  Install(Stored(), /*withRead=*/true);
  ASSERT_TRUE(fake::Install({"TSK_Write"})) << "a library without TSK_Write still checks";
  fake::Library().script = Stored();
  Arguments arguments;
  arguments.command = TessikCommandOf(L"batch");
  arguments.file = L"rows.csv";
  arguments.check = true;
  RecordingOutput output;
  const ParsedBatchFile file = ParseBatchFile("uid,block,text\n5,1,stored\n6,2,other\n7,3,stored\n");
  EXPECT_EQ(RunBatch(arguments, file, kLatin1CodePage, output), ExitCode::Mismatch);
  EXPECT_EQ(output.log, (std::vector<std::wstring>{L"rows.csv: line 3: reads \"stored\", not the row's text",
                                                   L"2 match, 1 differ, 0 failed"}));
  for (const fake::Call& call : fake::Library().calls) EXPECT_NE(call.name, "TSK_Write") << call.Describe();
  EXPECT_EQ(Count(fake::Called(fake::TSK_Read, 7, 2)), 1u);
  EXPECT_TRUE(fake::OpensAndClosesBalance(fake::Library().calls));
  fake::Reset();
}

// Dongle 9 is not attached.
std::int32_t TSK_API OpenAllBut9(std::int32_t mode, std::int32_t uid, std::int32_t* hardwareId) {
  // The fake's TSK_Open is not reached for this UID, so the call is recorded here to keep the list
  // complete for OpensAndClosesBalance. Its negative result marks an open that has nothing to
  // close.
  if (uid == 9) {
    fake::Call call;
    call.name = "TSK_Open";
    call.numbers = {mode, uid};
    call.result = -1;
    fake::Library().calls.push_back(call);
    return -1;
  }
  // Other UIDs go on to the fake, which follows the script.
  return fake::TSK_Open(mode, uid, hardwareId);
}

TEST(RunBatch, CheckCountsARowThatCannotBeReadAsFailedNotAsDiffering) {
  // Has to come before the replacement of TSK_Open, as it puts the usual entry points in place.
  Install(Stored());
  ::TSK_Open = &OpenAllBut9;
  Arguments arguments;
  arguments.command = TessikCommandOf(L"batch");
  arguments.file = L"rows.csv";
  arguments.check = true;
  arguments.json = true;
  RecordingOutput output;
  const ParsedBatchFile file = ParseBatchFile("uid,block,text\n5,1,stored\n6,2,other\n9,3,stored\n");
  EXPECT_EQ(RunBatch(arguments, file, kLatin1CodePage, output), ExitCode::Mismatch) << "the worst of 4 and 1";
  // With --json the log is still written, next to the JSON results.
  EXPECT_EQ(output.log, (std::vector<std::wstring>{L"rows.csv: line 3: reads \"stored\", not the row's text",
                                                   L"rows.csv: line 4: TSK_Open failed with error -1 (FFFFFFFF)",
                                                   L"1 match, 1 differ, 1 failed"}));
  // Three rows and the summary. ASSERT, as the checks below index into the list.
  ASSERT_EQ(output.results.size(), 4u);
  // Index 2 is the row of UID 9. No text was read that could be compared, so it counts as failed:
  // 1 match, 1 differ and 1 failed make up the three rows.
  EXPECT_NE(output.results[2].find(L"\"outcome\":\"failed\",\"ok\":false,"), std::wstring::npos);
  EXPECT_EQ(output.results[3],
            L"{\"command\":\"batch\",\"summary\":true,\"match\":1,\"differ\":1,\"failed\":1,"
            L"\"notDone\":0,\"interrupted\":false,\"ok\":false}");
  EXPECT_TRUE(fake::OpensAndClosesBalance(fake::Library().calls));
  fake::Reset();
}

TEST(Quiet, LeavesOutTheLogButSaysWhatFailed) {
  Arguments arguments;
  arguments.command = TessikCommandOf(L"read");
  arguments.uid = L"5";
  arguments.block = L"1";
  arguments.quiet = true;
  Install(Stored());
  RecordingOutput ok;
  EXPECT_EQ(RunRead(arguments, kLatin1CodePage, ok), ExitCode::Success);
  EXPECT_EQ(ok.results, std::vector<std::wstring>{L"stored"});
  // Quiet empties the log only; the text that was read is still given as a result.
  EXPECT_TRUE(ok.log.empty());

  Install(With(1, -1, 0));
  // A new output for each part, so that lines of an earlier run can not be taken for those of this
  // one.
  RecordingOutput failed;
  EXPECT_EQ(RunRead(arguments, kLatin1CodePage, failed), ExitCode::LibraryError);
  // One line with the program's name in front takes the place of the usual log.
  EXPECT_EQ(failed.log, std::vector<std::wstring>{L"tessik: TSK_Open failed with error -1 (FFFFFFFF)"});

  arguments.command = TessikCommandOf(L"batch");
  arguments.file = L"rows.csv";
  Install(Stored());
  RecordingOutput batch;
  EXPECT_EQ(RunBatch(arguments, ParseBatchFile("uid,block,text\n5,1,stored\n6,2,other\n"), kLatin1CodePage, batch),
            ExitCode::Mismatch);
  // The closing count, here 1 written and 1 failed, is left out, while the line of the failed row
  // stays.
  EXPECT_EQ(batch.log, std::vector<std::wstring>{L"rows.csv: line 3: read back \"stored\", not the text written"});
  fake::Reset();
}

TEST(Guarded, ReportsAFailureOfTheProgramItselfWithAMessageOfItsOwn) {
  struct Thrown {
    std::function<ExitCode()> command;
    std::wstring log;
  };
  // Running out of memory has a wording of its own. Exception brings a wide message and
  // runtime_error a narrow one, and both end up behind the same prefix. The lambdas name their
  // return type because a body that only throws would be deduced as void.
  const Thrown cases[] = {
      {[]() -> ExitCode { throw std::bad_alloc(); }, L"tessik: out of memory; the command did not finish"},
      {[]() -> ExitCode { throw Exception(L"the block is gone"); }, L"tessik: the command failed: the block is gone"},
      {[]() -> ExitCode { throw std::runtime_error("broken"); }, L"tessik: the command failed: broken"},
  };
  for (const Thrown& c : cases) {
    RecordingOutput output;
    // The exception must not leave Guarded: it becomes an exit code, with one log line to explain
    // it.
    EXPECT_EQ(Guarded(c.command, output), ExitCode::Unexpected);
    EXPECT_EQ(output.log, std::vector<std::wstring>{c.log});
  }
  RecordingOutput quiet;
  // A command that returns keeps its code, even a bad one, and Guarded adds nothing to the log.
  EXPECT_EQ(Guarded([] { return ExitCode::Mismatch; }, quiet), ExitCode::Mismatch);
  EXPECT_TRUE(quiet.log.empty());
}

TEST(RunFind, PrintsTheCountOrNothing) {
  struct FindCase {
    std::int32_t found;
    ExitCode code;
    std::vector<std::wstring> results;
    std::vector<std::wstring> log;
  };
  const FindCase cases[] = {
      {16, ExitCode::Success, {L"16"}, {L"Find: 10 tessik;"}},
      {0, ExitCode::LibraryError, {L"0"}, {L"ERROR: Not found any tessik", L"tessik: no dongle is attached"}},
      {-5,
       ExitCode::LibraryError,
       {},
       {L"ERROR: FFFFFFFB; Please refer to Developer Guide for error descriptions.",
        L"tessik: TSK_Find failed with error -5 (FFFFFFFB)"}},
  };
  for (const FindCase& c : cases) {
    Install(With(c.found, 7, 0));
    RecordingOutput output;
    EXPECT_EQ(RunFind(Arguments{}, output), c.code) << c.found;
    EXPECT_EQ(output.results, c.results) << c.found;
    EXPECT_EQ(output.log, c.log) << c.found;
  }
  fake::Reset();
  RecordingOutput missing;
  EXPECT_EQ(RunFind(Arguments{}, missing), ExitCode::LibraryMissing);
}

}  // namespace
