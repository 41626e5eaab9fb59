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

namespace gui_tests {
namespace {

// The default dongle and generated ones with UIDs 1 to 3.
const std::string kSeveralDongles = "tessik-sim-state 1\ndongle uid=-1163005939 hid=12648430\nattach 3\n";

std::string HexOf(const std::string& bytes) {
  std::string text;
  char digits[3];
  for (const char c : bytes) {
    std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(c));
    text += digits;
  }
  return text;
}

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
  EXPECT_EQ(read.out, Utf8(trip.text) + "\r\n");
  EXPECT_EQ(LinesOf(read.err),
            (std::vector<std::string>{"Find: 4 tessik;", "Data read from the dongle: " + Utf8(trip.text)}));

  const TessikResult hex = tessik.Run({L"read", L"--uid", L"2", L"--block", L"3", L"--hex"});
  EXPECT_EQ(hex.exitCode, 0u);
  const std::string bytesHex = HexOf(trip.codePageBytes);
  EXPECT_EQ(hex.out, bytesHex + std::string(1024 - bytesHex.size(), '0') + "\r\n");

  const TessikResult json = tessik.Run({L"read", L"--json", L"--uid", L"2", L"--block", L"3"});
  EXPECT_EQ(json.exitCode, 0u);
  std::string escaped;
  for (const char c : Utf8(trip.text)) {
    if (c == '"' || c == '\\') {
      escaped += '\\';
    }
    escaped += c;
  }
  EXPECT_EQ(json.out,
            "{\"command\":\"read\",\"uid\":2,\"block\":3,\"result\":0,\"text\":\"" + escaped + "\",\"ok\":true}\r\n");
  // Only dongle 2 holds it.
  const TessikResult other = tessik.Run({L"read", L"--uid", L"1", L"--block", L"3"});
  EXPECT_EQ(other.out, "\r\n");
  ExpectBalanced(tessik);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, WriteThenRead,
    testing::Values(RoundTrip{"Ascii", L"Serial 0042, customer \"ACME\"", "Serial 0042, customer \"ACME\""},
                    RoundTrip{"CodePage", L"Gr\u00FC\u00DFe \u20AC",
                              "Gr\xFC\xDF"
                              "e \x80"},
                    RoundTrip{"Empty", L"", ""}, RoundTrip{"Longest", std::wstring(255, L'x'), std::string(255, 'x')},
                    // 255 characters of two UTF-8 bytes each: the limit counts characters.
                    RoundTrip{"LongestOfUmlauts", std::wstring(255, L'\u00FC'), std::string(255, '\xFC')}),
    [](const testing::TestParamInfo<RoundTrip>& param) { return std::string(param.param.name); });

TEST(Tessik, TakesTheTextFromStandardInputAsUtf8) {
  TessikFolder tessik;
  tessik.WriteState(kSeveralDongles);
  const TessikResult write = tessik.Run({L"write", L"--uid", L"1", L"--block", L"0", L"--text", L"-"},
                                        "\xEF\xBB\xBFZeile \xC3\xBC"
                                        "ber stdin\r\nnot this line\r\n");
  EXPECT_EQ(write.exitCode, 0u) << write.err;
  EXPECT_EQ(tessik.Run({L"read", L"--uid", L"1", L"--block", L"0"}).out,
            "Zeile \xC3\xBC"
            "ber stdin\r\n");
}

TEST(Tessik, SeesWhatTheWindowWroteAndTheWindowSeesWhatItWrote) {
  TessikFolder tessik;
  tessik.WriteState(kSeveralDongles);
  Session window({.simulator = true, .simulatorState = tessik.StateFile()});

  const std::wstring fromConsole = L"written by tessik.exe, \u00E0 la carte";
  const TessikResult write = tessik.Run({L"write", L"--uid", kDefaultUid, L"--block", L"2", L"--text", fromConsole});
  ASSERT_EQ(write.exitCode, 0u) << write.err;
  EXPECT_EQ(ReadBlock(window, 2).back(), kReadLabel + fromConsole);

  const std::wstring fromWindow = L"written in the window";
  EXPECT_EQ(WriteBlock(window, 4, fromWindow).back(), kWriteOkLine);
  const TessikResult read = tessik.Run({L"read", L"--uid", kDefaultUid, L"--block", L"4"});
  EXPECT_EQ(read.exitCode, 0u) << read.err;
  EXPECT_EQ(read.out, Utf8(fromWindow) + "\r\n");
  EXPECT_EQ(window.Close(), std::optional<DWORD>(0));
  ExpectBalanced(tessik);
}

