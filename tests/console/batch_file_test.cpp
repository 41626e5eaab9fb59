// Batch files: RFC 4180 quoting, line ends, the BOM, the header, and the faults
// that stop a run before anything is written.
#include "batch/batch_file.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct Row {
  std::size_t line;
  std::wstring uid, block, text;
  std::wstring hex = {};
};

struct Case {
  const char* name;
  // Narrow bytes, since the BOM, the line ends and invalid UTF-8 are part of the test. A zero byte
  // inside a literal would end the string early.
  std::string bytes;
  std::vector<Row> rows = {};
  // A fault: its line and a part of its reason.
  std::size_t errorLine = 0;
  // Empty for a good file; errorLine then stays 0 and is not compared.
  std::wstring error = {};
};

const Case kCases[] = {
    {"Plain",
     "uid,block,text\n7,0,Hello\n-1163005939,$1F,x\n",
     {{2, L"7", L"0", L"Hello"}, {3, L"-1163005939", L"$1F", L"x"}}},
    {"CrLfAndNoFinalLineEnd", "uid,block,text\r\n1,2,a\r\n3,4,b", {{2, L"1", L"2", L"a"}, {3, L"3", L"4", L"b"}}},
    {"Bom", "\xEF\xBB\xBFuid,block,text\n1,0,a\n", {{2, L"1", L"0", L"a"}}},
    {"QuotedCommaAndQuotes", "uid,block,text\n1,0,\"Smith, \"\"Jr\"\"\"\n", {{2, L"1", L"0", L"Smith, \"Jr\""}}},
    {"QuotedEmptyAndUnquotedEmpty", "uid,block,text\n1,0,\"\"\n2,1,\n", {{2, L"1", L"0", L""}, {3, L"2", L"1", L""}}},
    {"BlanksKept", "uid,block,text\n 1 ,0, two words \n", {{2, L" 1 ", L"0", L" two words "}}},
    {"BlankLinesSkipped", "uid,block,text\n\n1,0,a\n\r\n", {{3, L"1", L"0", L"a"}}},
    {"Utf8",
     "uid,block,text\n1,0,Gr\xC3\xBC\xC3\x9F"
     "e \xE4\xB8\xAD\n",
     {{2, L"1", L"0", L"Gr\u00FC\u00DFe \u4E2D"}}},
    {"HeaderOnly", "uid,block,text\n"},
    {"EmptyRowsAndSpaceLinesSkipped", "uid,block,text\n,,\n  \n\t\r\n1,0,a\n,,\r\n\"\",,\n", {{5, L"1", L"0", L"a"}}},

    // As spreadsheets save them: the header in another case or padded, empty columns at the end.
    {"HeaderInAnyCaseWithSpaces", "UID, Block ,\"TEXT \"\n1,0,a\n", {{2, L"1", L"0", L"a"}}},
    {"EmptyColumnsAtTheEnd",
     "uid,block,text,,\r\n1,0,a,,,\r\n2,1,,\r\n3,2,\"\",\"\"\r\n",
     {{2, L"1", L"0", L"a"}, {3, L"2", L"1", L""}, {4, L"3", L"2", L""}}},
    {"ColumnAfterTheHeader", "uid,block,text,notes\n1,0,a\n", {}, 1, L"the header has a column 'notes' after"},

    // A block's bytes in a fourth column hex, which a row may leave out.
    {"HexColumn",
     "uid,block,text,hex\n1,0,a\n2,1,,0A0d\n3,2,b,\n",
     {{2, L"1", L"0", L"a"}, {3, L"2", L"1", L"", L"0A0d"}, {4, L"3", L"2", L"b"}}},
    {"HexColumnInAnyCaseWithSpaces", "Uid,Block,Text, HEX \n1,0,,41\n", {{2, L"1", L"0", L"", L"41"}}},
    {"ColumnAfterHex", "uid,block,text,hex,notes\n1,0,a\n", {}, 1, L"the header has a column 'notes' after"},
    {"ColumnAfterAHexRow",
     "uid,block,text,hex\n1,0,,41,x\n",
     {},
     2,
     L"expected 4 fields (uid,block,text,hex), found 5; column 5 holds 'x'"},
    {"ShortHexRow", "uid,block,text,hex\n1,0\n", {}, 2, L"expected 4 fields (uid,block,text,hex), found 2"},
    // Without the header's hex a fourth field is what it always was: one too many.
    {"HexWithoutItsHeader", "uid,block,text\n1,0,,41\n", {}, 2, L"found 4; column 4 holds '41'"},
    {"ColumnAfterARow", "uid,block,text\n1,0,a,,b\n", {}, 2, L"found 5; column 4 holds ''"},
    {"NonEmptyColumnAfterARow", "uid,block,text,,\n1,0,a,note\n", {}, 2, L"found 4; column 4 holds 'note'"},

    {"Empty", "", {}, 1, L"header line uid,block,text is missing"},
    {"MissingHeader", "1,0,a\n", {}, 1, L"header line uid,block,text is missing"},
    {"OtherHeader", "uid,text,block\n1,0,a\n", {}, 1, L"header"},
    {"ShortRow", "uid,block,text\n1,0,a\n2,1\n", {}, 3, L"expected 3 fields (uid,block,text), found 2"},
    {"LongRow", "uid,block,text\n1,0,a,b\n", {}, 2, L"found 4"},
    {"LineBreakInQuotes",
     "uid,block,text\n1,0,\"two\nlines\"\n",
     {},
     2,
     L"a text holds no line break, but the quoted field that starts on this line"},
    {"QuoteOpenAtTheEnd", "uid,block,text\n1,0,\"open", {}, 2, L"a quoted field has no closing quote"},
    {"QuoteInsideUnquoted", "uid,block,text\n1,0,a\"b\n", {}, 2, L"quote in a field that does not start with one"},
    {"TextAfterClosingQuote", "uid,block,text\n1,0,\"a\"b\n", {}, 2, L"closing quote is followed"},
    {"LoneCarriageReturn", "uid,block,text\n1,0,a\rb\n", {}, 2, L"carriage return"},
    {"NotUtf8",
     "uid,block,text\n1,0,ok\n1,0,Gr\xFC\xDF"
     "e\n",
     {},
     3,
     L"not valid UTF-8"},
};

