// tessik dump: every block of the dongle as a batch file that tessik batch writes back
// byte for byte and tessik batch --check finds matching, whatever the blocks hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "batch/batch_file.h"
#include "batch/utf8.h"
#include "console/command_line.h"
#include "console/input_line.h"
#include "console/operations.h"
#include "console/tessik_commands.h"
#include "device/blocks.h"
#include "runtime/ansi_text.h"
#include "tests/console/recording_output.h"
#include "tests/unit/fake_library.h"

namespace {

// The blocks of the one dongle: a write keeps its bytes, a read gives them back.
std::array<std::string, kLastBlock + 1> blocks;

std::int32_t TSK_API StoringWrite(std::int32_t handle, std::int32_t block, const char* text) {
  const std::int32_t result = fake::TSK_Write(handle, block, text);
  if (result >= 0 && text != nullptr && block >= 0 && block <= kLastBlock)
    blocks[static_cast<std::size_t>(block)] = text;
  return result;
}

std::int32_t TSK_API StoredRead(std::int32_t handle, std::int32_t block, char* buffer) {
  const std::int32_t result = fake::TSK_Read(handle, block, buffer);
  if (result >= 0 && buffer != nullptr && block >= 0 && block <= kLastBlock) {
    const std::string& held = blocks[static_cast<std::size_t>(block)];
    std::memcpy(buffer, held.data(), std::min(held.size(), kReadBufferSize));
  }
  return result;
}

// A pipe that gives bytes, in reads of at most 4096.
InputSource PipeOf(const std::string& bytes) {
  auto left = std::make_shared<std::string>(bytes);
  return {.kind = InputKind::Pipe,
          .readBytes = [left](char* buffer, std::size_t size, std::wstring&) -> std::optional<std::size_t> {
            const std::size_t n = std::min({size, left->size(), std::size_t{4096}});
            std::memcpy(buffer, left->data(), n);
            left->erase(0, n);
            return n;
          },
          .readChars = nullptr};
}

class Dump : public testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    ASSERT_TRUE(fake::Install());
    ::TSK_Write = &StoringWrite;
    ::TSK_Read = &StoredRead;
    blocks = {};
  }
  void TearDown() override { fake::Reset(); }

  // tessik dump --uid 5, its exit code; what it printed in output.
  ExitCode RunDumpOf(RecordingOutput& output, bool json = false) {
    Arguments arguments;
    arguments.command = TessikCommandOf(L"dump");
    arguments.uid = L"5";
    arguments.json = json;
    arguments.quiet = true;
    return RunDump(arguments, kLatin1CodePage, output);
  }

  // tessik batch - (or --check) with the dump piped in, read and checked first as tessik does.
  ExitCode RunBatchOf(const std::string& file, bool check, RecordingOutput& output) {
    Arguments arguments;
    arguments.command = TessikCommandOf(L"batch");
    arguments.fileFromInput = true;
    arguments.check = check;
    const InputRows read = ReadInputRows(PipeOf(file));
    if (!read.bytes) {
      output.log = {read.problem};
      return ExitCode::BadUsage;
    }
    const ParsedBatchFile parsed = ParseBatchFile(*read.bytes);
    const std::vector<std::wstring> problems = UsageProblems(arguments, parsed, kLatin1CodePage);
    if (!problems.empty()) {
      output.log = problems;
      return ExitCode::BadUsage;
    }
    return RunBatch(arguments, parsed, kLatin1CodePage, output);
  }
};

// The file standard output holds: its lines, each with its line end.
std::string FileOf(const std::vector<std::wstring>& lines) {
  std::string file;
  for (const std::wstring& line : lines) file += ToUtf8(line) + "\n";
  return file;
}

TEST_F(Dump, HoldsEveryBlockOfTheDongleTheLastOneToo) {
  for (std::size_t block = 0; block < blocks.size(); ++block) blocks[block] = "text " + std::to_string(block);
  RecordingOutput output;
  ASSERT_EQ(RunDumpOf(output), ExitCode::Success);
  std::vector<std::wstring> expected = {L"uid,block,text"};
  for (std::int32_t block = 0; block <= kLastBlock; ++block) {
    expected.push_back(L"5," + std::to_wstring(block) + L",text " + std::to_wstring(block));
  }
  EXPECT_EQ(output.results, expected);
  EXPECT_TRUE(fake::OpensAndClosesBalance(fake::Library().calls));
}

