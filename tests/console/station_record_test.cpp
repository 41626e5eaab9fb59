// The station's record as a table of record files: which are refused before the library
// is loaded and why, and for the others which rows a station goes on with, which wait for
// the dongle of their attempt, how the dongles ended, and what becomes of a last line
// without its line end. The lines are made in the record's own columns.
#include "station/station_record.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "batch/csv.h"
#include "batch/utf8.h"
#include "station/machine_clock.h"
#include "tests/console/record_columns.h"

namespace {

// Rows at lines 2, 3 and 4; parsed on first use, not while globals are made.
const ParsedBatchFile& File() {
  // The rows cover the forms a record must match: a plain text, a quoted text that reads as SN-2,
  // "B", and a UID in hexadecimal, 0x2A, which a record holds as 42.
  static const ParsedBatchFile file = ParseBatchFile(
      "uid,block,text\n"
      "-1163005939,0,SN-1\n"
      "-1163005939,0,\"SN-2, \"\"B\"\"\"\n"
      "0x2A,1,SN-3\n");
  return file;
}

// A line about a row of File(), in columns; with one field replaced when edit names a column.
std::string Line(std::size_t line, std::optional<std::int32_t> hid, Outcome outcome,
                 std::optional<std::int32_t> result = 0, const RecordColumns& columns = NewRecordColumns(),
                 std::pair<std::string, std::wstring> edit = {}) {
  const std::wstring texts[] = {L"SN-1", L"SN-2, \"B\"", L"SN-3"};
  if (outcome == Outcome::Writing) result = std::nullopt;
  const std::string text = RecordText({.line = line,
                                       .uid = line == 4 ? 42 : -1163005939,
                                       .hardwareId = hid,
                                       .block = line == 4 ? 1 : 0,
                                       .text = texts[line - 2],
                                       .result = result,
                                       .outcome = outcome,
                                       .time = "2026-12-19T10:42:05Z"},
                                      columns, {});
  if (edit.first.empty()) return text;
  std::vector<std::wstring> fields = ParseCsv(text).records.at(0).fields;
  fields.at(static_cast<std::size_t>(std::find(columns.begin(), columns.end(), edit.first) - columns.begin())) =
      edit.second;
  return ToUtf8(CsvLine(fields)) + "\n";
}
const std::string kHeader = RecordHeader(NewRecordColumns());
// The columns of a new record without one.
RecordColumns Without(std::string_view column) {
  RecordColumns columns = NewRecordColumns();
  columns.erase(std::find(columns.begin(), columns.end(), column));
  return columns;
}
// A header without column, and why it is refused.
std::wstring NoColumn(std::string_view column) {
  return L"line 1: the header names no column " + std::wstring(column.begin(), column.end()) +
         L" (a record begins with " + FromUtf8(kHeader.substr(0, kHeader.size() - 1)).value_or(L"") + L")";
}
std::string Done(std::size_t line, std::int32_t hid) {
  return Line(line, hid, Outcome::Writing) + Line(line, hid, Outcome::Verified);
}
std::string Cut(const std::string& line, std::size_t keep) { return line.substr(0, keep); }

// A row in hex at line 2, then its bytes changed in either case or in their last byte.
constexpr const char* kHexRow = "uid,block,text,hex\n5,0,,6C696E650D0A\n";
constexpr const char* kHexRowOtherCase = "uid,block,text,hex\n5,0,,6c696e650d0a\n";
constexpr const char* kHexRowChanged = "uid,block,text,hex\n5,0,,6C696E650D0B\n";
// The attempt and the outcome of kHexRow's row, in columns.
std::string HexDone(std::int32_t hid, const RecordColumns& columns = NewRecordColumns()) {
  std::string lines;
  for (const Outcome outcome : {Outcome::Writing, Outcome::Verified}) {
    lines += RecordText({.line = 2,
                         .uid = 5,
                         .hardwareId = hid,
                         .block = 0,
                         .text = L"",
                         .hex = L"6C696E650D0A",
                         .result = outcome == Outcome::Writing ? std::nullopt : std::optional<std::int32_t>(0),
                         .outcome = outcome,
                         .time = "2026-12-19T10:42:05Z"},
                        columns, {});
  }
  return lines;
}

struct RecordCase {
  const char* name;
  std::string bytes;
  std::string rows = {};                      // the batch file, or "" for File()
  std::wstring problem = {};                  // the one problem reported, or "" for a usable record
  std::vector<std::size_t> todo = {2, 3, 4};  // the lines the station gives the next dongles
  std::vector<std::size_t> waiting = {};      // the lines that wait for the dongle of their attempt ...
  std::vector<std::int32_t> waitingFor = {};  // ... and those dongles
  RecordCounts counts = {};                   // done, unverified, failed
  std::int32_t doneHardwareId = 0;            // a dongle the record holds as done ...
  std::size_t doneLine = 0;                   // ... and its row's line
  bool needsLineEnd = false;
  std::size_t cutOff = 0;                          // the bytes of a cut-off last line
  std::optional<std::int32_t> cutOffAttempt = {};  // the dongle that line was about
};

const RecordCase kRecords[] = {
    {.name = "NewRecord", .bytes = ""},
    {.name = "HeaderOnly", .bytes = kHeader},
    {.name = "GoesOnAfterTheVerifiedRows",
     .bytes = kHeader + Done(2, 5001) + Done(3, 5002),
     .todo = {4},
     .counts = {2, 0, 0},
     .doneHardwareId = 5002,
     .doneLine = 3},
    {.name = "AFailedDongleLeavesItsRowToTheNext",
     .bytes = kHeader + Line(2, 5001, Outcome::Writing) + Line(2, 5001, Outcome::Failed, -7) + Done(2, 5003),
     .todo = {3, 4},
     .counts = {1, 0, 1},
     .doneHardwareId = 5003,
     .doneLine = 2},
    {.name = "WrittenButNotVerifiedIsNotDoneAndCountedApart",
     .bytes = kHeader + Line(2, 5001, Outcome::Writing) + Line(2, 5001, Outcome::Unverified, -1),
     .counts = {0, 1, 0}},
    {.name = "AnAttemptWithoutOutcomeHoldsItsRowForItsDongle",
     .bytes = kHeader + Done(2, 5001) + Line(3, 5002, Outcome::Writing),
     .todo = {4},
     .waiting = {3},
     .waitingFor = {5002},
     .counts = {1, 0, 0}},
    {.name = "ADongleCountsByItsLastLine",
     .bytes = kHeader + Line(2, 5001, Outcome::Writing) + Line(2, 5001, Outcome::Failed) + Done(3, 5001),
     .todo = {2, 4},
     .counts = {1, 0, 0},
     .doneHardwareId = 5001,
     .doneLine = 3},
    {.name = "AHexUidOfTheFileIsRecordedInDecimal",
     .bytes = kHeader + Done(4, 5004),
     .todo = {2, 3},
     .counts = {1, 0, 0},
     .doneHardwareId = 5004,
     .doneLine = 4},
    {.name = "TheVersionBeforeIsReadByItsColumns",
     .bytes = RecordHeader(kBefore) + Line(2, 5001, Outcome::Verified, 0, kBefore) +
              Line(3, 5002, Outcome::Failed, -7, kBefore) + Line(3, std::nullopt, Outcome::Failed, -1, kBefore),
     .todo = {3, 4},
     .counts = {1, 0, 2},
     .doneHardwareId = 5001,
     .doneLine = 2},
    {.name = "ColumnsInAnyOrderAndOnesOfALaterVersion",
     .bytes = "notes,time,outcome,text,block,hid,uid,line,result,verified\n"
              "spare,2026-12-19T10:42:05Z,verified,SN-1,0,5001,-1163005939,2,0,yes\n",
     .todo = {3, 4},
     .counts = {1, 0, 0},
     .doneHardwareId = 5001,
     .doneLine = 2},
    {.name = "ACompleteLastLineWithoutItsLineEnd",
     .bytes = kHeader + Done(2, 5001).substr(0, Done(2, 5001).size() - 1),
     .todo = {3, 4},
     .counts = {1, 0, 0},
     .needsLineEnd = true},
    {.name = "AnOutcomeCutOffLeavesItsAttempt",
     .bytes = kHeader + Line(2, 5001, Outcome::Writing) + Cut(Line(2, 5001, Outcome::Verified), 24),
     .todo = {3, 4},
     .waiting = {2},
     .waitingFor = {5001},
     .cutOff = 24,
     .cutOffAttempt = 5001},
    {.name = "ALineOfTheVersionBeforeCutOffNamesItsDongle",
     .bytes = RecordHeader(kBefore) + Cut(Line(3, 5002, Outcome::Verified, 0, kBefore), 30),
     .cutOff = 30,
     .cutOffAttempt = 5002},
    {.name = "ALineCutOffInItsHardwareIdNamesNoDongle",
     .bytes = kHeader + Cut(Line(2, 5001, Outcome::Writing), 16),
     .cutOff = 16},
    {.name = "ACutOffHeader", .bytes = Cut(kHeader, 10), .cutOff = 10},
    {.name = "ALineCutOffInTheOutcome",
     .bytes = kHeader + Cut(Line(2, 5001, Outcome::Unverified), Line(2, 5001, Outcome::Unverified).size() - 3),
     .cutOff = Line(2, 5001, Outcome::Unverified).size() - 3,
     .cutOffAttempt = 5001},
    {.name = "NoHeader", .bytes = Done(2, 5001), .problem = NoColumn("line")},
    {.name = "AColumnNamedTwice",
     .bytes = "line,uid,hid,block,text,time,verified,uid\n",
     .problem = L"line 1: the header names uid twice"},
    {.name = "NoHardwareIds", .bytes = RecordHeader(Without("hid")), .problem = NoColumn("hid")},
    {.name = "NoOutcome",
     .bytes = "line,uid,hid,block,text,time\n",
     .problem = L"line 1: the header names neither outcome nor verified"},
    {.name = "ARecordOfAnotherFile",
     .bytes = kHeader + Line(2, 5001, Outcome::Verified, 0, NewRecordColumns(), {"text", L"SN-9"}),
     .problem = L"line 2: line 2 of the batch file holds another uid, block, text or hex"},
    {.name = "ARowInHexGoesOnWhileItsBytesAreTheSame",
     .bytes = kHeader + HexDone(5001),
     .rows = kHexRow,
     .todo = {},
     .counts = {1, 0, 0},
     .doneHardwareId = 5001,
     .doneLine = 2},
    {.name = "ARowInHexInTheOtherCaseHoldsTheSameBytes",
     .bytes = kHeader + HexDone(5001),
     .rows = kHexRowOtherCase,
     .todo = {},
     .counts = {1, 0, 0}},
    {.name = "ARowInHexWhoseBytesChanged",
     .bytes = kHeader + HexDone(5001),
     .rows = kHexRowChanged,
     .problem = L"line 2: line 2 of the batch file holds another uid, block, text or hex"},
    {.name = "ATextRowRecordedWithBytes",
     .bytes = kHeader + Line(2, 5001, Outcome::Verified, 0, NewRecordColumns(), {"hex", L"534E2D31"}),
     .problem = L"line 2: line 2 of the batch file holds another uid, block, text or hex"},
    // Without a hex column a record holds a row in hex by its uid, block and empty text.
    {.name = "TheLastVersionHoldsARowInHexWithoutItsBytes",
     .bytes = RecordHeader(kReleasedColumns.back()) + HexDone(5001, kReleasedColumns.back()),
     .rows = kHexRowChanged,
     .todo = {},
     .counts = {1, 0, 0}},
    {.name = "ALineThatIsNoRow",
     .bytes = kHeader + Line(2, 5001, Outcome::Verified, 0, NewRecordColumns(), {"line", L"7"}),
     .problem = L"line 2: line 7 is no row of the batch file"},
    {.name = "NumbersAreSignedDecimal",
     .bytes = kHeader + Line(2, 5001, Outcome::Verified, 0, NewRecordColumns(), {"uid", L"0xBAADF00D"}),
     .problem = L"line 2: the uid, hid, block and result are signed decimal integers"},
    {.name = "VerifiedIsYesOrNo",
     .bytes = kHeader + Line(2, 5001, Outcome::Verified, 0, NewRecordColumns(), {"verified", L"maybe"}),
     .problem = L"line 2: verified is yes or no, not 'maybe'"},
    {.name = "AnOutcomeOfItsList",
     .bytes = kHeader + Line(2, 5001, Outcome::Verified, 0, NewRecordColumns(), {"outcome", L"done"}),
     .problem = L"line 2: the outcome is writing, verified, unverified or failed, not 'done'"},
    {.name = "VerifiedGoesWithTheOutcome",
     .bytes = kHeader + Line(2, 5001, Outcome::Failed, 0, NewRecordColumns(), {"verified", L"yes"}),
     .problem = L"line 2: verified 'yes' does not go with the outcome 'failed'"},
    {.name = "OnlyAnAttemptLacksAResult",
     .bytes = kHeader + Line(2, 5001, Outcome::Verified, 0, NewRecordColumns(), {"result", L""}),
     .problem = L"line 2: a result is missing exactly where the outcome is writing"},
    {.name = "TheTimeInUtc",
     .bytes = kHeader + Line(2, 5001, Outcome::Verified, 0, NewRecordColumns(), {"time", L"2026-12-19 10:42:05"}),
     .problem = L"line 2: the time is not of the form 2026-12-19T10:42:05Z"},
    {.name = "AFieldTooFew",
     .bytes = kHeader + Line(2, 5001, Outcome::Verified, 0, Without("outcome")),
     .problem = L"line 2: expected " + std::to_wstring(NewRecordColumns().size()) + L" fields, found " +
                std::to_wstring(NewRecordColumns().size() - 1)},
    {.name = "NotCsv",
     .bytes = kHeader + Line(2, 5001, Outcome::Verified) + "3,-1163005939,5001,0,SN\"1,0,yes,2026-12-19T10:42:05Z\n",
     .problem = L"line 3: a quote in a field that does not start with one"},
    {.name = "ABadLineBeforeACutOffOne",
     .bytes = kHeader + Line(2, 5001, Outcome::Verified, 0, NewRecordColumns(), {"line", L"7"}) + "3,-11",
     .problem = L"line 2: line 7 is no row of the batch file"},
};

// Names the case in a failure message in place of a dump of its bytes.
void PrintTo(const RecordCase& record, std::ostream* os) { *os << record.name; }

class RecordFileTest : public testing::TestWithParam<RecordCase> {};

TEST_P(RecordFileTest, IsRefusedOrTellsWhereToGoOn) {
  const RecordCase& c = GetParam();
  const ParsedBatchFile file = c.rows.empty() ? File() : ParseBatchFile(c.rows);
  ASSERT_FALSE(file.error);
  const ParsedRecord parsed = ParseRecord(c.bytes, file.rows);
  EXPECT_EQ(parsed.problems, c.problem.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{c.problem});
  if (!c.problem.empty()) return;
  std::vector<std::size_t> todo;
  for (const std::size_t place : parsed.record.RowsToDo(file.rows)) todo.push_back(file.rows[place].line);
  EXPECT_EQ(todo, c.todo);
  std::vector<std::size_t> waiting;
  std::vector<std::int32_t> waitingFor;
  for (const RecordLine* attempt : parsed.record.Attempts()) {
    waiting.push_back(attempt->line);
    waitingFor.push_back(*attempt->hardwareId);
    EXPECT_EQ(parsed.record.AttemptOn(*attempt->hardwareId), attempt);
  }
  EXPECT_EQ(waiting, c.waiting);
  EXPECT_EQ(waitingFor, c.waitingFor);
  const RecordCounts counts = parsed.record.Counts();
  EXPECT_EQ(std::make_tuple(counts.done, counts.unverified, counts.failed),
            std::make_tuple(c.counts.done, c.counts.unverified, c.counts.failed));
  if (c.doneHardwareId != 0) {
    ASSERT_NE(parsed.record.DoneBy(c.doneHardwareId), nullptr);
    EXPECT_EQ(parsed.record.DoneBy(c.doneHardwareId)->line, c.doneLine);
  }
  EXPECT_EQ(parsed.needsLineEnd, c.needsLineEnd);
  EXPECT_EQ(parsed.cutOff, c.bytes.substr(c.bytes.size() - c.cutOff));
  EXPECT_EQ(parsed.keptLength, c.cutOff == 0 ? 0 : c.bytes.size() - c.cutOff);
  EXPECT_EQ(parsed.cutOffAttempt ? parsed.cutOffAttempt->hardwareId : std::nullopt, c.cutOffAttempt);
  EXPECT_EQ(parsed.hasHeader, !c.bytes.empty() && c.bytes != Cut(kHeader, 10));
}

// The name function replaces the default numbering, so a case can be picked by name with a test
// filter.
INSTANTIATE_TEST_SUITE_P(Records, RecordFileTest, testing::ValuesIn(kRecords),
                         [](const testing::TestParamInfo<RecordCase>& param) { return std::string(param.param.name); });

// The record's lines as README.md shows them, written out on purpose: a shift lead's
// scripts read them.
TEST(RecordText, IsOneCsvLineInTheRecordsColumns) {
  RecordLine line{.line = 3,
                  .uid = -1163005939,
                  .hardwareId = 5002,
                  .block = 0,
                  .text = L"SN-2, \"B\"",
                  .result = std::nullopt,
                  .outcome = Outcome::Writing,
                  .time = "2026-12-19T10:42:09Z"};
  EXPECT_EQ(RecordHeader(NewRecordColumns()), "line,uid,hid,block,text,result,verified,time,outcome,hex\n");
  EXPECT_EQ(RecordText(line, NewRecordColumns(), {}),
            "3,-1163005939,5002,0,\"SN-2, \"\"B\"\"\",,,2026-12-19T10:42:09Z,writing,\n");
  line.result = 0;
  line.outcome = Outcome::Verified;
  EXPECT_EQ(RecordText(line, NewRecordColumns(), {}),
            "3,-1163005939,5002,0,\"SN-2, \"\"B\"\"\",0,yes,2026-12-19T10:42:09Z,verified,\n");
  RecordLine inHex = line;
  inHex.text.clear();
  inHex.hex = L"6C696E650D0A";
  EXPECT_EQ(RecordText(inHex, NewRecordColumns(), {}),
            "3,-1163005939,5002,0,,0,yes,2026-12-19T10:42:09Z,verified,6C696E650D0A\n");
  line.outcome = Outcome::Unverified;
  line.text = L" Gr\u00FC\u00DFe ";  // UTF-8, and spaces at the ends kept by quotes
  EXPECT_EQ(RecordText(line, kBefore, {}),
            "3,-1163005939,5002,0,\" Gr\xC3\xBC\xC3\x9F"
            "e \",0,no,2026-12-19T10:42:09Z\n");
  // A column this version does not know stays empty.
  EXPECT_EQ(RecordText(line, {"notes", "line"}, {}), ",3\n");
}

TEST(RecordText, ReadsBackAsWrittenInTheColumnsOfEveryVersion) {
  const ParsedBatchFile file = ParseBatchFile(
      "uid,block,text\n-1163005939,0,\" Gr\xC3\xBC\xC3\x9F"
      "e \"\n");
  std::vector<RecordColumns> everyColumns = kReleasedColumns;
  everyColumns.push_back(NewRecordColumns());
  for (const RecordColumns& columns : everyColumns) {
    for (const Outcome outcome : {Outcome::Writing, Outcome::Verified, Outcome::Unverified, Outcome::Failed}) {
      const RecordLine line{.line = 2,
                            .uid = -1163005939,
                            .hardwareId = 5001,
                            .block = 0,
                            .text = L" Gr\u00FC\u00DFe ",
                            .result = outcome == Outcome::Writing ? std::nullopt : std::optional<std::int32_t>(-7),
                            .outcome = outcome,
                            .time = "2026-12-19T10:42:09Z"};
      const ParsedRecord parsed = ParseRecord(RecordHeader(columns) + RecordText(line, columns, {}), file.rows);
      ASSERT_TRUE(parsed.problems.empty()) << testing::PrintToString(parsed.problems);
      ASSERT_EQ(parsed.record.Lines().size(), 1u);
      const RecordLine& read = parsed.record.Lines()[0];
      // The version before knew no outcome but verified or not.
      const Outcome expected = columns == kBefore && outcome == Outcome::Unverified ? Outcome::Failed : outcome;
      EXPECT_EQ(read.outcome, expected);
      EXPECT_EQ(std::make_tuple(read.text, read.hardwareId, read.result, read.time),
                std::make_tuple(line.text, line.hardwareId, line.result, line.time));
    }
  }
}

TEST(UtcText, IsTheRecordsTimeAndReadsAsAPersonReadsIt) {
  using namespace std::chrono;
  const sys_seconds time = sys_days{year{2026} / December / 19} + hours{10} + minutes{42} + seconds{5};
  // Fractions of a second are dropped, not rounded: 5.999 seconds stay 05.
  EXPECT_EQ(UtcText(time + milliseconds{999}), "2026-12-19T10:42:05Z");
  // One second before midnight has to give the day, month and year before.
  EXPECT_EQ(UtcText(sys_days{year{2027} / January / 1} - seconds{1}), "2026-12-31T23:59:59Z");
  EXPECT_EQ(ReadableTime("2026-12-19T10:42:05Z"), L"2026-12-19 10:42:05 UTC");
}

}  // namespace