enum class Library { Simulator, Partial, None };

struct ExitCase {
  const char* name;
  std::vector<std::wstring> words;
  DWORD exitCode;
  std::string out;          // exactly, or
  std::string errContains;  // a part of standard error
  std::string state = kSeveralDongles;
  Library library = Library::Simulator;
};

const std::string kHeader = "tessik-sim-state 1\n";

const ExitCase kExitCases[] = {
    {"FindCounts", {L"find"}, 0, "4\r\n", "Find: 4 tessik;"},
    {"FindJson", {L"find", L"--json"}, 0, "{\"command\":\"find\",\"result\":4,\"ok\":true}\r\n", "Find: 4 tessik;"},
    {"Help", {L"--help"}, 0, "", ""},
    {"Version", {L"--version"}, 0, "tessik 1.0.0\r\n", ""},
    {"FindNone", {L"find"}, 1, "0\r\n", "ERROR: Not found any tessik", kHeader},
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
    {"ReadBadBlock", {L"read", L"--uid", L"1", L"--block", L"7"}, 1, "", "ERROR: FFFFFFFB; Please refer"},
    {"ReadJsonError",
     {L"read", L"--uid", L"1", L"--block", L"7", L"--json"},
     1,
     "{\"command\":\"read\",\"uid\":1,\"block\":7,\"result\":-5,\"text\":\"\",\"ok\":false,\"message\":"
     "\"ERROR: FFFFFFFB; Please refer to Developer Guide for error descriptions.\"}\r\n",
     ""},
    {"BadUsage", {L"write", L"--uid", L"1", L"--text", L"t"}, 2, "", "tessik: 'write' needs the option --block"},
    {"NoCommand", {}, 2, "", "no command given"},
    {"UidNotANumber",
     {L"write", L"--uid", L"12x", L"--block", L"0", L"--text", L"t"},
     2,
     "",
     "'12x' is not a valid integer value."},
    {"BlockNotANumber", {L"read", L"--uid", L"1", L"--block", L"$G"}, 2, "", "'$G' is not a valid integer value."},
    {"TextNotInCodePage",
     {L"write", L"--uid", L"1", L"--block", L"0", L"--text", L"\u4E2D"},
     2,
     "",
     "can not hold; nothing was written to the dongle."},
    {"TextTooLong",
     {L"write", L"--uid", L"1", L"--block", L"0", L"--text", std::wstring(256, L'x')},
     2,
     "",
     "at most 255"},
    {"UmlautTextTooLong",
     {L"write", L"--uid", L"1", L"--block", L"0", L"--text", std::wstring(256, L'\u00FC')},
     2,
     "",
     "at most 255"},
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

TEST_P(ExitCodes, TellTheScriptWhatHappened) {
  const ExitCase& c = GetParam();
  TessikFolder tessik;
  tessik.WriteState(c.state);
  if (c.library == Library::None) {
    tessik.ReplaceLibrary(nullptr);
  } else if (c.library == Library::Partial) {
    const fs::path partial = PartialFixture();
    tessik.ReplaceLibrary(&partial);
  }
  const TessikResult result = tessik.Run(c.words);
  EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
  if (std::string(c.name) == "Help") {
    EXPECT_NE(result.out.find("Exit codes:\r\n  0  success"), std::string::npos) << result.out;
  } else {
    EXPECT_EQ(result.out, c.out);
  }
  EXPECT_NE(result.err.find(c.errContains), std::string::npos) << result.err;
  if (c.library == Library::Simulator && c.exitCode != 0 && !result.err.empty() && c.exitCode != 2) {
    ExpectBalanced(tessik);
  }
  if (c.exitCode == 2 || c.exitCode == 3) {
    // Nothing was written: the file is as the test left it.
    std::ifstream in(tessik.StateFile(), std::ios::binary);
    const std::string state{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(state, c.state);
  }
}

INSTANTIATE_TEST_SUITE_P(Tessik, ExitCodes, testing::ValuesIn(kExitCases),
                         [](const testing::TestParamInfo<ExitCase>& param) { return std::string(param.param.name); });

TEST(Batch, WritesAndVerifies200RowsAndReportsEachFailedOne) {
  TessikFolder tessik;
  // Eight dongles; reads of dongle 5 are forced to fill in nothing, so its row cannot verify.
  tessik.WriteState(kHeader + "attach 8\nforce read 0 uid=5\n");
  std::string csv = "uid,block,text\r\n";
  std::map<std::pair<int, int>, std::string> expectedBlocks;
  const int unknownUidRow = 40;
  const int badNumberRow = 90;
  const int mismatchRow = 150;
  for (int row = 1; row <= 200; ++row) {
    int uid = 1 + row % 8;
    if (uid == 5) {
      uid = 6;  // dongle 5 only in the mismatch row
    }
    const int block = row % 5;
    std::string text = "SN-" + std::to_string(100000 + row) + ", \"customer\" " + std::to_string(row % 7);
    std::string uidText = std::to_string(uid);
    std::string blockText = std::to_string(block);
    if (row == unknownUidRow) {
      uidText = "99";
    } else if (row == badNumberRow) {
      blockText = "1x";
    } else if (row == mismatchRow) {
      uidText = "$5";
    } else {
      expectedBlocks[{uid, block}] = text;
    }
    std::string quotedText = "\"";
    for (const char c : text) {
      quotedText += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    csv += uidText + "," + blockText + "," + quotedText + "\"\r\n";
  }
  tessik.WriteFile(L"rows.csv", csv);

  const TessikResult result = tessik.Run({L"batch", (tessik.Folder().Root() / L"rows.csv").wstring(), L"--json"});
  EXPECT_EQ(result.exitCode, 4u) << "a mismatch is the worst failure";
  // Row n is on line n + 1, after the header.
  const std::vector<std::string> err = LinesOf(result.err);
  const std::vector<std::string> expectedErr = {
      "line 41: ERROR: FFFFFFFF; Please refer to Developer Guide for error descriptions.",
      "line 91: '1x' is not a valid integer value.",
      "line 151: read back \"\", not the text written",
      "197 written, 3 failed",
  };
  EXPECT_EQ(err, expectedErr);
  const std::vector<std::string> json = LinesOf(result.out);
  ASSERT_EQ(json.size(), 200u);
  EXPECT_NE(json[149].find("\"uid\":5,\"block\":0,\"result\":0,"), std::string::npos) << json[149];
  EXPECT_NE(json[149].find("\"ok\":false"), std::string::npos) << json[149];
  EXPECT_NE(json[0].find("\"ok\":true"), std::string::npos) << json[0];

  // Every written block holds the text of its last row.
  for (const auto& [where, text] : expectedBlocks) {
    const TessikResult read =
        tessik.Run({L"read", L"--uid", std::to_wstring(where.first), L"--block", std::to_wstring(where.second)});
    EXPECT_EQ(read.out, text + "\r\n") << "uid " << where.first << " block " << where.second;
  }
  const std::vector<std::string> journal = ReadLines(tessik.JournalPath());
  EXPECT_EQ(UnbalancedHandles(journal), "");
  std::size_t opened = 0;
  for (const std::string& line : journal) {
    opened += line.starts_with("TSK_Open") && line.find(" -> -") == std::string::npos ? 1 : 0;
  }
  // Write and read-back open the dongle once each; the bad block number is found after opening.
  EXPECT_EQ(opened, 2u * 198 + 1 + expectedBlocks.size());
}

TEST(Batch, StopsBeforeWritingAnythingWhenTheFileIsBad) {
  TessikFolder tessik;
  tessik.WriteState(kSeveralDongles);
  struct BadFile {
    std::string csv;
    std::string err;
  };
  const BadFile files[] = {
      {"1,0,a\n", "rows.csv: line 1: the header line uid,block,text is missing; nothing was written"},
      {"uid,block,text\n1,0,a\n2,0,\"open\n", "rows.csv: line 3: a quoted field has no closing quote"},
      {"uid,block,text\n1,0,a\n2,0\n", "rows.csv: line 3: expected 3 fields (uid,block,text), found 2"},
  };
  for (const BadFile& file : files) {
    tessik.WriteFile(L"rows.csv", file.csv);
    const TessikResult result = tessik.Run({L"batch", L"..\\rows.csv"});
    EXPECT_EQ(result.exitCode, 2u) << file.csv;
    EXPECT_NE(result.err.find(file.err), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(tessik.JournalPath())) << "the library was not even loaded";
  }
  const TessikResult missing = tessik.Run({L"batch", L"no-such.csv"});
  EXPECT_EQ(missing.exitCode, 2u);
  EXPECT_NE(missing.err.find("can not read the file no-such.csv"), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace gui_tests
