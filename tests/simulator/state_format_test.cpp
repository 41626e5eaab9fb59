#include "model/state_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>

#include "case_name.h"
#include "device/blocks.h"
#include "model/hex.h"

namespace tessik::sim {
namespace {

Dongle MakeDongle(std::int32_t uid, std::int32_t hardwareId) {
  Dongle result;
  result.uid = uid;
  result.hardwareId = hardwareId;
  return result;
}

State WithDongles(std::vector<Dongle> dongles) {
  State state;
  state.dongles = std::move(dongles);
  return state;
}

struct ValidCase {
  const char* name;
  std::string text;
  State expected;
};

State BlocksExample() {
  Dongle d = MakeDongle(7, 8);
  d.blocks[0] = std::string("Hi\n\0\xFF", 5);
  d.blocks[3] = "ab";
  return WithDongles({d});
}

State ForcedExample() {
  State state;
  state.forced = {-5, -2, 0, -3, 7};
  return state;
}

State GeneratedExample() {
  return WithDongles({MakeDongle(kDefaultUid, 1), MakeDongle(1, 1001), MakeDongle(2, 1002), MakeDongle(3, 1003)});
}

State NextHidExample() {
  State state;
  state.nextHardwareId = 5001;
  return state;
}

class ParseValid : public ::testing::TestWithParam<ValidCase> {};

TEST_P(ParseValid, YieldsTheDescribedState) {
  const ParseResult parsed = ParseState(GetParam().text);
  ASSERT_TRUE(parsed.state.has_value()) << parsed.error;
  EXPECT_EQ(*parsed.state, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    StateFormat, ParseValid,
    ::testing::Values(ValidCase{"HeaderOnlyMeansNoDongle", "tessik-sim-state 1\n", State{}},
                      ValidCase{"CommentsBlankLinesCrLfAndTabsAreIgnored",
                                "# comment\r\n\r\n\t tessik-sim-state \t1\r\n  # more\r\n"
                                "dongle\tuid=5  hid=6\r\n",
                                WithDongles({MakeDongle(5, 6)})},
                      ValidCase{"ByteOrderMarkOfAnEditor", "\xEF\xBB\xBFtessik-sim-state 1\r\ndongle uid=5 hid=6\r\n",
                                WithDongles({MakeDongle(5, 6)})},
                      ValidCase{"NoFinalNewline", "tessik-sim-state 1\ndongle uid=5 hid=6",
                                WithDongles({MakeDongle(5, 6)})},
                      ValidCase{"UidAsSignedDecimal", "tessik-sim-state 1\ndongle uid=-1163005939 hid=0\n",
                                WithDongles({MakeDongle(kDefaultUid, 0)})},
                      ValidCase{"UidAsHexPattern", "tessik-sim-state 1\ndongle uid=0xBAADF00D hid=0x00c0ffee\n",
                                WithDongles({MakeDongle(kDefaultUid, kDefaultHardwareId)})},
                      ValidCase{"UidAsUnsignedDecimal", "tessik-sim-state 1\ndongle uid=3131961357 hid=-1\n",
                                WithDongles({MakeDongle(kDefaultUid, -1)})},
                      ValidCase{"BlocksInAnyOrderAnyByteEitherCase",
                                "tessik-sim-state 1\ndongle uid=7 hid=8\nblock 3 6162\nblock 0 48690a00Ff\n"
                                "block 4\n",
                                BlocksExample()},
                      ValidCase{"AttachGeneratesNumberedDongles",
                                "tessik-sim-state 1\ndongle uid=-1163005939 hid=1\nattach 3\n", GeneratedExample()},
                      ValidCase{"AttachZeroMeansNone", "tessik-sim-state 1\nattach 0\n", State{}},
                      ValidCase{"ForceEveryOperationDecimalOrHex",
                                "tessik-sim-state 1\nforce read 7\nforce write -3\nforce close 0\n"
                                "force open 0xFFFFFFFE\nforce find -5\n",
                                ForcedExample()},
                      ValidCase{"NextHardwareIdOfThePlugs", "tessik-sim-state 1\nnext-hid 0x1389\n", NextHidExample()}),
    testing::CaseName());

// 512 written out on purpose here and below: the maker's block size, stated apart from kBlockSize.
TEST(StateFormat, AcceptsABlockOfExactly512Bytes) {
  const ParseResult parsed =
      ParseState("tessik-sim-state 1\ndongle uid=1 hid=2\nblock 1 " + std::string(1024, 'A') + "\n");
  ASSERT_TRUE(parsed.state.has_value()) << parsed.error;
  EXPECT_EQ(parsed.state->dongles[0].blocks[1], std::string(512, '\xAA'));
}

struct InvalidCase {
  const char* name;
  std::string text;
  std::string error;  // expected part of the message
};

class ParseInvalid : public ::testing::TestWithParam<InvalidCase> {};

TEST_P(ParseInvalid, IsRejectedWithTheLineAndReason) {
  const ParseResult parsed = ParseState(GetParam().text);
  EXPECT_FALSE(parsed.state.has_value());
  EXPECT_NE(parsed.error.find(GetParam().error), std::string::npos) << parsed.error;
}

// Written out, as the state files people and other programs write by hand are.
const std::string kHeader = "tessik-sim-state 1\n";

INSTANTIATE_TEST_SUITE_P(
    StateFormat, ParseInvalid,
    ::testing::Values(
        InvalidCase{"EmptyFile", "", "missing the header"},
        InvalidCase{"OnlyComments", "# nothing\n\n", "missing the header"},
        InvalidCase{"NoHeader", "dongle uid=1 hid=2\n", "line 1: expected the header"},
        InvalidCase{"OtherVersion", "tessik-sim-state 2\n", "line 1: expected the header"},
        InvalidCase{"UnknownKeyword", kHeader + "dongel uid=1 hid=2\n", "line 2: unknown keyword"},
        InvalidCase{"DongleWithoutHid", kHeader + "dongle uid=1\n", "line 2: expected 'dongle"},
        InvalidCase{"DongleExtraField", kHeader + "dongle uid=1 hid=2 x=3\n", "line 2: expected"},
        InvalidCase{"DongleFieldsSwapped", kHeader + "dongle hid=2 uid=1\n", "line 2: expected"},
        InvalidCase{"UidNotANumber", kHeader + "dongle uid=abc hid=2\n", "line 2: UID 'abc'"},
        InvalidCase{"UidTooBig", kHeader + "dongle uid=4294967296 hid=2\n", "line 2: UID"},
        InvalidCase{"HidTooLongHex", kHeader + "dongle uid=1 hid=0x123456789\n", "line 2: hardware ID"},
        InvalidCase{"BlockBeforeDongle", kHeader + "block 0 41\n", "line 2: 'block' must follow"},
        InvalidCase{"BlockAfterAttach", kHeader + "dongle uid=9 hid=9\nattach 1\nblock 0 41\n",
                    "line 4: 'block' must follow"},
        InvalidCase{"BlockIndexPastTheLast",
                    kHeader + "dongle uid=1 hid=2\nblock " + std::to_string(kLastBlock + 1) + " 41\n",
                    "line 3: block index"},
        InvalidCase{"BlockIndexNegative", kHeader + "dongle uid=1 hid=2\nblock -1 41\n", "line 3: block index"},
        InvalidCase{"BlockOddHex", kHeader + "dongle uid=1 hid=2\nblock 0 414\n", "line 3: block content"},
        InvalidCase{"BlockNotHex", kHeader + "dongle uid=1 hid=2\nblock 0 4G\n", "line 3: block content"},
        InvalidCase{"Block513Bytes", kHeader + "dongle uid=1 hid=2\nblock 0 " + std::string(1026, '4') + "\n",
                    "line 3: block content exceeds 512"},
        InvalidCase{"BlockTwice", kHeader + "dongle uid=1 hid=2\nblock 0 41\nblock 0 42\n",
                    "line 4: block 0 given twice"},
        InvalidCase{"AttachTooMany", kHeader + "attach 101\n", "line 2: attach count"},
        InvalidCase{"AttachNegative", kHeader + "attach -1\n", "line 2: attach count"},
        InvalidCase{"ForceUnknownOperation", kHeader + "force frobnicate -1\n", "line 2: unknown operation"},
        InvalidCase{"ForceNoNumber", kHeader + "force find many\n", "line 2: result 'many'"},
        InvalidCase{"ForceTwice", kHeader + "force find -1\nforce find -2\n", "line 3: operation 'find' forced twice"},
        InvalidCase{"NextHidTwice", kHeader + "next-hid 1\nnext-hid 2\n", "line 3: 'next-hid' given twice"},
        InvalidCase{"NextHidNoNumber", kHeader + "next-hid x\n", "line 2: hardware ID 'x'"},
        InvalidCase{"SameUidTwice", kHeader + "dongle uid=1 hid=2\ndongle uid=0x1 hid=3\n", "UID 1 is attached twice"},
        InvalidCase{"ExplicitUidClashesWithGenerated", kHeader + "dongle uid=2 hid=2\nattach 3\n",
                    "UID 2 is attached twice"}),
    testing::CaseName());

TEST(StateFormat, FormattedStateParsesBackIdentically) {
  State state;
  state.forced[static_cast<std::size_t>(Operation::TSK_Write)] = INT32_MIN;
  state.forced[static_cast<std::size_t>(Operation::TSK_Find)] = 3;
  state.scopedForces = {{Operation::TSK_Read, {.uid = INT32_MIN}, INT32_MAX}, {Operation::TSK_Read, {.uid = -1}, 0}};
  Dongle every = MakeDongle(INT32_MIN, INT32_MAX);
  std::string allBytes;
  for (int value = 0; value < 256; ++value) allBytes.push_back(static_cast<char>(value));
  every.blocks[0] = allBytes + allBytes;  // 512 bytes: full block, zeros and line breaks included
  every.blocks[4] = "\r\n# not a comment";
  state.dongles = {every, MakeDongle(kDefaultUid, kDefaultHardwareId), MakeDongle(-1, 0)};
  state.nextHardwareId = -7;

  const ParseResult parsed = ParseState(FormatState(state));
  ASSERT_TRUE(parsed.state.has_value()) << parsed.error;
  EXPECT_EQ(*parsed.state, state);
}

// Every kind of statement survives a save: one that the formatter forgets fails here.
TEST(StateFormat, EveryKindOfStatementIsWrittenBackAsRead) {
  for (const StatementDoc& statement : StateStatements()) {
    const ParseResult parsed = ParseState("tessik-sim-state 1\n" + statement.example);
    ASSERT_TRUE(parsed.state.has_value()) << statement.syntax << ": " << parsed.error;
    if (!statement.example.empty()) {
      EXPECT_NE(*parsed.state, State{}) << statement.syntax << ": the example changes nothing";
    }
    const std::string saved = FormatState(*parsed.state);
    const ParseResult reread = ParseState(saved);
    ASSERT_TRUE(reread.state.has_value()) << statement.syntax << ": " << reread.error << "\n" << saved;
    EXPECT_EQ(*reread.state, *parsed.state) << statement.syntax << " was saved as\n" << saved;
  }
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, separator);) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

std::string Joined(const std::vector<std::string>& parts, const std::string& separator) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : separator) + part;
  return text;
}

