// The station's record as a table of record files: which are refused before the library
// is loaded and why, and for the others which rows a station goes on with, how many
// dongles failed and which dongle holds which row.
#include "console/station_record.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "console/machine_clock.h"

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

// Must stay above kRecords, whose entries are built from it: globals of one file are initialized
// in the order they are defined.
const std::string kHeader = "line,uid,hid,block,text,result,verified,time\n";

// One record file and what must come of it. For a refused record only the problem is compared, so
// its other members keep their defaults.
struct RecordCase {
  // Becomes the end of the test's name, so it has to be unique and made of letters, digits or
  // underscores.
  const char* name;
  std::string bytes;
  std::wstring problem;                // the one problem reported, or "" for a usable record
  std::vector<std::size_t> todo = {};  // the lines the station goes on with
  // A line with result 0 counts here too when verified is no, as in
  // WrittenButNotVerifiedIsNotDone.
  std::size_t failed = 0;
  // 0 means that no dongle is looked up.
  std::int32_t doneHardwareId = 0;  // a dongle the record holds as done ...
  std::size_t doneLine = 0;         // ... and its row's line
};

const RecordCase kRecords[] = {
    {"NewRecord", "", L"", {2, 3, 4}},
    {"HeaderOnly", kHeader, L"", {2, 3, 4}},
    {"GoesOnAfterTheVerifiedRows",
     kHeader + "2,-1163005939,5001,0,SN-1,0,yes,2026-12-19T10:42:05Z\n"
               "3,-1163005939,5002,0,\"SN-2, \"\"B\"\"\",0,yes,2026-12-19T10:42:09Z\n",
     L"",
     {4},
     0,
     5002,
     3},
    {"AFailedDongleLeavesItsRowToTheNext",
     kHeader + "2,-1163005939,5001,0,SN-1,-7,no,2026-12-19T10:42:05Z\n"
               "2,-1163005939,5003,0,SN-1,0,yes,2026-12-19T10:42:30Z\n",
     L"",
     {3, 4},
     1,
     5003,
     2},
    {"WrittenButNotVerifiedIsNotDone",
     kHeader + "2,-1163005939,5001,0,SN-1,0,no,2026-12-19T10:42:05Z\n",
     L"",
     {2, 3, 4},
     1},
    {"AnOpenThatFailedHasNoHardwareId",
     kHeader + "2,-1163005939,,0,SN-1,-1,no,2026-12-19T10:42:05Z\n",
     L"",
     {2, 3, 4},
     1},
    {"OnlyTheVerifiedRowsAreSkipped",
     kHeader + "3,-1163005939,5002,0,\"SN-2, \"\"B\"\"\",0,yes,2026-12-19T10:42:09Z\n",
     L"",
     {2, 4},
     0,
     5002,
     3},
    {"AHexUidOfTheFileIsRecordedInDecimal",
     kHeader + "4,42,5004,1,SN-3,0,yes,2026-12-19T10:42:05Z\n",
     L"",
     {2, 3},
     0,
     5004,
     4},
    {"ALineCutOff", kHeader + "2,-1163005939,5001,0,SN-1,0,yes,2026-12-19T10:4",
     L"line 2: the last line has no line end; it was cut off"},
    {"NoHeader", "2,-1163005939,5001,0,SN-1,0,yes,2026-12-19T10:42:05Z\n",
     L"line 1: the header line line,uid,hid,block,text,result,verified,time is missing"},
    {"ARecordOfAnotherFile", kHeader + "2,-1163005939,5001,0,SN-9,0,yes,2026-12-19T10:42:05Z\n",
     L"line 2: row 2 of the batch file holds another uid, block or text"},
    {"ALineThatIsNoRow", kHeader + "7,-1163005939,5001,0,SN-1,0,yes,2026-12-19T10:42:05Z\n",
     L"line 2: line 7 is no row of the batch file"},
    {"NumbersAreSignedDecimal", kHeader + "2,0xBAADF00D,5001,0,SN-1,0,yes,2026-12-19T10:42:05Z\n",
     L"line 2: the uid, hid, block and result are signed decimal integers"},
    {"VerifiedIsYesOrNo", kHeader + "2,-1163005939,5001,0,SN-1,0,maybe,2026-12-19T10:42:05Z\n",
     L"line 2: verified is yes or no, not 'maybe'"},
    {"TheTimeInUtc", kHeader + "2,-1163005939,5001,0,SN-1,0,yes,2026-12-19 10:42:05\n",
     L"line 2: the time is not of the form 2026-12-19T10:42:05Z"},
    {"EightFields", kHeader + "2,-1163005939,5001,0,SN-1,0,yes\n", L"line 2: expected 8 fields, found 7"},
    {"NotCsv", kHeader + "2,-1163005939,5001,0,SN\"1,0,yes,2026-12-19T10:42:05Z\n",
     L"line 2: a quote in a field that does not start with one"},
};