TEST_F(Dump, InJsonNamesTheOpenedDonglesHardwareIdOnEveryObject) {
  fake::Library().script.hardwareId = 5003;
  RecordingOutput output;
  ASSERT_EQ(RunDumpOf(output, /*json=*/true), ExitCode::Success);
  ASSERT_EQ(output.results.size(), blocks.size());
  for (std::size_t block = 0; block < blocks.size(); ++block) {
    EXPECT_EQ(output.results[block], L"{\"command\":\"dump\",\"uid\":5,\"block\":" + std::to_wstring(block) +
                                         L",\"result\":0,\"hid\":5003,\"text\":\"\",\"ok\":true}");
  }
}

// A read that fails ends the dump: its object names the dongle too, the blocks before it
// are given as they would be in a whole dump, and no file is printed.
std::int32_t TSK_API ReadFailsAtBlock2(std::int32_t handle, std::int32_t block, char* buffer) {
  if (block == 2) return -5;
  return StoredRead(handle, block, buffer);
}

TEST_F(Dump, EndsAtAReadThatFailsAndPrintsNoFile) {
  ::TSK_Read = &ReadFailsAtBlock2;
  fake::Library().script.hardwareId = 5003;
  blocks[1] = "two\nlines";
  RecordingOutput json;
  EXPECT_EQ(RunDumpOf(json, /*json=*/true), ExitCode::LibraryError);
  ASSERT_EQ(json.results.size(), 3u);
  EXPECT_NE(json.results[1].find(L"\"hid\":5003,\"text\":\"two\\nlines\",\"hex\":\"74776F0A6C696E6573\",\"ok\":true}"),
            std::wstring::npos)
      << testing::PrintToString(json.results[1]);
  EXPECT_NE(json.results[2].find(L"\"block\":2,\"result\":-5,\"hid\":5003,"), std::wstring::npos)
      << testing::PrintToString(json.results[2]);
  RecordingOutput text;
  EXPECT_EQ(RunDumpOf(text), ExitCode::LibraryError);
  EXPECT_TRUE(text.results.empty());
  EXPECT_EQ(text.log, std::vector<std::wstring>{L"tessik: TSK_Read failed with error -5 (FFFFFFFB)"});
  EXPECT_TRUE(fake::OpensAndClosesBalance(fake::Library().calls));
}

std::wstring Repeat(std::wstring_view part, std::size_t times) {
  std::wstring text;
  for (std::size_t i = 0; i < times; ++i) text += part;
  return text;
}

// What a block may hold, how its row looks in the dump, and that the row puts it back.
struct BlockCase {
  const char* name;
  std::string bytes;
  std::wstring row;  // after "5,0,"
  bool hex = false;  // the row gives the bytes in the hex column
};

const BlockCase kBlockCases[] = {
    {"Plain", "SN-100001", L"SN-100001"},
    {"Empty", "", L""},
    {"Comma", "Smith, Jr", L"\"Smith, Jr\""},
    {"Quotes", "say \"hi\"", L"\"say \"\"hi\"\"\""},
    {"OnlyAQuote", "\"", L"\"\"\"\""},
    {"SpacesAround", " a b ", L"\" a b \""},
    {"LeadingSpace", " a", L"\" a\""},
    {"OnlySpaces", "   ", L"\"   \""},
    {"Tab", "a\tb", L"a\tb"},
    {"LooksLikeAHeader", "uid,block,text", L"\"uid,block,text\""},
    {"LooksLikeHex", "414243", L"414243"},
    {"HighBytes", "\x7F\x80\x9F\xA0\xFC\xFF", L"\x7F\x80\x9F\xA0\xFC\xFF"},
    {"LongestText", std::string(kTextLimit, 'x'), std::wstring(kTextLimit, L'x')},
    // No text of a row gives these back: their bytes go in the hex column.
    {"LineFeed", "line1\nline2", L",6C696E65310A6C696E6532", true},
    {"CarriageReturn", "a\rb", L",610D62", true},
    {"CrLfAtTheEnd", "a\r\n", L",610D0A", true},
    {"LongerThanAText", std::string(kTextLimit + 1, 'y'), L"," + Repeat(L"79", kTextLimit + 1), true},
    {"AsLongAsTheBlock", std::string(kReadBufferSize - 1, '\xAB'), L"," + Repeat(L"AB", kReadBufferSize - 1), true},
};

