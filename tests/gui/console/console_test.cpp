// tessik.exe as a script runs it: real processes under Wine, the simulated library
// with several dongles, output through files; the journal proves every open closed once.

#include "command_steps.h"
#include "tessik_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "console/input_line.h"
#include "device/blocks.h"

namespace gui_tests {
namespace {

// The default dongle and generated ones with UIDs 1 to 3.
const std::string kSeveralDongles = "tessik-sim-state 1\ndongle uid=-1163005939 hid=12648430\nattach 3\n";

// Two uppercase digits for each byte, in the form the program's --hex output is compared with.
std::string HexOf(const std::string& bytes) {
  std::string text;
  char digits[3];
  for (const char c : bytes) {
    // The cast keeps bytes from 80 up from being sign-extended where char is signed: FC would
    // become FFFFFFFC, and the three-character buffer would cut that to "FF".
    std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(c));
    text += digits;
  }
  return text;
}

// The journal must also hold something, since one without any calls would count as balanced and
// prove nothing.
void ExpectBalanced(const TessikFolder& tessik) {
  const std::vector<std::string> journal = ReadLines(tessik.JournalPath());
  EXPECT_FALSE(journal.empty());
  EXPECT_EQ(UnbalancedHandles(journal), "");
}

struct RoundTrip {
  const char* name;
  std::wstring text;
  std::string codePageBytes;  // the text in code page 1252, as the library stores it
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case's name in its
// messages instead of the bytes of the struct.
void PrintTo(const RoundTrip& trip, std::ostream* os) { *os << trip.name; }

class WriteThenRead : public testing::TestWithParam<RoundTrip> {};

TEST_P(WriteThenRead, GivesBackTheTextAsTextHexAndJson) {
  const RoundTrip& trip = GetParam();
  TessikFolder tessik;
  tessik.WriteState(kSeveralDongles);

  const TessikResult write = tessik.Run({L"write", L"--uid", L"2", L"--block", L"3", L"--text", trip.text});
  EXPECT_EQ(write.exitCode, 0u) << write.err;
  EXPECT_EQ(write.out, "") << "write prints no result";
  EXPECT_EQ(LinesOf(write.err), (std::vector<std::string>{"Find: 4 tessik;", "2", "Write OK"}));

  const TessikResult read = tessik.Run({L"read", L"--uid", L"0x2", L"--block", L"3"});
  EXPECT_EQ(read.exitCode, 0u) << read.err;
  EXPECT_EQ(read.out, Utf8(trip.text) + "\n");
  EXPECT_EQ(LinesOf(read.err),
            (std::vector<std::string>{"Find: 4 tessik;", "Data read from the dongle: " + Utf8(trip.text)}));

  const TessikResult hex = tessik.Run({L"read", L"--uid", L"2", L"--block", L"3", L"--hex"});
  EXPECT_EQ(hex.exitCode, 0u);
  const std::string bytesHex = HexOf(trip.codePageBytes);
  // Every byte of the block, two digits each.
  EXPECT_EQ(hex.out, bytesHex + std::string(2 * (kReadBufferSize - 1) - bytesHex.size(), '0') + "\n");

  const TessikResult json = tessik.Run({L"read", L"--json", L"--uid", L"2", L"--block", L"3"});
  EXPECT_EQ(json.exitCode, 0u);
  std::string escaped;
  for (const char c : Utf8(trip.text)) {
    if (c == '"' || c == '\\') {
      escaped += '\\';
    }
    escaped += c;
  }
  EXPECT_EQ(json.out, "{\"command\":\"read\",\"uid\":2,\"block\":3,\"result\":0,\"hid\":1002,\"text\":\"" + escaped +
                          "\",\"ok\":true}\n");
  // Only dongle 2 holds it.
  const TessikResult other = tessik.Run({L"read", L"--uid", L"1", L"--block", L"3"});
  EXPECT_EQ(other.out, "\n");
  ExpectBalanced(tessik);
}

// The names become part of the test names, so they must be unique and consist of letters and
// digits. In the CodePage bytes the literal is split before the "e", because a hex escape takes in
// as many hex digits as follow and would read \xDFe as one character.
INSTANTIATE_TEST_SUITE_P(
    Texts, WriteThenRead,
    testing::Values(RoundTrip{"Ascii", L"Serial 0042, customer \"ACME\"", "Serial 0042, customer \"ACME\""},
                    RoundTrip{"CodePage", L"Gr\u00FC\u00DFe \u20AC",
                              "Gr\xFC\xDF"
                              "e \x80"},
                    RoundTrip{"Empty", L"", ""},
                    RoundTrip{"Longest", std::wstring(kTextLimit, L'x'), std::string(kTextLimit, 'x')},
                    // Characters of two UTF-8 bytes each, as many as the limit: it counts characters.
                    RoundTrip{"LongestOfUmlauts", std::wstring(kTextLimit, L'\u00FC'),
                              std::string(kTextLimit, '\xFC')}),
    [](const testing::TestParamInfo<RoundTrip>& param) { return std::string(param.param.name); });

// The byte-order mark, the line end and the second line must all stay out of the block. The UTF-8
// input has to arrive as the same characters that --text would give, which the read then prints as
// UTF-8 again.
TEST(Tessik, TakesTheTextFromStandardInputAsUtf8) {
  TessikFolder tessik;
  tessik.WriteState(kSeveralDongles);
  // The text "-" stands for standard input. The input literal is split before "ber" because b and
  // e are hex digits and would be drawn into the escape \xBC.
  const TessikResult write = tessik.Run({L"write", L"--uid", L"1", L"--block", L"0", L"--text", L"-"},
                                        "\xEF\xBB\xBFZeile \xC3\xBC"
                                        "ber stdin\r\nnot this line\r\n");
  EXPECT_EQ(write.exitCode, 0u) << write.err;
  EXPECT_EQ(tessik.Run({L"read", L"--uid", L"1", L"--block", L"0"}).out,
            "Zeile \xC3\xBC"
            "ber stdin\n");
}

// Standard input that gives no line writes nothing: the block keeps what it held.
struct InputCase {
  const char* name;
  Streams streams;
  DWORD exitCode;
  std::string block;  // what the block holds afterwards
};

void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

class StandardInput : public testing::TestWithParam<InputCase> {};

// The block is filled with "before" first, so a refused input that still wrote something would
// show in the final read.
TEST_P(StandardInput, GivesTheTextOrNothing) {
  const InputCase& c = GetParam();
  TessikFolder tessik;
  tessik.WriteState(kSeveralDongles);
  ASSERT_EQ(tessik.Run({L"write", L"--uid", L"1", L"--block", L"3", L"--text", L"before"}).exitCode, 0u);
  // The write above left a journal. Without removing it, the check below that nothing was loaded
  // could not hold.
  fs::remove(tessik.JournalPath());

  const TessikResult write = tessik.Run({L"write", L"--uid", L"1", L"--block", L"3", L"--text", L"-"}, c.streams);
  EXPECT_EQ(write.exitCode, c.exitCode) << write.err;
  // The refused inputs must be noticed before the library is loaded, not merely before the write
  // call.
  if (c.exitCode != 0) {
    EXPECT_FALSE(fs::exists(tessik.JournalPath())) << "nothing was loaded";
    EXPECT_NE(write.err.find("standard input"), std::string::npos) << write.err;
  }
  // Has to come after the journal check, since this read loads the library itself and starts a new
  // journal.
  EXPECT_EQ(tessik.Run({L"read", L"--uid", L"1", L"--block", L"3"}).out, c.block + "\n");
}

// A last line without a line end is taken from the default input but refused from a pipe, where it
// may be half a line. A line end alone is a text of no characters, while input without any line is
// an error. EndlessLine offers 65536 bytes 2^20 times, 64 GiB in all, so the program has to give
// up on the line long before its end.
INSTANTIATE_TEST_SUITE_P(
    Tessik, StandardInput,
    testing::Values(InputCase{"Empty", {.input = ""}, 2, "before"},
                    InputCase{"ClosedPipe", {.from = Input::ClosedPipe}, 2, "before"},
                    InputCase{"BomOnly", {.input = "\xEF\xBB\xBF"}, 2, "before"},
                    InputCase{"InvalidUtf8", {.input = "caf\xC3("}, 2, "before"},
                    InputCase{"OneLine", {.input = "after\r\nnot this\r\n"}, 0, "after"},
                    InputCase{"LastLineWithoutLineEnd", {.input = "after"}, 0, "after"},
                    InputCase{"AnEmptyLineIsAnEmptyText", {.input = "\r\n"}, 0, ""},
                    InputCase{"PipeLine", {.input = "after\n", .from = Input::Pipe}, 0, "after"},
                    // A producer that died half-way through its line.
                    InputCase{"PipeCutOff", {.input = "SN-10", .from = Input::Pipe}, 2, "before"},
                    // cat /dev/zero | tessik write ... --text -
                    InputCase{"EndlessLine",
                              {.input = std::string(65536, 'x'), .from = Input::Pipe, .repeat = std::size_t{1} << 20},
                              2,
                              "before"}),
    [](const testing::TestParamInfo<InputCase>& param) { return std::string(param.param.name); });

// A result that cannot be delivered is a failure of its own.
TEST(Tessik, FailsWhenTheResultCannotBeWritten) {
  TessikFolder tessik;
  tessik.WriteState(kSeveralDongles);
  // Wine maps Z: to the root of the Unix file system, and /dev/full there fails each write as if
  // the disk were full.
  const Streams full{.output = fs::path(L"Z:\\dev\\full")};
  // The first entry spells out its type because the type of the list is deduced from it; the bare
  // braces after it give nothing to deduce from.
  for (const std::vector<std::wstring>& words : {std::vector<std::wstring>{L"find"},
                                                 {L"read", L"--uid", L"1", L"--block", L"0"},
                                                 {L"read", L"--uid", L"1", L"--block", L"0", L"--json"},
                                                 {L"--version"}}) {
    const TessikResult result = tessik.Run(words, full);
    // These commands would succeed with a working output, so the 5 comes from the lost result
    // alone, for --version as well, which needs no dongle.
    EXPECT_EQ(result.exitCode, 5u) << gui::Narrow(words[0]) << ": " << result.err;
    EXPECT_NE(result.err.find("can not write the result to standard output"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("It holds the first 0 lines of the result"), std::string::npos) << result.err;
  }
}

// A command that failed, and whose report was lost too, ends with 5: the script learns
// that it has no report, and the log on standard error says what failed.
TEST(Tessik, ReportsALostReportOfAFailureWith5) {
  TessikFolder tessik;
  tessik.WriteState(kSeveralDongles);
  tessik.WriteFile(L"rows.csv", "uid,block,text\r\n1,0,a\r\n99,0,b\r\n");
  const Streams full{.output = fs::path(L"Z:\\dev\\full")};
  struct Lost {
    std::vector<std::wstring> words;
    DWORD ownCode;       // with standard output working
    std::string failed;  // in the log
  };
  // One failure of a single command, one of a batch row and one of the command line itself, so
  // that 5 is seen to replace both 1 and 2.
  const Lost cases[] = {
      {{L"read", L"--uid", L"99", L"--block", L"0", L"--json"}, 1, "ERROR: FFFFFFFF"},
      {{L"batch", L"..\\rows.csv", L"--json"}, 1, "..\\rows.csv: line 3: TSK_Open failed with error -1"},
      {{L"read", L"--json", L"--uid", L"1"}, 2, "'read' needs the option --block"},
  };
  for (const Lost& c : cases) {
    // Run with a working output first: this proves the command's own code, so the 5 below can only
    // come from the full device.
    ASSERT_EQ(tessik.Run(c.words).exitCode, c.ownCode) << gui::Narrow(c.words[0]);
    const TessikResult result = tessik.Run(c.words, full);
    EXPECT_EQ(result.exitCode, 5u) << gui::Narrow(c.words[0]) << ": " << result.err;
    EXPECT_NE(result.err.find(c.failed), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("can not write the result to standard output"), std::string::npos) << result.err;
  }
  // Without --json a failed read prints no result, so nothing is lost.
  EXPECT_EQ(tessik.Run({L"read", L"--uid", L"99", L"--block", L"0"}, full).exitCode, 1u);
}

// Window and console share one state file, and each has to see what the other wrote while the
// window stays open.
TEST(Tessik, SeesWhatTheWindowWroteAndTheWindowSeesWhatItWrote) {
  TessikFolder tessik;
  tessik.WriteState(kSeveralDongles);
  // Opened before the console writes, so the text it reads below cannot come from a state it
  // loaded at its start.
  Session window({.simulator = true, .simulatorState = tessik.StateFile()});

  const std::wstring fromConsole = L"written by tessik.exe, \u00E0 la carte";
  // Uses the default UID because ReadBlock and WriteBlock answer the window's first prompt with
  // it.
  const TessikResult write = tessik.Run({L"write", L"--uid", kDefaultUid, L"--block", L"2", L"--text", fromConsole});
  ASSERT_EQ(write.exitCode, 0u) << write.err;
  EXPECT_EQ(ReadBlock(window, 2).back(), kReadLabel + fromConsole);

  const std::wstring fromWindow = L"written in the window";
  EXPECT_EQ(WriteBlock(window, 4, fromWindow).back(), kWriteOkLine);
  const TessikResult read = tessik.Run({L"read", L"--uid", kDefaultUid, L"--block", L"4"});
  EXPECT_EQ(read.exitCode, 0u) << read.err;
  EXPECT_EQ(read.out, Utf8(fromWindow) + "\n");
  EXPECT_EQ(window.Close(), std::optional<DWORD>(0));
  ExpectBalanced(tessik);
}

// What lies beside the program as its library: the simulator, a library that lacks some of the
// entry points, or nothing.
enum class Library { Simulator, Partial, None };

struct ExitCase {
  const char* name;
  std::vector<std::wstring> words;
  DWORD exitCode;
  // Not compared for cases whose name begins with "Help"; the test looks for the list of exit
  // codes there instead.
  std::string out;          // exactly, or
  // An empty text checks nothing, because find reports it at position 0 of whatever was logged.
  std::string errContains;  // a part of standard error
  // The last two members have defaults, so most entries leave them out. As the initializers go by
  // position, a case that changes the library has to give the state as well.
  std::string state = kSeveralDongles;
  Library library = Library::Simulator;
};

// The header line alone is a valid state without any dongle, which FindNone and WriteNoDongle use;
// other cases append their own lines to it.
const std::string kHeader = "tessik-sim-state 1\n";
// A block some way past the last one.
const std::wstring kBadBlock = std::to_wstring(kLastBlock + 3);

const ExitCase kExitCases[] = {
    {"FindCounts", {L"find"}, 0, "4\n", "Find: 4 tessik;"},
    {"FindJson", {L"find", L"--json"}, 0, "{\"command\":\"find\",\"result\":4,\"ok\":true}\n", "Find: 4 tessik;"},
    {"Help", {L"--help"}, 0, "", ""},
    {"Version", {L"--version"}, 0, "tessik 1.0.0\n", ""},
    {"VersionInJson", {L"--json", L"-V"}, 0, "{\"command\":\"version\",\"version\":\"1.0.0\",\"ok\":true}\n", ""},
    {"HelpTheWindowsWay", {L"/?"}, 0, "", ""},
    {"HelpOfACommandTheWindowsWay", {L"write", L"/?"}, 0, "", ""},
    // A wrapper that adds --quiet to what its caller gave.
    {"FlagGivenTwice", {L"-q", L"find", L"--quiet"}, 0, "4\n", ""},
    {"FindNone", {L"find"}, 1, "0\n", "ERROR: Not found any tessik", kHeader},
    {"FindForcedError",
     {L"find"},
     1,
     "",
     "ERROR: FFFFFFFB; Please refer to Developer Guide for error descriptions.",
     kHeader + "force find -5\nattach 1\n"},
    {"WriteNoDongle",
     {L"write", L"--uid", L"1", L"--block", L"0", L"--text", L"t"},
     1,
     "",
     "ERROR: Not found any tessik",
     kHeader},
    {"WriteUnknownUid",
     {L"write", L"--uid", L"99", L"--block", L"0", L"--text", L"t"},
     1,
     "",
     "ERROR: FFFFFFFF; Please refer"},
    {"ReadBadBlock", {L"read", L"--uid", L"1", L"--block", kBadBlock}, 1, "", "ERROR: FFFFFFFB; Please refer"},
    // Beside the window's line, also without --quiet: which call failed.
    {"ReadUnknownUidNamesTheCall",
     {L"read", L"--uid", L"99", L"--block", L"0"},
     1,
     "",
     "tessik: TSK_Open failed with error -1 (FFFFFFFF)"},
    {"ReadJsonError",
     {L"read", L"--uid", L"1", L"--block", kBadBlock, L"--json"},
     1,
     "{\"command\":\"read\",\"uid\":1,\"block\":" + gui::Narrow(kBadBlock) +
         ",\"result\":-5,\"hid\":1001,\"text\":\"\",\"ok\":false,\"message\":"
         "\"TSK_Read failed with error -5 (FFFFFFFB)\"}\n",
     ""},
    {"BadUsage", {L"write", L"--uid", L"1", L"--text", L"t"}, 2, "", "tessik: 'write' needs the option --block"},
    {"NoCommand", {}, 2, "", "tessik: no command given\nUsage:\n  tessik find "},
    {"BadUsageInJson",
     {L"read", L"--json", L"--uid", L"1"},
     2,
     "{\"command\":null,\"ok\":false,\"message\":\"'read' needs the option --block\"}\n",
     "'read' needs the option --block"},
    {"BadNumberInJson",
     {L"--json", L"read", L"--uid", L"1", L"--block=7q"},
     2,
     "{\"command\":\"read\",\"ok\":false,\"message\":\"--block: '7q' is not a valid integer value.\"}\n",
     "tessik: --block: '7q' is not a valid integer value."},
    {"UidNotANumber",
     {L"write", L"--uid", L"12x", L"--block", L"0", L"--text", L"t"},
     2,
     "",
     "'12x' is not a valid integer value."},
    {"BlockNotANumber", {L"read", L"--uid", L"1", L"--block", L"$G"}, 2, "", "'$G' is not a valid integer value."},
    {"ReadBlockNotANumber", {L"read", L"--uid", L"1", L"--block", L"7q"}, 2, "", "'7q' is not a valid integer value."},
    {"TextNotInCodePage",
     {L"write", L"--uid", L"1", L"--block", L"0", L"--text", L"\u4E2D"},
     2,
     "",
     "can not hold; nothing was written to the dongle."},
    {"TextTooLong",
     {L"write", L"--uid", L"1", L"--block", L"0", L"--text", std::wstring(kTextLimit + 1, L'x')},
     2,
     "",
     "at most " + std::to_string(kTextLimit)},
    {"UmlautTextTooLong",
     {L"write", L"--uid", L"1", L"--block", L"0", L"--text", std::wstring(kTextLimit + 1, L'\u00FC')},
     2,
     "",
     "at most " + std::to_string(kTextLimit)},
    {"NoLibrary", {L"find"}, 3, "", "Can not find Tessik.dll", kSeveralDongles, Library::None},
    {"NoLibraryWrite",
     {L"write", L"--uid", L"1", L"--block", L"0", L"--text", L"t"},
     3,
     "",
     "Can not run the command: Tessik.dll is not loaded",
     kSeveralDongles,
     Library::None},
    {"EntryMissing",
     {L"read", L"--uid", L"1", L"--block", L"0"},
     3,
     "",
     "Can not run the command: Tessik.dll does not export TSK_Read, TSK_Close",
     kSeveralDongles,
     Library::Partial},
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class ExitCodes : public testing::TestWithParam<ExitCase> {};

// Sets up state and library as the case asks, runs the program once and then compares more than
// the code: both outputs, the journal and, for 2 and 3, the state file.
TEST_P(ExitCodes, TellTheScriptWhatHappened) {
  const ExitCase& c = GetParam();
  TessikFolder tessik;
  tessik.WriteState(c.state);
  if (c.library == Library::None) {
    // A null path takes the library away, so the program finds none beside it.
    tessik.ReplaceLibrary(nullptr);
  } else if (c.library == Library::Partial) {
    const fs::path partial = PartialFixture();
    tessik.ReplaceLibrary(&partial);
  }
  const TessikResult result = tessik.Run(c.words);
  EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
  // The choice goes by the case's name, so a new case called "Help..." gets no exact comparison of
  // its output.
  if (std::string(c.name).starts_with("Help")) {
    EXPECT_NE(result.out.find("Exit codes:\n  0  success"), std::string::npos) << result.out;
  } else {
    EXPECT_EQ(result.out, c.out);
  }
  EXPECT_NE(result.err.find(c.errContains), std::string::npos) << result.err;
  // Leaves the simulator cases that end with 1: there the library was called and something failed,
  // which is where a handle could stay open. A usage error has no journal, and ExpectBalanced
  // would fail for want of one.
  if (c.library == Library::Simulator && c.exitCode != 0 && !result.err.empty() && c.exitCode != 2) {
    ExpectBalanced(tessik);
  }
  if (c.exitCode == 2) {
    EXPECT_FALSE(fs::exists(tessik.JournalPath())) << "a usage error loads no library";
  }
  if (c.exitCode == 2 || c.exitCode == 3) {
    // Nothing was written: the file is as the test left it.
    std::ifstream in(tessik.StateFile(), std::ios::binary);
    // Read in binary mode, so the comparison is byte for byte and no line end is translated on the
    // way.
    const std::string state{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(state, c.state);
  }
}

INSTANTIATE_TEST_SUITE_P(Tessik, ExitCodes, testing::ValuesIn(kExitCases),
                         [](const testing::TestParamInfo<ExitCase>& param) { return std::string(param.param.name); });

// Builds 200 rows of which exactly two must fail, each in its own way: row 40 names an unknown UID
// and row 150 writes to the dongle whose reads are forced. The remaining 198 are read back
// afterwards, block by block.
TEST(Batch, WritesAndVerifies200RowsAndReportsEachFailedOne) {
  TessikFolder tessik;
  // Eight dongles; reads of dongle 5 are forced to fill in nothing, so its row cannot verify.
  tessik.WriteState(kHeader + "attach 8\nforce read 0 uid=5\n");
  std::string csv = "uid,block,text\r\n";
  std::map<std::pair<int, int>, std::string> expectedBlocks;
  const int unknownUidRow = 40;
  const int mismatchRow = 150;
  for (int row = 1; row <= 200; ++row) {
    // UIDs run through 1 to 8 and blocks through 0 to 4. As 8 and 5 share no factor, each pair
    // comes up once in 40 rows, so blocks are written several times over the 200.
    int uid = 1 + row % 8;
    if (uid == 5) {
      uid = 6;  // dongle 5 only in the mismatch row
    }
    const int block = row % 5;
    // The comma and the quotes make the field need CSV quoting; row 1 gives SN-100001, "customer"
    // 1.
    std::string text = "SN-" + std::to_string(100000 + row) + ", \"customer\" " + std::to_string(row % 7);
    std::string uidText = std::to_string(uid);
    std::string blockText = std::to_string(block);
    if (row == unknownUidRow) {
      uidText = "99";
    } else if (row == mismatchRow) {
      // The dollar sign marks a hexadecimal number, so this is UID 5, and the JSON line is
      // expected to show it as 5.
      uidText = "$5";
    } else {
      // A later row for the same block replaces the earlier text, as it does on the dongle. The
      // two failing rows stay out, because they do not write to the uid computed above.
      expectedBlocks[{uid, block}] = text;
    }
    std::string quotedText = "\"";
    for (const char c : text) {
      // A quote inside a quoted field is written twice, so "customer" appears in the file as
      // ""customer"".
      quotedText += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    csv += uidText + "," + blockText + "," + quotedText + "\"\r\n";
  }
  tessik.WriteFile(L"rows.csv", csv);

  // A full path this time; the messages are expected to repeat the path just as it was given.
  const std::wstring file = (tessik.Folder().Root() / L"rows.csv").wstring();
  const TessikResult result = tessik.Run({L"batch", file, L"--json"});
  // The unknown UID alone would give 1; the row that did not verify raises the code to 4.
  EXPECT_EQ(result.exitCode, 4u) << "a mismatch is the worst failure";
  // Row n is on line n + 1, after the header.
  const std::vector<std::string> err = LinesOf(result.err);
  const std::vector<std::string> expectedErr = {
      gui::Narrow(file) + ": line 41: TSK_Open failed with error -1 (FFFFFFFF)",
      gui::Narrow(file) + ": line 151: read back \"\", not the text written",
      "198 written, 2 failed",
  };
  EXPECT_EQ(err, expectedErr);
  const std::vector<std::string> json = LinesOf(result.out);
  ASSERT_EQ(json.size(), 201u) << "a row each, and the summary";
  EXPECT_EQ(json[200],
            "{\"command\":\"batch\",\"summary\":true,\"written\":198,\"failed\":2,\"notDone\":0,"
            "\"interrupted\":false,\"ok\":false}");
  // Results start at index 0 while rows count from 1, so row n is json[n - 1] and stands on line n
  // + 1 of the file.
  EXPECT_NE(json[unknownUidRow - 1].find("\"outcome\":\"failed\",\"ok\":false,"), std::string::npos)
      << json[unknownUidRow - 1];
  // Row 150. The result is 0 because the library itself reported no error; only the comparison
  // with the text failed.
  EXPECT_NE(json[149].find("\"uid\":5,\"block\":0,\"result\":0,"), std::string::npos) << json[149];
  EXPECT_NE(json[149].find("\"ok\":false"), std::string::npos) << json[149];
  EXPECT_NE(json[0].find("\"ok\":true"), std::string::npos) << json[0];
  EXPECT_NE(json[0].find("\"line\":2,"), std::string::npos) << json[0];

  // Every written block holds the text of its last row.
  for (const auto& [where, text] : expectedBlocks) {
    const TessikResult read =
        tessik.Run({L"read", L"--uid", std::to_wstring(where.first), L"--block", std::to_wstring(where.second)});
    EXPECT_EQ(read.out, text + "\n") << "uid " << where.first << " block " << where.second;
  }
  const std::vector<std::string> journal = ReadLines(tessik.JournalPath());
  EXPECT_EQ(UnbalancedHandles(journal), "");
  std::size_t opened = 0;
  for (const std::string& line : journal) {
    // Counts only the opens that succeeded: a negative result shows in the journal as " -> -",
    // which leaves out the one for UID 99.
    opened += line.starts_with("TSK_Open") && line.find(" -> -") == std::string::npos ? 1 : 0;
  }
  // Write and read-back open the dongle once each.
  EXPECT_EQ(opened, 2u * 199 + expectedBlocks.size());
}

// Three of these files begin with a good row, and it must not be written either: the whole file is
// checked before the library is loaded.
TEST(Batch, StopsBeforeWritingAnythingWhenTheFileIsBad) {
  TessikFolder tessik;
  tessik.WriteState(kSeveralDongles);
  struct BadFile {
    std::string csv;
    std::string err;
  };
  const BadFile files[] = {
      {"1,0,a\n", "rows.csv: line 1: the header line uid,block,text is missing\ntessik: nothing was written"},
      {"uid,block,text\n1,0,a\n1,1x,b\n",
       "rows.csv: line 3, column 2 (block): '1x' is not a valid integer value.\ntessik: nothing was written"},
      {"uid,block,text\n1,0,a\n2,0,\"open\n", "rows.csv: line 3: a quoted field has no closing quote"},
      {"uid,block,text\n1,0,a\n2,0\n", "rows.csv: line 3: expected 3 fields (uid,block,text), found 2"},
  };
  for (const BadFile& file : files) {
    tessik.WriteFile(L"rows.csv", file.csv);
    const TessikResult result = tessik.Run({L"batch", L"..\\rows.csv"});
    EXPECT_EQ(result.exitCode, 2u) << file.csv;
    EXPECT_NE(result.err.find(file.err), std::string::npos) << result.err;
    // Holds for each turn of the loop because no run in this test gets as far as loading the
    // library.
    EXPECT_FALSE(fs::exists(tessik.JournalPath())) << "the library was not even loaded";
  }
  const TessikResult missing = tessik.Run({L"batch", L"no-such.csv"});
  EXPECT_EQ(missing.exitCode, 2u);
  // With the system's reason after it.
  EXPECT_NE(missing.err.find("can not read the file no-such.csv: "), std::string::npos) << missing.err;
  // Windows takes these names for devices in any folder, also with an extension.
  for (const std::wstring device : {L"nul.csv", L"COM1", L"aux.txt"}) {
    // A device such as nul can be opened and simply reads as empty, so an open that succeeds does
    // not prove that there is a file.
    const TessikResult result = tessik.Run({L"batch", device});
    EXPECT_EQ(result.exitCode, 2u) << result.err;
    EXPECT_NE(result.err.find("can not read the file " + gui::Narrow(device) + ": it names a device, not a file"),
              std::string::npos)
        << result.err;
  }
}

// The way to the help helps after bad usage only, not after bad input.
TEST(Tessik, PointsToTheHelpAfterBadUsageOnly) {
  TessikFolder tessik;
  tessik.WriteState(kSeveralDongles);
  tessik.WriteFile(L"bad.csv", "uid,block,text\n1,0,a\nzz,0,b\n");
  const struct {
    std::vector<std::wstring> words;
    bool usage;
  } cases[] = {
      {{L"read", L"--uid", L"1"}, true},
      {{L"read", L"--uid", L"zz", L"--block", L"0"}, true},
      {{L"batch"}, true},
      {{L"batch", L"no-such.csv"}, false},
      {{L"batch", L"..\\bad.csv"}, false},
      {{L"write", L"--uid", L"1", L"--block", L"0", L"--text", L"-"}, false},  // no input
  };
  for (const auto& c : cases) {
    const TessikResult result = tessik.Run(c.words);
    EXPECT_EQ(result.exitCode, 2u) << result.err;
    EXPECT_EQ(result.err.find("Try 'tessik --help'.") != std::string::npos, c.usage) << result.err;
  }
}

TEST(Batch, RefusedInJsonNamesTheRowAndEndsWithTheSummary) {
  TessikFolder tessik;
  tessik.WriteState(kSeveralDongles);
  tessik.WriteFile(L"bad.csv", "uid,block,text\n1,0,a\nzz,0,b\n");
  const TessikResult result = tessik.Run({L"--json", L"batch", L"..\\bad.csv"});
  EXPECT_EQ(result.exitCode, 2u) << result.err;
  EXPECT_EQ(result.out,
            "{\"command\":\"batch\",\"line\":3,\"column\":1,\"ok\":false,\"message\":"
            "\"..\\\\bad.csv: line 3, column 1 (uid): 'zz' is not a valid integer value.\"}\n"
            "{\"command\":\"batch\",\"summary\":true,\"written\":0,\"failed\":0,\"notDone\":2,\"interrupted\":false,"
            "\"ok\":false}\n");
  EXPECT_FALSE(fs::exists(tessik.JournalPath())) << "the library was not even loaded";
}

const std::string kThreeRows = "uid,block,text\r\n1,2,first\r\n2,2,second\r\n3,2,third\r\n";

// Writes the rows, changes one block behind the file's back and then checks: the row must be
// reported, and the dongle left as it is.
TEST(Batch, CheckFindsTheChangedRowAndNeverWrites) {
  TessikFolder tessik;
  tessik.WriteState(kSeveralDongles);
  tessik.WriteFile(L"rows.csv", kThreeRows);
  ASSERT_EQ(tessik.Run({L"batch", L"..\\rows.csv"}).exitCode, 0u);
  ASSERT_EQ(tessik.Run({L"write", L"--uid", L"2", L"--block", L"2", L"--text", L"changed"}).exitCode, 0u);
  // Drops the calls of the two writing runs, so that what is counted below belongs to the check
  // alone.
  fs::remove(tessik.JournalPath());

  const TessikResult check = tessik.Run({L"batch", L"..\\rows.csv", L"--check", L"--json"});
  EXPECT_EQ(check.exitCode, 4u) << check.err;
  EXPECT_EQ(LinesOf(check.err), (std::vector<std::string>{"..\\rows.csv: line 3: reads \"changed\", not the row's text",
                                                          "2 match, 1 differ, 0 failed"}));
  const std::vector<std::string> json = LinesOf(check.out);
  // Three rows and the summary, which makes json[1] the row for UID 2.
  ASSERT_EQ(json.size(), 4u);
  EXPECT_NE(json[1].find("\"uid\":2,\"block\":2,\"result\":0,\"hid\":1002,\"line\":3,"), std::string::npos) << json[1];
  EXPECT_NE(json[1].find("\"read\":\"changed\",\"outcome\":\"differ\",\"ok\":false"), std::string::npos) << json[1];
  const std::vector<std::string> journal = ReadLines(tessik.JournalPath());
  std::size_t reads = 0;
  for (const std::string& line : journal) {
    // Applies to the differing row too: the check reports the difference and does not repair it.
    EXPECT_FALSE(line.starts_with("TSK_Write")) << line;
    reads += line.starts_with("TSK_Read") ? 1 : 0;
  }
  // One read for each row is enough here, whereas a batch that writes reads back what it wrote.
  EXPECT_EQ(reads, 3u);
  EXPECT_EQ(UnbalancedHandles(journal), "");
}

// A row that cannot be read (an unknown UID) is failed, not differing: the counts, the
// exit code and each row's outcome keep them apart.
TEST(Batch, CheckCountsAFailedRowApartFromDifferingOnes) {
  TessikFolder tessik;
  tessik.WriteState(kSeveralDongles);
  tessik.WriteFile(L"rows.csv", kThreeRows);
  ASSERT_EQ(tessik.Run({L"batch", L"..\\rows.csv"}).exitCode, 0u);
  ASSERT_EQ(tessik.Run({L"write", L"--uid", L"2", L"--block", L"2", L"--text", L"changed"}).exitCode, 0u);
  struct CheckCase {
    std::string moreRows;
    // True leaves "second" in the file while dongle 2 holds "changed", so the row differs; false
    // puts "changed" into the file too, and the row matches.
    bool changedRow;
    DWORD exitCode;
    std::string summary;
  };
  // With a differing and a failed row together the code is 4; with the failed one alone it is 1.
  const CheckCase cases[] = {
      {"99,2,unknown\r\n", true, 4, "2 match, 1 differ, 1 failed"},
      {"99,2,unknown\r\n", false, 1, "3 match, 0 differ, 1 failed"},
  };
  // The cases share one set of dongles. This works because a check writes nothing, so the second
  // case finds the same blocks as the first.
  for (const CheckCase& c : cases) {
    std::string rows = kThreeRows;
    // 6 is the length of "second", the word being replaced.
    if (!c.changedRow) rows.replace(rows.find("second"), 6, "changed");
    tessik.WriteFile(L"check.csv", rows + c.moreRows);
    const TessikResult check = tessik.Run({L"batch", L"--check", L"..\\check.csv", L"--json"});
    EXPECT_EQ(check.exitCode, c.exitCode) << check.err;
    const std::vector<std::string> err = LinesOf(check.err);
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.back(), c.summary);
    EXPECT_NE(check.err.find("..\\check.csv: line 5: TSK_Open failed with error -1 (FFFFFFFF)"), std::string::npos)
        << check.err;
    const std::vector<std::string> json = LinesOf(check.out);
    // Four rows and the summary, so json[3] is the unknown UID and json[4] holds the counts.
    ASSERT_EQ(json.size(), 5u);
    EXPECT_NE(json[3].find("\"line\":5,\"text\":\"unknown\",\"outcome\":\"failed\",\"ok\":false"), std::string::npos)
        << json[3];
    EXPECT_NE(json[1].find(c.changedRow ? "\"outcome\":\"differ\"" : "\"outcome\":\"match\""), std::string::npos)
        << json[1];
    EXPECT_NE(json[4].find(c.changedRow ? "\"match\":2,\"differ\":1,\"failed\":1,"
                                        : "\"match\":3,\"differ\":0,\"failed\":1,"),
              std::string::npos)
        << json[4];
  }
}

// The fixture library logs every call it gets; its reads all give "fixture".
TEST(Batch, CheckCallsNoTskWriteInALibraryThatLogsEveryCall) {
  TessikFolder tessik;
  // The build supplies a Unix path. With Z: in front and its slashes turned round, it names the
  // same file for programs under Wine.
  fs::path full = gui::Widen(GUI_FIXTURE_FULL_DLL);
  full = fs::path(L"Z:" + full.wstring());
  full.make_preferred();
  tessik.ReplaceLibrary(&full);
  const fs::path log = tessik.Folder().Root() / L"fixture.log";
  // Set in the test's own environment, which the program it starts inherits, so this has to happen
  // before Run.
  ASSERT_TRUE(SetEnvironmentVariableW(L"TESSIK_FIXTURE_LOG", log.c_str()));
  tessik.WriteFile(L"rows.csv", "uid,block,text\r\n1,0,fixture\r\n2,1,other\r\n");
  const TessikResult check = tessik.Run({L"batch", L"--check", L"..\\rows.csv"});
  // Removed right after the run, before the checks, so that processes started by later tests do
  // not inherit it and log to this folder.
  SetEnvironmentVariableW(L"TESSIK_FIXTURE_LOG", nullptr);
  EXPECT_EQ(check.exitCode, 4u) << check.err;
  EXPECT_NE(check.err.find("1 match, 1 differ, 0 failed"), std::string::npos) << check.err;
  std::vector<std::string> calls;
  for (const std::string& line : ReadLines(log)) {
    if (line.starts_with("TSK_")) {
      // Keeps the name of the call only: "TSK_Read handle=7 block=0" becomes TSK_Read. A line
      // without a space is taken whole, since find then gives npos. The load and unload lines fail
      // the prefix test.
      calls.push_back(line.substr(0, line.find(' ')));
    }
  }
  // The dongles are counted once for the batch.
  EXPECT_EQ(calls, (std::vector<std::string>{"TSK_Find", "TSK_Open", "TSK_Read", "TSK_Close", "TSK_Open", "TSK_Read",
                                             "TSK_Close"}));
}

TEST(Batch, ReadsTheFileFromStandardInputOrWhileAnotherProgramWritesIt) {
  TessikFolder tessik;
  tessik.WriteState(kSeveralDongles);
  const TessikResult piped = tessik.Run({L"batch", L"-", L"--quiet"}, kThreeRows);
  EXPECT_EQ(piped.exitCode, 0u) << piped.err;
  EXPECT_EQ(piped.err, "") << "--quiet leaves out the log and the summary";
  // A separate run reads the last row back, because with --quiet nothing in the batch's log tells
  // that it was written.
  EXPECT_EQ(tessik.Run({L"read", L"--uid", L"3", L"--block", L"2"}).out, "third\n");

  tessik.WriteFile(L"open.csv", "uid,block,text\r\n1,4,held open\r\n");
  // The handle has write access and stays open to the end of the test. Windows then lets another
  // program open the file only if that program allows shared writing too, so a reader that shares
  // only reading would fail here.
  const UniqueHandle editor(CreateFileW((tessik.Folder().Root() / L"open.csv").c_str(), GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(editor.Valid());
  const TessikResult held = tessik.Run({L"batch", L"..\\open.csv"});
  EXPECT_EQ(held.exitCode, 0u) << held.err;
  EXPECT_EQ(tessik.Run({L"read", L"--uid", L"1", L"--block", L"4"}).out, "held open\n");
}

// The end of a pipe is the end of the rows, not a read error; a row cut off is refused.
TEST(Batch, ReadsRowsThroughAPipeUntilItsWriterCloses) {
  TessikFolder tessik;
  tessik.WriteState(kSeveralDongles);
  const TessikResult piped = tessik.Run({L"batch", L"-"}, Streams{.input = kThreeRows, .from = Input::Pipe});
  EXPECT_EQ(piped.exitCode, 0u) << piped.err;
  EXPECT_EQ(LinesOf(piped.err).back(), "3 written, 0 failed");
  for (const auto& [uid, text] : {std::pair{L"1", "first"}, {L"2", "second"}, {L"3", "third"}}) {
    EXPECT_EQ(tessik.Run({L"read", L"--uid", uid, L"--block", L"2"}).out, std::string(text) + "\n");
  }
  fs::remove(tessik.JournalPath());

  struct Refused {
    const char* name;
    Streams streams;
    std::string err;
  };
  const Refused refused[] = {
      {"CutOff",
       {.input = "uid,block,text\n1,3,whole\n2,3,SN-1", .from = Input::Pipe},
       "tessik: standard input: line 3 has no line end, so the program that wrote it may have stopped half-way"},
      {"Endless",
       {.input = "uid,block,text\n" + std::string(65536, 'x'), .from = Input::Pipe, .repeat = std::size_t{1} << 20},
       "tessik: standard input: line 2 is longer than any row can be (more than " + std::to_string(kLongestRowLine) +
           " bytes)"},
  };
  for (const Refused& r : refused) {
    const TessikResult result = tessik.Run({L"batch", L"-"}, r.streams);
    EXPECT_EQ(result.exitCode, 2u) << r.name << ": " << result.err;
    EXPECT_NE(result.err.find(r.err), std::string::npos) << r.name << ": " << result.err;
    EXPECT_NE(result.err.find("tessik: nothing was written"), std::string::npos) << r.name << ": " << result.err;
  }
  EXPECT_FALSE(fs::exists(tessik.JournalPath())) << "the library was not even loaded";
}

TEST(Batch, RefusesAFileWithALineLongerThanAnyRow) {
  TessikFolder tessik;
  tessik.WriteState(kSeveralDongles);
  tessik.WriteFile(L"rows.csv", "uid,block,text\r\n1,0,a\r\n1,1," + std::string(std::size_t{10} << 20, 'x') + "\r\n");
  const TessikResult result = tessik.Run({L"batch", L"..\\rows.csv"});
  EXPECT_EQ(result.exitCode, 2u) << result.err;
  EXPECT_NE(result.err.find("tessik: ..\\rows.csv: line 3 is longer than any row can be"), std::string::npos)
      << result.err;
  EXPECT_FALSE(fs::exists(tessik.JournalPath())) << "the library was not even loaded";
}

// The rows are good, so the run gets past the file and fails at the library. The report is then a
// single object with the reason, without a line for each row or a summary.
TEST(Batch, AnswersInJsonWhenTheLibraryIsMissing) {
  TessikFolder tessik;
  tessik.WriteState(kSeveralDongles);
  tessik.ReplaceLibrary(nullptr);
  tessik.WriteFile(L"rows.csv", kThreeRows);
  const TessikResult result = tessik.Run({L"batch", L"..\\rows.csv", L"--json"});
  EXPECT_EQ(result.exitCode, 3u);
  EXPECT_EQ(result.out, "{\"command\":\"batch\",\"ok\":false,\"message\":\"Tessik.dll is not loaded\"}\n");
}

}  // namespace
}  // namespace gui_tests