// Names the case in a failure message in place of a dump of its bytes.
void PrintTo(const RecordCase& record, std::ostream* os) { *os << record.name; }

class RecordFileTest : public testing::TestWithParam<RecordCase> {};

TEST_P(RecordFileTest, IsRefusedOrTellsWhereToGoOn) {
  const RecordCase& c = GetParam();
  const ParsedRecord parsed = ParseRecord(c.bytes, File().rows);
  // Compares the full list, so a usable record must give no problem and a refused one exactly one,
  // without others that follow from it.
  EXPECT_EQ(parsed.problems, c.problem.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{c.problem});
  // The record of a refused file is not looked at.
  if (!c.problem.empty()) return;
  std::vector<std::size_t> todo;
  for (const std::size_t place : parsed.record.RowsToDo(File().rows)) todo.push_back(File().rows[place].line);
  EXPECT_EQ(todo, c.todo);
  EXPECT_EQ(parsed.record.FailedDongles(), c.failed);
  if (c.doneHardwareId != 0) {
    // An ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(parsed.record.DoneBy(c.doneHardwareId), nullptr);
    EXPECT_EQ(parsed.record.DoneBy(c.doneHardwareId)->line, c.doneLine);
  }
  // A dongle that failed is not held as done.
  EXPECT_EQ(parsed.record.DoneBy(5001) != nullptr && !parsed.record.DoneBy(5001)->verified, false);
}

// The name function replaces the default numbering, so a case can be picked by name with a test
// filter.
INSTANTIATE_TEST_SUITE_P(Records, RecordFileTest, testing::ValuesIn(kRecords),
                         [](const testing::TestParamInfo<RecordCase>& param) { return std::string(param.param.name); });

TEST(RecordText, IsOneCsvLineThatReadsBackAsWritten) {
  const RecordLine done{.line = 4,
                        .uid = -1163005939,
                        .hardwareId = 5003,
                        .block = 0,
                        .text = L"SN-3",
                        .result = 0,
                        .verified = true,
                        .time = "2026-12-19T10:42:05Z"};
  // Text without commas, quotes or outer spaces is written bare, and the line end is part of the
  // record line.
  EXPECT_EQ(RecordText(done), "4,-1163005939,5003,0,SN-3,0,yes,2026-12-19T10:42:05Z\n");
  // Not const, because its text is replaced below to try the outer spaces.
  RecordLine failed{.line = 3,
                    .uid = -1163005939,
                    .hardwareId = std::nullopt,
                    .block = 0,
                    .text = L"SN-2, \"B\"",
                    .result = -1,
                    .verified = false,
                    .time = "2026-12-19T10:42:09Z"};
  // A missing hardware ID leaves its field empty, seen as two commas in a row. The text is quoted
  // for its comma, and its own quotes are doubled.
  EXPECT_EQ(RecordText(failed), "3,-1163005939,,0,\"SN-2, \"\"B\"\"\",-1,no,2026-12-19T10:42:09Z\n");
  failed.text = L" Gr\u00FC\u00DFe ";  // UTF-8, and spaces at the ends kept by quotes
  // The literal is split after \x9F because the next letter, e, is a hexadecimal digit and would
  // be taken into the escape.
  EXPECT_EQ(RecordText(failed),
            "3,-1163005939,,0,\" Gr\xC3\xBC\xC3\x9F"
            "e \",-1,no,2026-12-19T10:42:09Z\n");
  const ParsedBatchFile file = ParseBatchFile(
      "uid,block,text\n-1163005939,0,SN-1\n-1163005939,0,\" Gr\xC3\xBC\xC3\x9F"
      "e \"\n");
  const ParsedRecord parsed = ParseRecord(kHeader + RecordText(failed), file.rows);
  ASSERT_TRUE(parsed.problems.empty()) << testing::PrintToString(parsed.problems);
  // Guards the index 0 used below.
  ASSERT_EQ(parsed.record.Lines().size(), 1u);
  EXPECT_EQ(parsed.record.Lines()[0].text, failed.text);
  // The empty field comes back as no hardware ID, not as 0.
  EXPECT_FALSE(parsed.record.Lines()[0].hardwareId.has_value());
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
