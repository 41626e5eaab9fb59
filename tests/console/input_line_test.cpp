// What tessik reads from standard input and batch files: the line or the rows, or no text
// at all (never an empty one made up from the end of input), a last line cut off in a pipe
// refused, and a line longer than any usable one refused as soon as it is seen.
#include "console/input_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>

namespace {

// Far more than any line may hold: an endless source ends there, so that a reader without
// a bound fails its test instead of running on.
constexpr std::size_t kEndlessEnough = std::size_t{1} << 20;

// A source that gives its units a few at a time, as pipes do, and counts what was taken.
template <typename Unit>
struct Scripted {
  explicit Scripted(std::basic_string<Unit> given, std::size_t endlessUnit = 0)
      : units(std::move(given)), endless(endlessUnit) {}
  std::basic_string<Unit> units;
  std::size_t endless;  // then gives this unit (as a number) without end after units
  std::size_t taken = 0;
  std::optional<std::wstring> failure = {};  // read failure once units are taken

  ReadSome<Unit> Reader() {
    return [this](Unit* buffer, std::size_t size, std::wstring& whyNot) -> std::optional<std::size_t> {
      const std::size_t n = std::min<std::size_t>(size, 7);
      std::size_t given = 0;
      for (; given < n; ++given, ++taken) {
        if (taken < units.size()) {
          buffer[given] = units[taken];
        } else if (endless != 0 && taken < kEndlessEnough) {
          buffer[given] = static_cast<Unit>(endless);
        } else {
          break;
        }
      }
      if (given == 0 && failure) {
        whyNot = *failure;
        return std::nullopt;
      }
      return given;
    };
  }
};

struct LineCase {
  const char* name;
  InputKind kind;
  std::string bytes;   // File, Pipe
  std::wstring chars;  // Console
  std::optional<std::wstring> text;
  std::wstring problem = {};  // a part of it, when there is no text
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class InputLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(InputLineTest, GivesTheLineOrNoText) {
  const LineCase& c = GetParam();
  Scripted<char> bytes(c.bytes);
  Scripted<wchar_t> chars(c.chars);
  const InputLine line = ReadInputLine({c.kind, bytes.Reader(), chars.Reader()});
  EXPECT_EQ(line.text, c.text);
  EXPECT_EQ(line.problem.empty(), c.text.has_value()) << testing::PrintToString(line.problem);
  if (!c.text) {
    EXPECT_NE(line.problem.find(L"standard input"), std::wstring::npos) << testing::PrintToString(line.problem);
    EXPECT_NE(line.problem.find(c.problem), std::wstring::npos) << testing::PrintToString(line.problem);
  }
  // Nothing after the first line is taken from the stream.
  const std::size_t lineEnd = c.kind == InputKind::Console ? c.chars.find(L'\n') : c.bytes.find('\n');
  if (lineEnd != std::string::npos && c.text) {
    EXPECT_EQ(bytes.taken + chars.taken, lineEnd + 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    StandardInput, InputLineTest,
    testing::Values(
        LineCase{"EmptyPipe", InputKind::Pipe, "", L"", std::nullopt, L"ended before any text"},
        LineCase{"BomOnly", InputKind::File, "\xEF\xBB\xBF", L"", std::nullopt, L"ended before any text"},
        LineCase{"ALine", InputKind::Pipe, "Zeile \xC3\xBC\r\nnext\n", L"", L"Zeile \u00FC"},
        LineCase{"BomThenALine", InputKind::File, "\xEF\xBB\xBFtext\n", L"", L"text"},
        LineCase{"LastLineOfAFileWithoutLineEnd", InputKind::File, "tail", L"", L"tail"},
        // printf "SN-10"; kill -9 $$ | tessik write --text -
        LineCase{"LastLineOfAPipeWithoutLineEnd", InputKind::Pipe, "SN-10", L"", std::nullopt,
                 L"line 1 has no line end, so the program that wrote it may have stopped half-way"},
        LineCase{"AnEmptyLineIsAnEmptyText", InputKind::Pipe, "\r\n", L"", L""},
        LineCase{"InvalidUtf8", InputKind::File, "caf\xC3(\n", L"", std::nullopt, L"not valid UTF-8"},
        LineCase{"LongerThanAnyText", InputKind::File, std::string(kLongestTextLine + 1, 'x') + "\n", L"", std::nullopt,
                 L"line 1 is longer than any text can be (more than " + std::to_wstring(kLongestTextLine) + L" bytes)"},
        LineCase{"ConsoleLine", InputKind::Console, "", L"typed\r\n", L"typed"},
        LineCase{"ConsoleEmptyLine", InputKind::Console, "", L"\r\n", L""},
        LineCase{"ConsoleCtrlZ", InputKind::Console, "", L"\x1A\r\n", std::nullopt, L"ended before any text"},
        LineCase{"ConsoleClosed", InputKind::Console, "", L"", std::nullopt, L"ended before any text"},
        LineCase{"ConsoleLongerThanAnyText", InputKind::Console, "", std::wstring(kLongestTextLine + 1, L'x'),
                 std::nullopt, L"longer than any text"}),
    [](const testing::TestParamInfo<LineCase>& param) { return std::string(param.param.name); });

TEST(InputLine, TheLongestTextOfWidestCharactersFits) {
  // Each character of four bytes in UTF-8 (on Windows a surrogate pair is two characters of two bytes each).
  std::string line = "\xEF\xBB\xBF";
  for (std::size_t i = 0; i < kTextLimit; ++i) line += "\xF0\x9F\x98\x80";
  Scripted<char> bytes(line + "\r\n");
  const InputLine text = ReadInputLine({InputKind::Pipe, bytes.Reader(), nullptr});
  EXPECT_TRUE(text.text.has_value()) << testing::PrintToString(text.problem);
}

TEST(InputLine, AReadFailureGivesTheSystemsReason) {
  Scripted<char> bytes("par");
  bytes.failure = L"Access denied";
  const InputLine line = ReadInputLine({InputKind::File, bytes.Reader(), nullptr});
  EXPECT_FALSE(line.text.has_value());
  EXPECT_EQ(line.problem, L"standard input can not be read: Access denied; nothing was written");
}

// cat /dev/zero | tessik write --text -
TEST(InputLine, AnEndlessLineIsRefusedOnceItIsLongerThanAnyText) {
  Scripted<char> endless("", 'x');
  const InputLine line = ReadInputLine({InputKind::Pipe, endless.Reader(), nullptr});
  EXPECT_FALSE(line.text.has_value());
  EXPECT_EQ(endless.taken, kLongestTextLine + 1);
}

struct RowsCase {
  const char* name;
  InputKind kind;
  std::string bytes;
  std::wstring chars;
  std::optional<std::string> rows;  // as UTF-8
  std::wstring problem = {};
};

void PrintTo(const RowsCase& c, std::ostream* os) { *os << c.name; }

class InputRowsTest : public testing::TestWithParam<RowsCase> {};

TEST_P(InputRowsTest, GivesEveryLineOrSaysWhyNot) {
  const RowsCase& c = GetParam();
  Scripted<char> bytes(c.bytes);
  Scripted<wchar_t> chars(c.chars);
  const InputRows rows = ReadInputRows({c.kind, bytes.Reader(), chars.Reader()});
  EXPECT_EQ(rows.bytes, c.rows);
  EXPECT_EQ(rows.problem, c.problem);
}

const std::string kRows = "uid,block,text\r\n1,0,a\r\n2,1,\"b, c\"\r\n";
const std::string kLongestRow = "1,0,\"" + std::string(kLongestRowLine - 7, 'x') + "\"\r";
const std::wstring kLongestRowBytes = std::to_wstring(kLongestRowLine);

INSTANTIATE_TEST_SUITE_P(
    Batch, InputRowsTest,
    testing::Values(
        RowsCase{"File", InputKind::File, kRows, L"", kRows}, RowsCase{"Pipe", InputKind::Pipe, kRows, L"", kRows},
        RowsCase{"FileWithoutLastLineEnd", InputKind::File, "uid,block,text\n1,0,a", L"", "uid,block,text\n1,0,a"},
        RowsCase{"PipeCutOffInTheLastRow", InputKind::Pipe, "uid,block,text\n1,0,a\n2,0,SN-1", L"", std::nullopt,
                 L"line 3 has no line end, so the program that wrote it may have stopped half-way; a pipe's last line "
                 L"must end with a line end (as echo and printf '...\\n' write it)"},
        RowsCase{"EmptyPipe", InputKind::Pipe, "", L"", ""},
        RowsCase{"LongestRow", InputKind::File, "uid,block,text\n" + kLongestRow + "\n", L"",
                 "uid,block,text\n" + kLongestRow + "\n"},
        RowsCase{"LongerThanAnyRow", InputKind::File, "uid,block,text\n1,0,a\n" + kLongestRow + "x\n", L"",
                 std::nullopt, L"line 3 is longer than any row can be (more than " + kLongestRowBytes + L" bytes)"},
        // In a console's code page "ü" would be one byte that is no UTF-8.
        RowsCase{"Console", InputKind::Console, "", L"uid,block,text\r\n1,0,Gr\u00FC\u00DFe\r\n\x1A\r\n",
                 "uid,block,text\r\n1,0,Gr\xC3\xBC\xC3\x9F"
                 "e\r\n"},
        RowsCase{"ConsoleClosed", InputKind::Console, "", L"uid,block,text\r\n1,0,a", "uid,block,text\r\n1,0,a"},
        RowsCase{"ConsoleLongerThanAnyRow", InputKind::Console, "",
                 L"uid,block,text\r\n" + std::wstring(kLongestRowLine + 1, L'x'), std::nullopt,
                 L"line 2 is longer than any row can be (more than " + kLongestRowBytes + L" bytes)"},
        // Measured in UTF-8 bytes, as from a file: 2 bytes for each "ü".
        RowsCase{"ConsoleRowOfMoreBytesThanAnyRow", InputKind::Console, "",
                 L"uid,block,text\r\n" + std::wstring(kLongestRowLine / 2 + 1, L'\u00FC') + L"\r\n", std::nullopt,
                 L"line 2 is longer than any row can be (more than " + kLongestRowBytes + L" bytes)"},
        RowsCase{"ConsoleLongestRow", InputKind::Console, "",
                 L"uid,block,text\n" + std::wstring(kLongestRow.begin(), kLongestRow.end()) + L"\n",
                 "uid,block,text\n" + kLongestRow + "\n"}),
    [](const testing::TestParamInfo<RowsCase>& param) { return std::string(param.param.name); });

TEST(InputRows, AnEndlessLineIsRefusedWithinAChunkOfTheLongestRow) {
  Scripted<char> endless("uid,block,text\n", 'x');
  const InputRows rows = ReadInputRows({InputKind::Pipe, endless.Reader(), nullptr});
  EXPECT_FALSE(rows.bytes.has_value());
  EXPECT_LE(endless.taken, 15 + kLongestRowLine + 7);
}

TEST(InputRows, AReadFailureGivesTheSystemsReason) {
  Scripted<char> bytes("uid,block,text\n");
  bytes.failure = L"Access denied";
  EXPECT_EQ(ReadInputRows({InputKind::File, bytes.Reader(), nullptr}).problem, L"can not be read: Access denied");
}

}  // namespace