// Every field of every statement is checked: each line of a statement's example with one field spoilt,
// with a field too many or with its keyword alone is rejected on that line, the keyword alone with the
// syntax the table shows. So a statement or field added to the table is checked here without cases of its own.
TEST(StateFormat, EveryFieldOfEveryStatementIsChecked) {
  for (const StatementDoc& statement : StateStatements()) {
    const std::vector<std::string> lines = Split(statement.example, '\n');
    bool checked = false;
    for (std::size_t n = 0; n < lines.size(); ++n) {
      const std::vector<std::string> fields = Split(lines[n], ' ');
      const std::string keyword = fields[0];
      if (statement.syntax.rfind("`" + keyword + " ", 0) != 0) continue;  // an earlier line it needs
      checked = true;
      std::vector<std::string> spoilt;
      for (std::size_t i = 1; i < fields.size(); ++i) {
        std::vector<std::string> changed = fields;
        const std::size_t equals = changed[i].find('=');
        changed[i] = (equals == std::string::npos ? "" : changed[i].substr(0, equals + 1)) + "x";
        spoilt.push_back(Joined(changed, " "));
      }
      spoilt.push_back(lines[n] + " x");
      const std::string where = "line " + std::to_string(n + 2) + ": ";
      for (const std::string& line : spoilt) {
        std::vector<std::string> changed = lines;
        changed[n] = line;
        const ParseResult parsed = ParseState(kHeader + Joined(changed, "\n") + "\n");
        EXPECT_FALSE(parsed.state.has_value()) << line;
        EXPECT_EQ(parsed.error.rfind(where, 0), 0u) << line << ": " << parsed.error;
      }
      std::string syntax;
      for (const char c : statement.syntax) {
        if (c != '`' && c != '\\') syntax += c;
      }
      std::vector<std::string> alone = lines;
      alone[n] = keyword;
      EXPECT_EQ(ParseState(kHeader + Joined(alone, "\n")).error, where + "expected '" + syntax + "'");
    }
    EXPECT_TRUE(checked || lines.empty()) << statement.syntax << ": no line of the example uses it";
  }
}

