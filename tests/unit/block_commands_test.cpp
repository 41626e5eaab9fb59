// The two block commands run against fake entry points and a scripted host:
// each scenario gives the library's results and the user's answers, and
// expects the log, the library calls with their arguments, the prompts and
// the error that leaves the command.
#include "app/block_commands.h"
#include "app/commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "device/blocks.h"
#include "device/head.h"
#include "runtime/ansi_text.h"
#include "runtime/exception.h"
#include "tests/unit/fake_library.h"
#include "tests/unit/scripted_host.h"

namespace {

using namespace std::string_literals;

// Chained setters build the scenario tables, and one test body plays each row: it installs the
// fake library, feeds the answers to a ScriptedHost, runs the command and compares what both of
// them recorded. The fake library is global state, so it is cleared before a run and reset after
// it. The expected outcome is not written out in full in a row; its library answers and bytes are
// worked out from the recorded calls and the script. ByteLimitTest stands apart from the tables,
// because it varies the code page and calls WriteBlock directly.
enum class Ask { Uid, Block, Data };
// Other is what the catch-all handler reports. No scenario expects it, so an exception of an
// unforeseen type fails the comparison instead of ending the test unexplained.
enum class Thrown { Nothing, ConvertError, EncodingError, Other };

// One answer the user gives, and the prompt it is meant for.
struct Answer {
  // The host is given just the texts. This field selects the prompt that ExpectedPrompt builds for
  // the comparison, so a wrong value here shows up as a prompt mismatch.
  Ask ask;
  // Holds kCancel when the user dismisses the prompt, which differs from an empty text: an empty
  // text is written, a cancel ends the command.
  PromptAnswer text;
};

// One run of one command: what the library and the user answer, and what must
// come of it. Built in the tables below as Write("Name").Returns("TSK_Find", -5)...
struct Scenario {
  // Becomes part of the test's name, so it may hold letters, digits and underscores and must be
  // unique within its table.
  const char* name = "";
  CommandId command = CommandId::Write;
  // Left as it is, the script finds one dongle, opens it with handle 7 and lets the operation
  // return 0, so a row sets just what differs from that.
  fake::Script library;
  std::vector<std::string> missing;  // left out of the entry table (fake::kLibraryItself: not loaded)
  std::vector<Answer> answers;
  std::vector<std::wstring> log;
  std::vector<std::string> calls;
  // Compared in each run together with the message, so a row without Throws also demands that
  // nothing was thrown and the message stayed empty.
  Thrown thrown = Thrown::Nothing;
  std::wstring message;
  // How it ends when nothing is thrown: the step and the deciding library result.
  CommandStep step = CommandStep::Ready;
  // Empty when no library result decided the end, as after a cancelled prompt or when an entry is
  // missing. A row that throws leaves step and result alone, because the test returns before
  // comparing them.
  std::optional<std::int32_t> result;