void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

class DumpRoundTrip : public Dump, public testing::WithParamInterface<BlockCase> {};

TEST_P(DumpRoundTrip, GivesARowThatBatchWritesBackAndCheckFindsMatching) {
  const BlockCase& c = GetParam();
  blocks[0] = c.bytes;
  blocks[kLastBlock] = "last";
  RecordingOutput dump;
  ASSERT_EQ(RunDumpOf(dump), ExitCode::Success);
  ASSERT_EQ(dump.results.size(), blocks.size() + 1);
  // A dongle with texts only is dumped as it always was: three columns.
  EXPECT_EQ(dump.results[0], c.hex ? L"uid,block,text,hex" : L"uid,block,text");
  EXPECT_EQ(dump.results[1], L"5,0," + c.row);
  EXPECT_EQ(dump.results.back(), L"5," + std::to_wstring(kLastBlock) + L",last");
  const auto held = blocks;

  RecordingOutput check;
  EXPECT_EQ(RunBatchOf(FileOf(dump.results), /*check=*/true, check), ExitCode::Success);
  EXPECT_EQ(check.log, std::vector<std::wstring>{L"5 match, 0 differ, 0 failed"});

  blocks = {};
  for (std::string& block : blocks) block = "other";
  RecordingOutput restore;
  EXPECT_EQ(RunBatchOf(FileOf(dump.results), /*check=*/false, restore), ExitCode::Success);
  EXPECT_EQ(restore.log, std::vector<std::wstring>{L"5 written, 0 failed"});
  EXPECT_EQ(blocks, held);
  EXPECT_TRUE(fake::OpensAndClosesBalance(fake::Library().calls));
}

INSTANTIATE_TEST_SUITE_P(Blocks, DumpRoundTrip, testing::ValuesIn(kBlockCases),
                         [](const testing::TestParamInfo<BlockCase>& param) { return std::string(param.param.name); });

TEST_F(Dump, SaysWhichBlocksItDumpedInHexAndWhy) {
  blocks[1] = "two\nlines";
  blocks[3] = std::string(kTextLimit + 1, 'z');
  Arguments arguments;
  arguments.command = TessikCommandOf(L"dump");
  arguments.uid = L"5";
  RecordingOutput output;
  ASSERT_EQ(RunDump(arguments, kLatin1CodePage, output), ExitCode::Success);
  EXPECT_EQ(std::count(output.log.begin(), output.log.end(),
                       L"tessik: block 1: the text holds a line break; dumped as its bytes in hex"),
            1);
  EXPECT_EQ(std::count(output.log.begin(), output.log.end(),
                       L"tessik: block 3: the text has " + std::to_wstring(kTextLimit + 1) + L" characters; at most " +
                           std::to_wstring(kTextLimit) + L" fit; dumped as its bytes in hex"),
            1);
  arguments.json = true;
  RecordingOutput json;
  ASSERT_EQ(RunDump(arguments, kLatin1CodePage, json), ExitCode::Success);
  ASSERT_EQ(json.results.size(), blocks.size());
  EXPECT_EQ(json.results[1],
            L"{\"command\":\"dump\",\"uid\":5,\"block\":1,\"result\":0,\"hid\":4660,\"text\":\"two\\nlines\","
            L"\"hex\":\"74776F0A6C696E6573\",\"ok\":true}");
  EXPECT_EQ(json.results[2].find(L"\"hex\""), std::wstring::npos) << "an empty block is a text";
}

}  // namespace