TEST(StateFormat, DefaultStateIsOneDongleWithTheDefaultIdentity) {
  const std::string text = FormatState(DefaultState());
  EXPECT_NE(text.find("\ntessik-sim-state 1\ndongle uid=-1163005939 hid=12648430\n"), std::string::npos) << text;
}

struct PatternCase {
  const char* text;
  std::optional<std::int32_t> expected;
};

class Int32Pattern : public ::testing::TestWithParam<PatternCase> {};

TEST_P(Int32Pattern, ParsesExactlyThe32BitSpellings) {
  EXPECT_EQ(ParseInt32Pattern(GetParam().text), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(StateFormat, Int32Pattern,
                         ::testing::Values(PatternCase{"0", 0}, PatternCase{"-2147483648", INT32_MIN},
                                           PatternCase{"2147483647", INT32_MAX}, PatternCase{"4294967295", -1},
                                           PatternCase{"2147483648", INT32_MIN}, PatternCase{"0xFFFFFFFB", -5},
                                           PatternCase{"0x7fffffff", INT32_MAX}, PatternCase{"0X1", 1},
                                           PatternCase{"0x00000000ff", 255}, PatternCase{"-2147483649", std::nullopt},
                                           PatternCase{"4294967296", std::nullopt}, PatternCase{"0x", std::nullopt},
                                           PatternCase{"0x100000000", std::nullopt}, PatternCase{"+1", std::nullopt},
                                           PatternCase{"1a", std::nullopt}, PatternCase{"", std::nullopt},
                                           PatternCase{"-0x1", std::nullopt}, PatternCase{"0x-1", std::nullopt}));

TEST(Hex, EveryByteSurvivesARoundTrip) {
  std::string allBytes;
  for (int value = 0; value < 256; ++value) allBytes.push_back(static_cast<char>(value));
  const std::string hex = ToHex(allBytes);
  EXPECT_EQ(hex.substr(0, 8), "00010203");
  EXPECT_EQ(hex.substr(hex.size() - 4), "FEFF");
  EXPECT_EQ(FromHex(hex), allBytes);
}

TEST(Hex, RejectsOddLengthAndNonDigits) {
  EXPECT_EQ(FromHex("abc"), std::nullopt);
  EXPECT_EQ(FromHex("0g"), std::nullopt);
  EXPECT_EQ(FromHex(" 0"), std::nullopt);
  EXPECT_EQ(FromHex("aB"), std::string("\xAB"));
}

}  // namespace
}  // namespace tessik::sim