  Scenario& Ends(CommandStep s, std::optional<std::int32_t> r) {
    step = s;
    result = r;
    return *this;
  }
  Scenario& Returns(listed::Named entry, std::int32_t r) {
    library[entry] = r;
    return *this;
  }
  Scenario& HardwareId(std::int32_t id) {
    library.hardwareId = id;
    return *this;
  }
  Scenario& ReadFill(std::string bytes) {
    library.readFill = std::move(bytes);
    return *this;
  }
  Scenario& Missing(std::vector<std::string> entries) {
    missing = std::move(entries);
    return *this;
  }
  Scenario& Answers(std::vector<Answer> a) {
    answers = std::move(a);
    return *this;
  }
  Scenario& Log(std::vector<std::wstring> lines) {
    log = std::move(lines);
    return *this;
  }
  Scenario& Calls(std::vector<std::string> c) {
    calls = std::move(c);
    return *this;
  }
  Scenario& Throws(Thrown kind, std::wstring text) {
    thrown = kind;
    message = std::move(text);
    return *this;
  }
};

Scenario Write(const char* name) {
  Scenario s;
  s.name = name;
  s.command = CommandId::Write;
  return s;
}

Scenario Read(const char* name) {
  Scenario s;
  s.name = name;
  s.command = CommandId::Read;
  return s;
}

// GoogleTest finds this by the argument's type when it prints a parameter. Without it a failing
// test would show the raw bytes of the struct.
void PrintTo(const Scenario& scenario, std::ostream* os) { *os << scenario.name; }

// The instantiation's prefix is put before this name, which is why BlockCancelledCloses can stand
// in both the Writing and the Reading table.
std::string ScenarioName(const testing::TestParamInfo<Scenario>& info) { return info.param.name; }

// Serves twice, as the default that the data prompt offers and as a text to write. It is plain
// ASCII, so the code page conversion leaves it unchanged and kSampleBytes must spell the same
// characters.
const std::wstring kSample = L"Hello! Please write to support@example.com for technical help.";
const std::string kSampleBytes = "Hello! Please write to support@example.com for technical help.";
// The typed form of kUid, which must stay the same number. The write command logs this text and
// the library receives the number, so the rows need both. ExpectedPrompt repeats it as the uid
// prompt's default.
const wchar_t* const kUidTyped = L"-1163005939";
constexpr std::int32_t kUid = -1163005939;
constexpr std::int32_t kHandle = 7;  // what the fake TSK_Open returns unless told otherwise
const std::wstring kFoundOne = L"Find: 1 tessik;";
const std::wstring kDataLine = L"Data read from the dongle: ";

// The rows spell out the hex digits instead of computing them, so the command's own formatting is
// really tested. A result of -5 is 4294967291 as an unsigned 32-bit number, which is FFFFFFFB.
std::wstring ErrorLine(const wchar_t* hex) {
  // The s suffix makes the first piece a std::wstring. Two bare pointers could not be added.
  return L"ERROR: "s + hex + L"; Please refer to Developer Guide for error descriptions.";
}

// Gives title, question, default and length limit of a prompt. They do not depend on the command,
// so a default that leaked from one command into the other would be noticed.
PromptSeen ExpectedPrompt(Ask ask) {
  switch (ask) {
    case Ask::Uid: return {Question::Uid, L"Input", L"please input uid : ", L"-1163005939", kTextLimit};
    case Ask::Block:
      // The read command shows this wording too, "write block" included. The last block's number
      // is pasted into the literal by the macro, so the range in the text follows the constant.
      return {Question::Block, L"Input", L"Please input write block index(0-" TSK_TEXT(TSK_LAST_BLOCK) ")", L"0",
              kTextLimit};
    case Ask::Data: return {Question::Data, L"Input", L"Please input write data :", kSample, kTextLimit};
  }
  // Reached just for a value outside the enumerators; the switch handles each of the three.
  return {};
}

class BlockCommandTest : public testing::TestWithParam<Scenario> {
 protected:
  // Drops the calls and script of an earlier test. Installing waits for the test body, because the
  // entries to leave out differ by scenario.
  void SetUp() override { fake::Library() = {}; }

