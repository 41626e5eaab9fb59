// The text of --text -: a line of standard input, or no text at all, never an empty
// one made up from the end of input.
#include "console/input_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

enum class Source { Bytes, Console };

struct Case {
  const char* name;
  Source source;
  std::string bytes;   // Bytes
  std::wstring chars;  // Console
  bool lineEnded;
  std::optional<std::wstring> text;  // nothing: no text, and a problem that says so
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class InputLineTest : public testing::TestWithParam<Case> {};

TEST_P(InputLineTest, GivesTheLineOrNoText) {
  const Case& c = GetParam();
  const InputLine line =
      c.source == Source::Bytes ? LineFromBytes(c.bytes, c.lineEnded) : LineFromConsole(c.chars, c.lineEnded);
  EXPECT_EQ(line.text, c.text);
  EXPECT_EQ(line.problem.empty(), c.text.has_value()) << testing::PrintToString(line.problem);
  if (!c.text) {
    EXPECT_NE(line.problem.find(L"standard input"), std::wstring::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(StandardInput, InputLineTest,
                         testing::Values(Case{"EmptyPipe", Source::Bytes, "", L"", false, std::nullopt},
                                         Case{"BomOnly", Source::Bytes, "\xEF\xBB\xBF", L"", false, std::nullopt},
                                         Case{"ALine", Source::Bytes, "Zeile \xC3\xBC\r", L"", true, L"Zeile \u00FC"},
                                         Case{"BomThenALine", Source::Bytes, "\xEF\xBB\xBFtext", L"", true, L"text"},
                                         Case{"LastLineWithoutLineEnd", Source::Bytes, "tail", L"", false, L"tail"},
                                         Case{"AnEmptyLineIsAnEmptyText", Source::Bytes, "\r", L"", true, L""},
                                         Case{"InvalidUtf8", Source::Bytes, "caf\xC3(", L"", true, std::nullopt},
                                         Case{"ConsoleLine", Source::Console, "", L"typed\r", true, L"typed"},
                                         Case{"ConsoleEmptyLine", Source::Console, "", L"\r", true, L""},
                                         Case{"ConsoleCtrlZ", Source::Console, "", L"\x1A\r", true, std::nullopt},
                                         Case{"ConsoleClosed", Source::Console, "", L"", false, std::nullopt}),
                         [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

TEST(InputLine, AReadFailureGivesTheSystemsReason) {
  const InputLine line = InputUnreadable(L"Access denied");
  EXPECT_FALSE(line.text.has_value());
  EXPECT_EQ(line.problem, L"standard input can not be read: Access denied; nothing was written");
}

}  // namespace