// Test names show the case name, not its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class BatchFileTest : public testing::TestWithParam<Case> {};

TEST_P(BatchFileTest, GivesTheRowsOrTheFault) {
  const Case& c = GetParam();
  const ParsedBatchFile parsed = ParseBatchFile(c.bytes);
  if (!c.error.empty()) {
    ASSERT_TRUE(parsed.error.has_value());
    EXPECT_EQ(parsed.error->line, c.errorLine);
    EXPECT_NE(parsed.error->reason.find(c.error), std::wstring::npos) << testing::PrintToString(parsed.error->reason);
    EXPECT_TRUE(parsed.rows.empty()) << "a faulty file gives no row to write";
    return;
  }
  ASSERT_FALSE(parsed.error.has_value()) << testing::PrintToString(parsed.error->reason);
  ASSERT_EQ(parsed.rows.size(), c.rows.size());
  for (std::size_t i = 0; i < c.rows.size(); ++i) {
    EXPECT_EQ(parsed.rows[i].line, c.rows[i].line) << "row " << i;
    EXPECT_EQ(parsed.rows[i].uid, c.rows[i].uid) << "row " << i;
    EXPECT_EQ(parsed.rows[i].block, c.rows[i].block) << "row " << i;
    EXPECT_EQ(parsed.rows[i].text, c.rows[i].text) << "row " << i;
    EXPECT_EQ(parsed.rows[i].hex, c.rows[i].hex) << "row " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, BatchFileTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

}  // namespace