  void TearDown() override { fake::Reset(); }
};

TEST_P(BlockCommandTest, LogsCallsAndPromptsAsScripted) {
  const Scenario& s = GetParam();
  ASSERT_TRUE(fake::Install(s.missing));
  fake::Library().script = s.library;
  std::vector<PromptAnswer> answers;
  std::vector<PromptSeen> expectedPrompts;
  for (const auto& answer : s.answers) {
    answers.push_back(answer.text);
    expectedPrompts.push_back(ExpectedPrompt(answer.ask));
  }
  ScriptedHost host(answers);

  Thrown thrown = Thrown::Nothing;
  std::wstring message;
  // Taken inside the handler: whatever the command still owes the library must
  // have happened before its exception reached the caller.
  std::vector<fake::Call> callsWhenDone;
  std::optional<CommandOutcome> outcome;
  try {
    outcome = CommandOf(s.command).run(host, kLatin1CodePage);
    callsWhenDone = fake::Library().calls;
  } catch (const EConvertError& e) {
    thrown = Thrown::ConvertError;
    message = e.Message();
    callsWhenDone = fake::Library().calls;
  } catch (const EEncodingError& e) {
    thrown = Thrown::EncodingError;
    message = e.Message();
    callsWhenDone = fake::Library().calls;
  } catch (...) {
    thrown = Thrown::Other;
    callsWhenDone = fake::Library().calls;
  }

  std::vector<std::string> described;
  for (const auto& call : callsWhenDone) described.push_back(call.Describe());
  EXPECT_EQ(host.Log(), s.log);
  EXPECT_EQ(described, s.calls);
  EXPECT_EQ(host.Prompts(), expectedPrompts);
  EXPECT_EQ(thrown, s.thrown);
  EXPECT_EQ(message, s.message);
  EXPECT_TRUE(fake::OpensAndClosesBalance(callsWhenDone));
  if (s.thrown != Thrown::Nothing) return;
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(outcome->step, s.step);
  EXPECT_EQ(outcome->result, s.result);
  // Every answer the library gave is in the outcome, the hardware ID of an open too.
  LibraryAnswers answered;
  const std::wstring operation = CommandOf(s.command).operation;
  for (const auto& call : callsWhenDone) {
    if (call.name == "TSK_Find") answered.find = call.result;
    if (call.name == "TSK_Open") answered.open = call.result;
    if (call.name == "TSK_Open" && call.result >= 0) answered.hardwareId = s.library.hardwareId;
    if (std::wstring(call.name.begin(), call.name.end()) == operation) answered.operation = call.result;
    if (call.name == "TSK_Close") answered.close = call.result;
  }
  EXPECT_EQ(outcome->answers.find, answered.find);
  EXPECT_EQ(outcome->answers.open, answered.open);
  EXPECT_EQ(outcome->answers.hardwareId, answered.hardwareId);
  EXPECT_EQ(outcome->answers.operation, answered.operation);
  EXPECT_EQ(outcome->answers.close, answered.close);
  // The bytes: what TSK_Write was handed, or what TSK_Read gave back up to its zero.
  std::string bytes;
  std::string readBuffer;
  for (const auto& call : callsWhenDone) {
    if (call.name == "TSK_Write") bytes = call.text;
  }
  if (s.command == CommandId::Read && outcome->Succeeded()) {
    readBuffer = (s.library.readFill + std::string(kReadBufferSize, '\0')).substr(0, kReadBufferSize - 1);
    bytes = readBuffer.substr(0, readBuffer.find('\0'));
  }
  EXPECT_EQ(outcome->bytes, bytes);
  EXPECT_EQ(outcome->readBuffer, readBuffer);
}

using fake::Called;

// Finding the dongles and asking for the identity, before anything is open.
const Scenario kOpening[] = {
    Write("WriteFindErrorIsShownInHex")
        .Ends(CommandStep::Find, -5)
        .Returns("TSK_Find", -5)
        .Log({ErrorLine(L"FFFFFFFB")})
        .Calls({Called(fake::TSK_Find)}),
    Read("ReadFindErrorIsShownInHex")
        .Ends(CommandStep::Find, -5)
        .Returns("TSK_Find", -5)
        .Log({ErrorLine(L"FFFFFFFB")})
        .Calls({Called(fake::TSK_Find)}),
    Write("WriteFindsNoDongle")
        .Ends(CommandStep::Find, 0)
        .Returns("TSK_Find", 0)
        .Log({L"ERROR: Not found any tessik"})
        .Calls({Called(fake::TSK_Find)}),
    Read("ReadFindsNoDongle")
        .Ends(CommandStep::Find, 0)
        .Returns("TSK_Find", 0)
        .Log({L"ERROR: Not found any tessik"})
        .Calls({Called(fake::TSK_Find)}),
    Write("WriteCountsSixteenDonglesInHex")
        .Ends(CommandStep::Operation, 0)
        .Returns("TSK_Find", 16)
        .Answers({{Ask::Uid, kUidTyped}, {Ask::Block, L"0"}, {Ask::Data, kSample}})
        .Log({L"Find: 10 tessik;", kUidTyped, L"Write OK"})
        .Calls({Called(fake::TSK_Find), Called(fake::TSK_Open, 1, kUid),
                Called(fake::TSK_Write, kHandle, 0, kSampleBytes), Called(fake::TSK_Close, kHandle)}),
    Read("ReadCountsInUpperCaseHex")
        .Ends(CommandStep::Operation, 0)
        .Returns("TSK_Find", 0xAB)
        .ReadFill("x")
        .Answers({{Ask::Uid, kUidTyped}, {Ask::Block, L"0"}})
        .Log({L"Find: AB tessik;", kDataLine + L"x"})
        .Calls({Called(fake::TSK_Find), Called(fake::TSK_Open, 1, kUid), Called(fake::TSK_Read, kHandle, 0),
                Called(fake::TSK_Close, kHandle)}),
    Write("WriteUidCancelled")
        .Ends(CommandStep::Uid, std::nullopt)
        .Answers({{Ask::Uid, kCancel}})
        .Log({kFoundOne})
        .Calls({Called(fake::TSK_Find)}),
    Read("ReadUidCancelled")
        .Ends(CommandStep::Uid, std::nullopt)
        .Answers({{Ask::Uid, kCancel}})
        .Log({kFoundOne})
        .Calls({Called(fake::TSK_Find)}),
    Write("WriteEchoesABadUidThenRejectsIt")
        .Answers({{Ask::Uid, L"12x"}})
        .Log({kFoundOne, L"12x"})
        .Calls({Called(fake::TSK_Find)})
        .Throws(Thrown::ConvertError, L"'12x' is not a valid integer value"),
    Read("ReadRejectsABadUidWithoutEcho")
        .Answers({{Ask::Uid, L"12x"}})
        .Log({kFoundOne})
        .Calls({Called(fake::TSK_Find)})
        .Throws(Thrown::ConvertError, L"'12x' is not a valid integer value"),
    Write("WriteEchoesTheUidExactlyAsTyped")
        .Ends(CommandStep::Operation, 0)
        .Answers({{Ask::Uid, L"  +42"}, {Ask::Block, L"0"}, {Ask::Data, L"a"}})
        .Log({kFoundOne, L"  +42", L"Write OK"})
        .Calls({Called(fake::TSK_Find), Called(fake::TSK_Open, 1, 42), Called(fake::TSK_Write, kHandle, 0, "a"),
                Called(fake::TSK_Close, kHandle)}),
    Write("WriteTakesAHexUidAsItsBitPattern")
        .Ends(CommandStep::Operation, 0)
        .Answers({{Ask::Uid, L"$FFFFFFFF"}, {Ask::Block, L"0"}, {Ask::Data, L"a"}})
        .Log({kFoundOne, L"$FFFFFFFF", L"Write OK"})
        .Calls({Called(fake::TSK_Find), Called(fake::TSK_Open, 1, -1), Called(fake::TSK_Write, kHandle, 0, "a"),
                Called(fake::TSK_Close, kHandle)}),
    Read("ReadTakesAHexUidAsItsBitPattern")
        .Ends(CommandStep::Operation, 0)
        .Answers({{Ask::Uid, L"$FFFFFFFF"}, {Ask::Block, L"0"}})
        .Log({kFoundOne, kDataLine})
        .Calls({Called(fake::TSK_Find), Called(fake::TSK_Open, 1, -1), Called(fake::TSK_Read, kHandle, 0),
                Called(fake::TSK_Close, kHandle)}),
    Write("WriteOpenFailsAndNothingIsClosed")
        .Ends(CommandStep::Open, -1)
        .Returns("TSK_Open", -1)
        .Answers({{Ask::Uid, kUidTyped}})
        .Log({kFoundOne, kUidTyped, ErrorLine(L"FFFFFFFF")})
        .Calls({Called(fake::TSK_Find), Called(fake::TSK_Open, 1, kUid)}),
    Read("ReadOpenFailsAndNothingIsClosed")
        .Ends(CommandStep::Open, -7)
        .Returns("TSK_Open", -7)
        .Answers({{Ask::Uid, kUidTyped}})
        .Log({kFoundOne, ErrorLine(L"FFFFFFF9")})
        .Calls({Called(fake::TSK_Find), Called(fake::TSK_Open, 1, kUid)}),
    Write("WriteClosesHandleZero")
        .Ends(CommandStep::Operation, 0)
        .Returns("TSK_Open", 0)
        .Answers({{Ask::Uid, kUidTyped}, {Ask::Block, L"0"}, {Ask::Data, L"a"}})
        .Log({kFoundOne, kUidTyped, L"Write OK"})
        .Calls({Called(fake::TSK_Find), Called(fake::TSK_Open, 1, kUid), Called(fake::TSK_Write, 0, 0, "a"),
                Called(fake::TSK_Close, 0)}),
    Read("ReadClosesHandleZero")
        .Ends(CommandStep::Operation, 0)
        .Returns("TSK_Open", 0)
        .Answers({{Ask::Uid, kUidTyped}, {Ask::Block, L"0"}})
        .Log({kFoundOne, kDataLine})
        .Calls({Called(fake::TSK_Find), Called(fake::TSK_Open, 1, kUid), Called(fake::TSK_Read, 0, 0),
                Called(fake::TSK_Close, 0)}),
};
// In these rows the write command echoes the uid as typed, before converting it, so "12x" is
// logged and then rejected; the read command logs no uid at all. A uid of $FFFFFFFF is taken as 32
// bits and reaches TSK_Open as -1. A failed open leaves no handle, so those rows expect no close.
INSTANTIATE_TEST_SUITE_P(Opening, BlockCommandTest, testing::ValuesIn(kOpening), ScenarioName);

const Scenario kWriting[] = {
    Write("FullRun")
        .Ends(CommandStep::Operation, 0)
        .Answers({{Ask::Uid, kUidTyped}, {Ask::Block, L"0"}, {Ask::Data, kSample}})
        .Log({kFoundOne, kUidTyped, L"Write OK"})
        .Calls({Called(fake::TSK_Find), Called(fake::TSK_Open, 1, kUid),
                Called(fake::TSK_Write, kHandle, 0, kSampleBytes), Called(fake::TSK_Close, kHandle)}),
    Write("BlockCancelledCloses")
        .Ends(CommandStep::Block, std::nullopt)
        .Answers({{Ask::Uid, kUidTyped}, {Ask::Block, kCancel}})
        .Log({kFoundOne, kUidTyped})
        .Calls({Called(fake::TSK_Find), Called(fake::TSK_Open, 1, kUid), Called(fake::TSK_Close, kHandle)}),
    Write("DataCancelledClosesWithoutWriting")
        .Ends(CommandStep::Data, std::nullopt)
        .Answers({{Ask::Uid, kUidTyped}, {Ask::Block, L"0"}, {Ask::Data, kCancel}})
        .Log({kFoundOne, kUidTyped})
        .Calls({Called(fake::TSK_Find), Called(fake::TSK_Open, 1, kUid), Called(fake::TSK_Close, kHandle)}),
    Write("BadBlockClosesBeforeTheError")
        .Answers({{Ask::Uid, kUidTyped}, {Ask::Block, L"12x"}})
        .Log({kFoundOne, kUidTyped})
        .Calls({Called(fake::TSK_Find), Called(fake::TSK_Open, 1, kUid), Called(fake::TSK_Close, kHandle)})
        .Throws(Thrown::ConvertError, L"'12x' is not a valid integer value"),
    Write("BlockNinePassedUnchecked")
        .Ends(CommandStep::Operation, 0)
        .Answers({{Ask::Uid, kUidTyped}, {Ask::Block, L"9"}, {Ask::Data, L"nine"}})
        .Log({kFoundOne, kUidTyped, L"Write OK"})
        .Calls({Called(fake::TSK_Find), Called(fake::TSK_Open, 1, kUid), Called(fake::TSK_Write, kHandle, 9, "nine"),
                Called(fake::TSK_Close, kHandle)}),
    Write("BlockMinusOnePassedUnchecked")
        .Ends(CommandStep::Operation, 0)
        .Answers({{Ask::Uid, kUidTyped}, {Ask::Block, L"-1"}, {Ask::Data, L"minus"}})
        .Log({kFoundOne, kUidTyped, L"Write OK"})
        .Calls({Called(fake::TSK_Find), Called(fake::TSK_Open, 1, kUid), Called(fake::TSK_Write, kHandle, -1, "minus"),
                Called(fake::TSK_Close, kHandle)}),
    Write("EmptyTextIsAnEmptyString")
        .Ends(CommandStep::Operation, 0)
        .Answers({{Ask::Uid, kUidTyped}, {Ask::Block, L"2"}, {Ask::Data, L""}})
        .Log({kFoundOne, kUidTyped, L"Write OK"})
        .Calls({Called(fake::TSK_Find), Called(fake::TSK_Open, 1, kUid), Called(fake::TSK_Write, kHandle, 2, ""),
                Called(fake::TSK_Close, kHandle)}),
    Write("TextGoesThroughTheCodePage")
        .Ends(CommandStep::Operation, 0)
        .Answers({{Ask::Uid, kUidTyped}, {Ask::Block, L"1"}, {Ask::Data, L"Caf\u00E9 \u00FF"}})
        .Log({kFoundOne, kUidTyped, L"Write OK"})
        .Calls({Called(fake::TSK_Find), Called(fake::TSK_Open, 1, kUid),
                Called(fake::TSK_Write, kHandle, 1, "Caf\xE9 \xFF"), Called(fake::TSK_Close, kHandle)}),
    Write("TextOutsideTheCodePageIsNotWrittenAndCloses")
        .Answers({{Ask::Uid, kUidTyped}, {Ask::Block, L"0"}, {Ask::Data, L"5 \u20AC"}})
        .Log({kFoundOne, kUidTyped})
        .Calls({Called(fake::TSK_Find), Called(fake::TSK_Open, 1, kUid), Called(fake::TSK_Close, kHandle)})
        .Throws(Thrown::EncodingError,
                L"The text contains characters that the system code page (28591) can not "
                L"hold; nothing was written to the dongle"),
    Write("WriteFailureIsShownAndCloses")
        .Ends(CommandStep::Operation, -3)
        .Returns("TSK_Write", -3)
        .Answers({{Ask::Uid, kUidTyped}, {Ask::Block, L"4"}, {Ask::Data, L"text"}})
        .Log({kFoundOne, kUidTyped, ErrorLine(L"FFFFFFFD")})
        .Calls({Called(fake::TSK_Find), Called(fake::TSK_Open, 1, kUid), Called(fake::TSK_Write, kHandle, 4, "text"),
                Called(fake::TSK_Close, kHandle)}),
    Write("PositiveWriteResultIsOk")
        .Ends(CommandStep::Operation, 5)
        .Returns("TSK_Write", 5)
        .Answers({{Ask::Uid, kUidTyped}, {Ask::Block, L"0"}, {Ask::Data, L"text"}})
        .Log({kFoundOne, kUidTyped, L"Write OK"})
        .Calls({Called(fake::TSK_Find), Called(fake::TSK_Open, 1, kUid), Called(fake::TSK_Write, kHandle, 0, "text"),
                Called(fake::TSK_Close, kHandle)}),
};
INSTANTIATE_TEST_SUITE_P(Writing, BlockCommandTest, testing::ValuesIn(kWriting), ScenarioName);

const Scenario kReading[] = {
    Read("FullRunWithoutEcho")
        .Ends(CommandStep::Operation, 0)
        .ReadFill("Stored line")
        .Answers({{Ask::Uid, kUidTyped}, {Ask::Block, L"0"}})
        .Log({kFoundOne, kDataLine + L"Stored line"})
        .Calls({Called(fake::TSK_Find), Called(fake::TSK_Open, 1, kUid), Called(fake::TSK_Read, kHandle, 0),
                Called(fake::TSK_Close, kHandle)}),
    Read("BlockCancelledCloses")
        .Ends(CommandStep::Block, std::nullopt)
        .Answers({{Ask::Uid, kUidTyped}, {Ask::Block, kCancel}})
        .Log({kFoundOne})
        .Calls({Called(fake::TSK_Find), Called(fake::TSK_Open, 1, kUid), Called(fake::TSK_Close, kHandle)}),
    Read("BadBlockClosesBeforeTheError")
        .Answers({{Ask::Uid, kUidTyped}, {Ask::Block, L"1.5"}})
        .Log({kFoundOne})
        .Calls({Called(fake::TSK_Find), Called(fake::TSK_Open, 1, kUid), Called(fake::TSK_Close, kHandle)})
        .Throws(Thrown::ConvertError, L"'1.5' is not a valid integer value"),
    Read("BlockNinePassedUnchecked")
        .Ends(CommandStep::Operation, 0)
        .ReadFill("n")
        .Answers({{Ask::Uid, kUidTyped}, {Ask::Block, L"9"}})
        .Log({kFoundOne, kDataLine + L"n"})
        .Calls({Called(fake::TSK_Find), Called(fake::TSK_Open, 1, kUid), Called(fake::TSK_Read, kHandle, 9),
                Called(fake::TSK_Close, kHandle)}),
    Read("BlockMinusOnePassedUnchecked")
        .Ends(CommandStep::Operation, 0)
        .ReadFill("m")
        .Answers({{Ask::Uid, kUidTyped}, {Ask::Block, L"-1"}})
        .Log({kFoundOne, kDataLine + L"m"})
        .Calls({Called(fake::TSK_Find), Called(fake::TSK_Open, 1, kUid), Called(fake::TSK_Read, kHandle, -1),
                Called(fake::TSK_Close, kHandle)}),
    Read("ReadFailureShowsNoDataAndCloses")
        .Ends(CommandStep::Operation, -2)
        .Returns("TSK_Read", -2)
        .ReadFill("junk")
        .Answers({{Ask::Uid, kUidTyped}, {Ask::Block, L"3"}})
        .Log({kFoundOne, ErrorLine(L"FFFFFFFE")})
        .Calls({Called(fake::TSK_Find), Called(fake::TSK_Open, 1, kUid), Called(fake::TSK_Read, kHandle, 3),
                Called(fake::TSK_Close, kHandle)}),
    Read("CloseErrorAndHardwareIdAreKept")
        .Ends(CommandStep::Operation, 0)
        .Returns("TSK_Close", -4)
        .HardwareId(-5003)
        .Answers({{Ask::Uid, kUidTyped}, {Ask::Block, L"0"}})
        .Log({kFoundOne, L"Data read from the dongle: "})
        .Calls({Called(fake::TSK_Find), Called(fake::TSK_Open, 1, kUid), Called(fake::TSK_Read, kHandle, 0),
                Called(fake::TSK_Close, kHandle)}),
    Read("EmptyBlockEndsWithTheBlank")
        .Ends(CommandStep::Operation, 0)
        .Answers({{Ask::Uid, kUidTyped}, {Ask::Block, L"0"}})
        .Log({kFoundOne, L"Data read from the dongle: "})
        .Calls({Called(fake::TSK_Find), Called(fake::TSK_Open, 1, kUid), Called(fake::TSK_Read, kHandle, 0),
                Called(fake::TSK_Close, kHandle)}),
    Read("TextEndsAtTheFirstZero")
        .Ends(CommandStep::Operation, 0)
        .ReadFill("abc\0def"s)
        .Answers({{Ask::Uid, kUidTyped}, {Ask::Block, L"0"}})
        .Log({kFoundOne, kDataLine + L"abc"})
        .Calls({Called(fake::TSK_Find), Called(fake::TSK_Open, 1, kUid), Called(fake::TSK_Read, kHandle, 0),
                Called(fake::TSK_Close, kHandle)}),
    Read("BytesGoThroughTheCodePage")
        .Ends(CommandStep::Operation, 0)
        .ReadFill("Caf\xE9 \xFF")
        .Answers({{Ask::Uid, kUidTyped}, {Ask::Block, L"0"}})
        .Log({kFoundOne, kDataLine + L"Caf\u00E9 \u00FF"})
        .Calls({Called(fake::TSK_Find), Called(fake::TSK_Open, 1, kUid), Called(fake::TSK_Read, kHandle, 0),
                Called(fake::TSK_Close, kHandle)}),
    // 512 and 513 on purpose: the maker's block and buffer, which kReadBufferSize must fit.
    Read("FullBlockOf512Bytes")
        .Ends(CommandStep::Operation, 0)
        .ReadFill(std::string(512, 'A'))
        .Answers({{Ask::Uid, kUidTyped}, {Ask::Block, L"0"}})
        .Log({kFoundOne, kDataLine + std::wstring(512, L'A')})
        .Calls({Called(fake::TSK_Find), Called(fake::TSK_Open, 1, kUid), Called(fake::TSK_Read, kHandle, 0),
                Called(fake::TSK_Close, kHandle)}),
    Read("Unterminated513BytesShowOnly512")
        .Ends(CommandStep::Operation, 0)
        .ReadFill(std::string(512, 'B') + "C")
        .Answers({{Ask::Uid, kUidTyped}, {Ask::Block, L"0"}})
        .Log({kFoundOne, kDataLine + std::wstring(512, L'B')})
        .Calls({Called(fake::TSK_Find), Called(fake::TSK_Open, 1, kUid), Called(fake::TSK_Read, kHandle, 0),
                Called(fake::TSK_Close, kHandle)}),
};
// The last two rows stand on either side of the buffer's end: 512 bytes are shown whole, and with
// 513 bytes and no zero the last one is dropped instead of being read past the terminator.
INSTANTIATE_TEST_SUITE_P(Reading, BlockCommandTest, testing::ValuesIn(kReading), ScenarioName);

// Takes precedence over missing entries: with the library not loaded and all five entries empty,
// this one line is logged and no entry is named.
const std::wstring kNotLoaded = L"Can not run the command: Tessik.dll is not loaded";
// Ends with a blank because the rows append the names, separated by commas.
const std::wstring kNotExported = L"Can not run the command: Tessik.dll does not export ";

// A command that cannot run says what is missing and calls nothing.
const Scenario kMissingEntries[] = {
    Write("WriteLibraryNotLoaded")
        .Ends(CommandStep::Ready, std::nullopt)
        .Missing({fake::kLibraryItself})
        .Log({kNotLoaded}),
    Read("ReadLibraryNotLoaded")
        .Ends(CommandStep::Ready, std::nullopt)
        .Missing({fake::kLibraryItself})
        .Log({kNotLoaded}),
    Write("NotLoadedAndNothingResolvedIsOneLine")
        .Ends(CommandStep::Ready, std::nullopt)
        .Missing({fake::kLibraryItself, "TSK_Find", "TSK_Open", "TSK_Close", "TSK_Write", "TSK_Read"})
        .Log({kNotLoaded}),
    Write("WriteRefusesWithoutTskWrite")
        .Ends(CommandStep::Ready, std::nullopt)
        .Missing({"TSK_Write"})
        .Log({kNotExported + L"TSK_Write"}),
    Read("ReadRunsWithoutTskWrite")
        .Ends(CommandStep::Operation, 0)
        .ReadFill("still readable")
        .Missing({"TSK_Write"})
        .Answers({{Ask::Uid, kUidTyped}, {Ask::Block, L"0"}})
        .Log({kFoundOne, kDataLine + L"still readable"})
        .Calls({Called(fake::TSK_Find), Called(fake::TSK_Open, 1, kUid), Called(fake::TSK_Read, kHandle, 0),
                Called(fake::TSK_Close, kHandle)}),
    Read("ReadRefusesWithoutTskRead")
        .Ends(CommandStep::Ready, std::nullopt)
        .Missing({"TSK_Read"})
        .Log({kNotExported + L"TSK_Read"}),
    Write("WriteRunsWithoutTskRead")
        .Ends(CommandStep::Operation, 0)
        .Missing({"TSK_Read"})
        .Answers({{Ask::Uid, kUidTyped}, {Ask::Block, L"0"}, {Ask::Data, L"a"}})
        .Log({kFoundOne, kUidTyped, L"Write OK"})
        .Calls({Called(fake::TSK_Find), Called(fake::TSK_Open, 1, kUid), Called(fake::TSK_Write, kHandle, 0, "a"),
                Called(fake::TSK_Close, kHandle)}),
    Write("WriteRefusesWithoutTskFind")
        .Ends(CommandStep::Ready, std::nullopt)
        .Missing({"TSK_Find"})
        .Log({kNotExported + L"TSK_Find"}),
    Read("ReadRefusesWithoutTskOpen")
        .Ends(CommandStep::Ready, std::nullopt)
        .Missing({"TSK_Open"})
        .Log({kNotExported + L"TSK_Open"}),
    Write("WriteRefusesWithoutTskClose")
        .Ends(CommandStep::Ready, std::nullopt)
        .Missing({"TSK_Close"})
        .Log({kNotExported + L"TSK_Close"}),
    Read("ReadRefusesWithoutTskClose")
        .Ends(CommandStep::Ready, std::nullopt)
        .Missing({"TSK_Close"})
        .Log({kNotExported + L"TSK_Close"}),
    Read("ReadNamesEveryMissingEntry")
        .Ends(CommandStep::Ready, std::nullopt)
        .Missing({"TSK_Find", "TSK_Open", "TSK_Close", "TSK_Write", "TSK_Read"})
        .Log({kNotExported + L"TSK_Find, TSK_Open, TSK_Read, TSK_Close"}),
    Write("WriteNamesEveryMissingEntry")
        .Ends(CommandStep::Ready, std::nullopt)
        .Missing({"TSK_Find", "TSK_Close", "TSK_Write"})
        .Log({kNotExported + L"TSK_Find, TSK_Write, TSK_Close"}),
};
// A refusing row has neither answers nor calls, so it also proves that the user was not asked
// anything. The names come in the order in which the command uses them, and an entry it does not
// need is left out: with all five missing, Read reports TSK_Find, TSK_Open, TSK_Read, TSK_Close
// and says nothing of TSK_Write.
INSTANTIATE_TEST_SUITE_P(MissingEntries, BlockCommandTest, testing::ValuesIn(kMissingEntries), ScenarioName);

// A text is refused when its bytes in the library's code page are more than a read gives
// back. Only the Win32 conversion knows multibyte code pages; the code page is given, as
// Wine cannot run with UTF-8 as the system's.
struct ByteLimitCase {
  const char* name;
  unsigned codePage;
  std::wstring text;
  std::size_t bytes;  // the text's bytes in that code page
  // False expects an EEncodingError with the handle closed, true expects the whole text to reach
  // TSK_Write.
  bool written;
};

void PrintTo(const ByteLimitCase& c, std::ostream* os) { *os << c.name; }

class ByteLimitTest : public testing::TestWithParam<ByteLimitCase> {
 protected:
  void TearDown() override { fake::Reset(); }
};

TEST_P(ByteLimitTest, RefusesMoreBytesThanAReadGivesBack) {
  if (AnsiCodePage() == kLatin1CodePage) GTEST_SKIP() << "the native model knows ISO 8859-1 only";
  const ByteLimitCase& c = GetParam();
  fake::Library() = {};
  ASSERT_TRUE(fake::Install());
  ScriptedHost host({kUidTyped, L"1", c.text});
  std::wstring message;
  try {
    WriteBlock(host, c.codePage);
  } catch (const EEncodingError& e) {
    message = e.Message();
  }
  std::vector<std::string> described;
  for (const auto& call : fake::Library().calls) described.push_back(call.Describe());
  if (c.written) {
    EXPECT_EQ(message, L"");
    ASSERT_EQ(described.size(), 4u);
    EXPECT_EQ(fake::Library().calls[2].text.size(), c.bytes);
  } else {
    EXPECT_EQ(message, L"The text needs " + std::to_wstring(c.bytes) + L" bytes in code page " +
                           std::to_wstring(c.codePage) +
                           L", more than the 512 a block gives back; nothing was written to the dongle");
    EXPECT_EQ(described, (std::vector<std::string>{Called(fake::TSK_Find), Called(fake::TSK_Open, 1, kUid),
                                                   Called(fake::TSK_Close, kHandle)}));
  }
}

const std::wstring kHiragana = L"\u3042";  // three bytes in UTF-8, two in code page 932

// Repeats the piece n times; zero gives an empty text.
std::wstring Times(std::size_t n, const std::wstring& piece) {
  std::wstring text;
  for (std::size_t i = 0; i < n; ++i) text += piece;
  return text;
}

// The byte counts at the block's end (512, 513) on purpose: the maker's block size, stated
// apart from kReadBufferSize; the ones from the text limit follow it, and so does whether the
// longest line of hiragana fits in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    CodePages, ByteLimitTest,
    testing::Values(ByteLimitCase{"Utf8LongestLine", 65001, Times(kTextLimit, kHiragana), 3 * kTextLimit,
                                  3 * kTextLimit <= 512},
                    ByteLimitCase{"Utf8OneByteOverIsRefused", 65001, Times(171, kHiragana), 513, false},
                    ByteLimitCase{"Utf8ExactlyFullIsWritten", 65001, Times(170, kHiragana) + L"ab", 512, true},
                    ByteLimitCase{"ShiftJisLongestLineFits", 932, Times(kTextLimit, kHiragana), 2 * kTextLimit, true}),
    [](const testing::TestParamInfo<ByteLimitCase>& param) { return std::string(param.param.name); });

}  // namespace
