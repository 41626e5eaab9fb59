// The station's decisions, one table of scripted plug sequences against the fake library:
// what each TSK_Find sees attached, and what must come of it in the record, the writes,
// the events and the exit code. Throughout, TSK_Write comes only right after the attempt
// is recorded, nothing is said and no dongle is looked for while an attempt of the run
// has no outcome recorded, and TSK_Find is never called sooner than kFindInterval after
// the last call. The events are held to their list in docs/tessik.md.
#include "station/station.h"
#include "console/station_output.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "batch/csv.h"
#include "batch/interruption.h"
#include "batch/utf8.h"
#include "console/command_line.h"
#include "console/station_command.h"
#include "runtime/ansi_text.h"
#include "tests/console/record_columns.h"
#include "tests/console/recording_output.h"
#include "tests/unit/fake_library.h"

namespace {

using Attached = std::vector<std::int32_t>;  // the hardware IDs of the dongles attached
constexpr std::int32_t kOtherKind = 9999;    // a dongle of another UID, which no open reaches
const Attached kFindFails = {-3};            // TSK_Find answers -3

class MemorySink;

// The bench the fakes stand for: what each TSK_Find sees, in turn; the last stays.
struct Bench {
  std::vector<Attached> finds;
  std::size_t next = 0;
  Attached attached;
  std::map<std::int32_t, std::string> holds;  // what each dongle's block holds
  std::int32_t pullAfterWrite = 0;            // this dongle is pulled out once it is written
  bool stopAfterWrite = false;
  std::int64_t now = 0;
  std::vector<std::int64_t> findTimes;
  std::vector<std::int32_t> writes;  // the dongles written, in turn
  bool openedWithMoreThanOne = false;
  MemorySink* sink = nullptr;
  std::vector<std::string> faults;  // the rules above, broken
};
// Global because the library's entry points are plain functions with no place for a context. SetUp
// clears it for each case.
Bench bench;

// The bound on finds in one case. Without it, a station that waits with no limit would never
// return.
constexpr std::size_t kEnoughFinds = 400;

// The record as the station appends it, in memory.
class MemorySink final : public RecordSink {
 public:
  MemorySink(std::size_t failFrom, const RecordColumns& columns) : failFrom_(failFrom), columns_(columns) {}
  std::wstring Append(std::string_view bytes) override {
    if (failFrom_ != 0 && ++tries_ >= failFrom_) {
      failed = true;
      return L"No space left on device";
    }
    text += bytes;
    last = bytes;
    return {};
  }
  // The field of that column in the line appended last; "" before any.
  std::wstring LastField(std::string_view column) const {
    const CsvRecords csv = ParseCsv(last);
    const auto at = std::find(columns_.begin(), columns_.end(), column);
    if (csv.records.empty() || at == columns_.end()) return {};
    return csv.records[0].fields.at(static_cast<std::size_t>(at - columns_.begin()));
  }
  // An attempt of this run is on the disk without its outcome.
  bool AttemptOpen() const { return !last.empty() && LastField("result").empty(); }
  std::string text;
  std::string last;
  bool failed = false;

 private:
  std::size_t failFrom_;  // the append that fails, from 1; and all after it; 0: none
  std::size_t tries_ = 0;
  const RecordColumns& columns_;
};

void Fault(const std::string& what) { bench.faults.push_back(what); }

std::int32_t TSK_API BenchFind() {
  if (bench.sink->AttemptOpen() && !bench.sink->failed) Fault("TSK_Find with an attempt of the run without outcome");
  bench.findTimes.push_back(bench.now);
  if (bench.next < bench.finds.size()) bench.attached = bench.finds[bench.next++];
  // A script that would go on for ever ends as Ctrl+C does.
  if (bench.findTimes.size() >= kEnoughFinds) RequestStop();
  const bool fails = bench.attached.size() == 1 && bench.attached[0] < 0;
  fake::Library().script["TSK_Find"] = fails ? bench.attached[0] : static_cast<std::int32_t>(bench.attached.size());
  return fake::TSK_Find();
}

// Opens the first attached dongle, of whatever UID asked for, but one of another kind.
std::int32_t TSK_API BenchOpen(std::int32_t mode, std::int32_t uid, std::int32_t* hardwareId) {
  if (bench.attached.size() > 1) bench.openedWithMoreThanOne = true;
  const bool none = bench.attached.empty() || bench.attached.front() < 0 || bench.attached.front() == kOtherKind;
  fake::Library().script["TSK_Open"] = none ? -1 : 7;
  if (!none) fake::Library().script.hardwareId = bench.attached.front();
  return fake::TSK_Open(mode, uid, none ? nullptr : hardwareId);
}

std::int32_t TSK_API BenchWrite(std::int32_t handle, std::int32_t block, const char* text) {
  const std::int32_t hid = bench.attached.front();
  if (!bench.sink->AttemptOpen() || bench.sink->LastField("hid") != std::to_wstring(hid)) {
    Fault("TSK_Write on " + std::to_string(hid) + " without its attempt on the disk");
  }
  bench.writes.push_back(hid);
  const std::int32_t result = fake::TSK_Write(handle, block, text);
  bench.holds[hid] = text;
  if (hid == bench.pullAfterWrite) bench.attached.clear();
  if (bench.stopAfterWrite) RequestStop();
  return result;
}

std::int32_t TSK_API BenchRead(std::int32_t handle, std::int32_t block, char* buffer) {
  fake::Library().script.readFill = bench.holds[bench.attached.front()];
  return fake::TSK_Read(handle, block, buffer);
}

// A clock that moves only when the station pauses: the tests take no real time, and the intervals
// between finds come out exact.
class BenchClock final : public StationClock {
 public:
  std::int64_t Milliseconds() override { return bench.now; }
  void Pause(std::int64_t milliseconds) override { bench.now += milliseconds; }
  // A fixed time, the same as in kAt, so that whole record lines can be compared.
  std::string UtcNow() override { return "2026-12-19T10:42:05Z"; }
};

// Says nothing while an attempt of the run is on the disk without its outcome, but that
// the write was made.
class CheckedOutput final : public Output {
 public:
  void Result(std::wstring_view line) override {
    if (line.find(L"\"event\":\"written\"") == std::wstring_view::npos) Check(line);
    recorded.Result(line);
  }
  void Log(std::wstring_view line) override {
    Check(line);
    recorded.Log(line);
  }
  bool LogIsConsole() const override { return false; }
  RecordingOutput recorded;

 private:
  static void Check(std::wstring_view line) {
    if (bench.sink->AttemptOpen() && !bench.sink->failed)
      Fault("said before the outcome was on the disk: " + ToUtf8(line));
  }
};

// Rows at lines 2, 3 and 4.
const std::string kRows = "uid,block,text\n5,0,SN-1\n5,0,SN-2\n5,1,SN-3\n";
constexpr const char* kTime = "2026-12-19T10:42:05Z";

// A line of the record about a row of kRows, in the columns given.
std::string Line(std::size_t line, std::int32_t hid, Outcome outcome, std::optional<std::int32_t> result = 0,
                 const RecordColumns& columns = NewRecordColumns()) {
  const std::wstring texts[] = {L"SN-1", L"SN-2", L"SN-3"};
  if (outcome == Outcome::Writing) result = std::nullopt;
  return RecordText({.line = line,
                     .uid = 5,
                     .hardwareId = hid,
                     .block = line == 4 ? 1 : 0,
                     .text = texts[line - 2],
                     .result = result,
                     .outcome = outcome,
                     .time = kTime},
                    columns, {});
}
std::string Done(std::size_t line, std::int32_t hid) {
  return Line(line, hid, Outcome::Writing) + Line(line, hid, Outcome::Verified);
}

// Rows in hex at lines 2 and 3.
const std::string kHexRows = "uid,block,text,hex\n5,0,,6C696E650D0A\n5,0,,6C696E650D0B\n";

// The attempt and the outcome of a row of kHexRows: the text is the row's, none.
std::string HexDone(std::size_t line, std::int32_t hid, const RecordColumns& columns = NewRecordColumns()) {
  const std::wstring hexes[] = {L"6C696E650D0A", L"6C696E650D0B"};
  std::string lines;
  for (const Outcome outcome : {Outcome::Writing, Outcome::Verified}) {
    lines += RecordText({.line = line,
                         .uid = 5,
                         .hardwareId = hid,
                         .block = 0,
                         .text = L"",
                         .hex = hexes[line - 2],
                         .result = outcome == Outcome::Writing ? std::nullopt : std::optional<std::int32_t>(0),
                         .outcome = outcome,
                         .time = kTime},
                        columns, {});
  }
  return lines;
}

struct PlugCase {
  const char* name;
  std::string rows = kRows;
  std::string record = {};  // the record before, without its header
  RecordColumns columns = NewRecordColumns();
  std::map<std::int32_t, std::string> holds = {};
  std::vector<Attached> finds = {};
  std::int32_t pullAfterWrite = 0;
  bool stopAfterWrite = false;
  std::vector<std::wstring> options = {};  // after tessik station FILE --record RECORD
  std::size_t failAppend = 0;              // the append that fails, and all after it
  bool endless = false;                    // stopped as by Ctrl+C once the script has run out
  ExitCode code = ExitCode::Success;
  std::string appended = {};                           // to the record
  std::vector<std::int32_t> writes = {};               // the dongles written
  std::vector<std::wstring> events = {};               // "verified 2 5001", ...
  std::vector<std::wstring> shown = {};                // lines of the log that must be there, in order
  std::pair<std::wstring, std::size_t> repeated = {};  // a part of lines the log holds that many of
};

const PlugCase kPlugs[] = {
    {.name = "OneDongleAfterAnotherOfOneUid",
     .finds = {{}, {5001}, {5001}, {}, {5002}, {}, {}, {5003}, {}},
     .appended = Done(2, 5001) + Done(3, 5002) + Done(4, 5003),
     .writes = {5001, 5002, 5003},
     .events = {L"waiting 2 attached 0", L"written 2 5001", L"verified 2 5001", L"removed 2 5001", L"written 3 5002",
                L"verified 3 5002", L"removed 3 5002", L"waiting 4 attached 0", L"written 4 5003", L"verified 4 5003",
                L"removed 4 5003", L"summary 3 0 0 0 ok"},
     .shown = {L"line 2 (SN-1): plug in a dongle (0 of 3 done)",
               L"line 2 (SN-1) written and verified on hardware ID 5001; remove the dongle",
               L"line 4 (SN-3): plug in a dongle (2 of 3 done)",
               L"3 done, 0 written not verified, 0 failed dongles, 0 rows left"}},
    {.name = "TwoAtOnceAreWaitedOut",
     .rows = "uid,block,text\n5,0,SN-1\n",
     .finds = {{5001, 5002}, {5001, 5002}, {5002}, {}},
     .appended = Done(2, 5002),
     .writes = {5002},
     .events = {L"waiting 2 attached 2", L"written 2 5002", L"verified 2 5002", L"removed 2 5002",
                L"summary 1 0 0 0 ok"},
     .shown = {L"line 2 (SN-1): 2 dongles attached; remove all but one"}},
    {.name = "ADongleDoneBeforeIsNotWrittenAgain",
     .record = Done(2, 5001),
     .finds = {{5001}, {}, {5002}, {}, {5003}, {}},
     .appended = Done(3, 5002) + Done(4, 5003),
     .writes = {5002, 5003},
     .events = {L"refused 3 5001 done", L"removed 3 5001", L"written 3 5002", L"verified 3 5002", L"removed 3 5002",
                L"written 4 5003", L"verified 4 5003", L"removed 4 5003", L"summary 3 0 0 0 ok"},
     .shown = {L"hardware ID 5001 already holds line 2 (SN-1), recorded 2026-12-19 10:42:05 UTC; remove it"}},
    {.name = "ADongleOfAnotherKindIsToldInPlainWords",
     .rows = "uid,block,text\n5,0,SN-1\n",
     .finds = {{kOtherKind}, {kOtherKind}, {}, {5001}, {}},
     .appended = Done(2, 5001),
     .writes = {5001},
     .events = {L"refused 2 uid", L"removed 2", L"written 2 5001", L"verified 2 5001", L"removed 2 5001",
                L"summary 1 0 0 0 ok"},
     .shown = {L"no dongle with UID 5 is attached: is it of another kind? (TSK_Open failed with error -1 "
               L"(FFFFFFFF)); remove it"}},
    {.name = "PulledOutBeforeTheReadBackItIsSetAsideAndItsRowGoesToTheNext",
     .rows = "uid,block,text\n5,0,SN-1\n",
     .finds = {{5001}, {}, {5002}, {}},
     .pullAfterWrite = 5001,
     .appended = Line(2, 5001, Outcome::Writing) + Line(2, 5001, Outcome::Unverified, -1) + Done(2, 5002),
     .writes = {5001, 5002},
     .events = {L"written 2 5001", L"unverified 2 5001 result -1", L"removed 2 5001", L"written 2 5002",
                L"verified 2 5002", L"removed 2 5002", L"summary 1 1 0 0 ok"},
     .shown = {L"line 2 (SN-1) written to hardware ID 5001 but not verified (reading back: TSK_Open failed with "
               L"error -1 (FFFFFFFF)): the dongle holds the text unverified; set it aside, do not put it back on the "
               L"line; the line goes to the next dongle",
               L"1 done, 1 written not verified, 0 failed dongles, 0 rows left"}},
    {.name = "ASwapBetweenTwoCallsIsNoticed",
     .finds = {{5001}, {5002}, {5002}, {}},
     .endless = true,
     .code = ExitCode::Interrupted,
     .appended = Done(2, 5001) + Done(3, 5002),
     .writes = {5001, 5002},
     .events = {L"written 2 5001", L"verified 2 5001", L"removed 2 5001", L"written 3 5002", L"verified 3 5002",
                L"removed 3 5002", L"waiting 4 attached 0", L"summary 2 0 0 1 interrupted"}},
    {.name = "TwoPluggedBeforeTheFirstWasPulled",
     .rows = "uid,block,text\n5,0,SN-1\n5,0,SN-2\n",
     .finds = {{5001}, {5001, 5002}, {5002}, {5002}, {}},
     .appended = Done(2, 5001) + Done(3, 5002),
     .writes = {5001, 5002},
     .events = {L"written 2 5001", L"verified 2 5001", L"removed 2 5001", L"written 3 5002", L"verified 3 5002",
                L"removed 3 5002", L"summary 2 0 0 0 ok"}},
    {.name = "WaitEndsTheStationWithRowsLeft",
     .finds = {{5001}, {}},
     .options = {L"--wait", L"1"},
     .code = ExitCode::LibraryError,
     .appended = Done(2, 5001),
     .writes = {5001},
     .events = {L"written 2 5001", L"verified 2 5001", L"removed 2 5001", L"waiting 3 attached 0", L"summary 1 0 0 2"},
     .shown = {L"tessik: no dongle to work on for 1 second",
               L"1 done, 0 written not verified, 0 failed dongles, 2 rows left"}},
    {.name = "WaitCountsATimeOfAFailingLibraryShownEveryFewSeconds",
     .finds = {kFindFails},
     .options = {L"--wait", L"12"},
     .code = ExitCode::LibraryError,
     .events = {L"waiting 2 result -3", L"waiting 2 result -3", L"waiting 2 result -3", L"summary 0 0 0 3"},
     .shown = {L"line 2 (SN-1): TSK_Find failed with error -3 (FFFFFFFD); trying again",
               L"tessik: no dongle to work on for 12 seconds"},
     .repeated = {L"TSK_Find failed", 3}},
    {.name = "WaitCountsADongleLeftAttached",
     .finds = {{5001}},
     .options = {L"--wait", L"2"},
     .code = ExitCode::LibraryError,
     .appended = Done(2, 5001),
     .writes = {5001},
     .events = {L"written 2 5001", L"verified 2 5001", L"summary 1 0 0 2"},
     .shown = {L"tessik: no dongle to work on for 2 seconds"}},
    {.name = "ALibraryErrorWhileWaitingForTheRemovalIsShown",
     .rows = "uid,block,text\n5,0,SN-1\n5,0,SN-2\n",
     .finds = {{5001}, kFindFails, kFindFails, {}, {5002}, {}},
     .appended = Done(2, 5001) + Done(3, 5002),
     .writes = {5001, 5002},
     .events = {L"written 2 5001", L"verified 2 5001", L"waiting 2 result -3", L"removed 2 5001", L"written 3 5002",
                L"verified 3 5002", L"removed 3 5002", L"summary 2 0 0 0 ok"},
     .shown = {L"line 2 (SN-1): TSK_Find failed with error -3 (FFFFFFFD) while waiting for the dongle to be "
               L"removed; trying again"},
     .repeated = {L"TSK_Find failed", 1}},
    {.name = "AStopBetweenWriteAndReadBackIsWrittenNotVerified",
     .finds = {{5001}},
     .stopAfterWrite = true,
     .code = ExitCode::Interrupted,
     .appended = Line(2, 5001, Outcome::Writing) + Line(2, 5001, Outcome::Unverified),
     .writes = {5001},
     .events = {L"written 2 5001", L"unverified 2 5001 result 0 interrupted", L"summary 0 1 0 3 interrupted"},
     .shown = {L"line 2 (SN-1) written to hardware ID 5001, not verified: stopped before the read-back; set the "
               L"dongle aside",
               L"tessik: interrupted", L"0 done, 1 written not verified, 0 failed dongles, 3 rows left"}},
    {.name = "AStopWhileWaitingEndsWithTheSummary",
     .finds = {{}},
     .endless = true,
     .code = ExitCode::Interrupted,
     .events = {L"waiting 2 attached 0", L"summary 0 0 0 3 interrupted"},
     .shown = {L"tessik: interrupted", L"0 done, 0 written not verified, 0 failed dongles, 3 rows left"}},
    {.name = "AnAttemptThatCannotBeRecordedWritesNothing",
     .finds = {{5001}},
     .failAppend = 1,
     .code = ExitCode::ResultLost,
     .events = {L"summary 0 0 0 3"},
     .shown = {L"tessik: can not write the record: No space left on device; nothing was written to hardware ID "
               L"5001"}},
    {.name = "AnOutcomeThatCannotBeRecordedLeavesItsAttempt",
     .finds = {{5001}},
     .failAppend = 2,
     .code = ExitCode::ResultLost,
     .appended = Line(2, 5001, Outcome::Writing),
     .writes = {5001},
     .events = {L"written 2 5001", L"summary 0 0 0 3"},
     .shown = {L"tessik: can not write the record: No space left on device; the outcome of line 2 (SN-1) on "
               L"hardware ID 5001 is not recorded, its attempt is: plug that dongle in again when the station runs "
               L"again"}},
    {.name = "AnAttemptWithoutOutcomeWaitsForItsDongleWhichIsReadBackNotWritten",
     .rows = "uid,block,text\n5,0,SN-1\n",
     .record = Line(2, 5001, Outcome::Writing),
     .holds = {{5001, "SN-1"}},
     .finds = {{}, {5002}, {}, {5001}, {}},
     .appended = Line(2, 5001, Outcome::Verified),
     .events = {L"attempt 2 5001", L"waiting 2 attached 0", L"refused 2 5002 held", L"removed 2 5002",
                L"verified 2 5001", L"removed 2 5001", L"summary 1 0 0 0 ok"},
     .shown = {L"line 2 (SN-1) was being written to hardware ID 5001 when the station stopped: plug that dongle in "
               L"again to read it back; the line goes to no other dongle meanwhile",
               L"the lines left wait for the dongles of their attempts: hardware ID 5001 (line 2); plug one in",
               L"hardware ID 5002 is none of the dongles the lines left wait for: hardware ID 5001 (line 2); remove "
               L"it",
               L"line 2 (SN-1) read back and verified on hardware ID 5001; remove the dongle"}},
    {.name = "AnAttemptsDongleThatDoesNotHoldTheTextFreesItsRow",
     .record = Line(2, 5001, Outcome::Writing),
     .holds = {{5001, "old"}},
     .finds = {{5002}, {}, {5001}, {}, {5003}, {}, {5004}, {}},
     .appended = Done(3, 5002) + Line(2, 5001, Outcome::Failed) + Done(2, 5003) + Done(4, 5004),
     .writes = {5002, 5003, 5004},
     .events = {L"attempt 2 5001", L"written 3 5002", L"verified 3 5002", L"removed 3 5002", L"failed 2 5001 result 0",
                L"removed 2 5001", L"written 2 5003", L"verified 2 5003", L"removed 2 5003", L"written 4 5004",
                L"verified 4 5004", L"removed 4 5004", L"summary 3 0 1 0 ok"},
     .shown = {L"hardware ID 5001 does not hold line 2 (SN-1) (read back \"old\", not the text written); remove the "
               L"dongle, the line goes to the next one"}},
    {.name = "ARowInHexIsNamedByItsLineAndRecordedWithoutText",
     .rows = kHexRows,
     .finds = {{5001}, {}, {5002}, {}},
     .appended = HexDone(2, 5001) + HexDone(3, 5002),
     .writes = {5001, 5002},
     .events = {L"written 2 5001", L"verified 2 5001", L"removed 2 5001", L"written 3 5002", L"verified 3 5002",
                L"removed 3 5002", L"summary 2 0 0 0 ok"},
     .shown = {L"line 2 written and verified on hardware ID 5001; remove the dongle"}},
    {.name = "ARowInHexDoneBeforeIsNotWrittenAgain",
     .rows = kHexRows,
     .record = HexDone(2, 5001),
     .finds = {{5001}, {}, {5002}, {}},
     .appended = HexDone(3, 5002),
     .writes = {5002},
     .events = {L"refused 3 5001 done", L"removed 3 5001", L"written 3 5002", L"verified 3 5002", L"removed 3 5002",
                L"summary 2 0 0 0 ok"}},
    {.name = "RowsInHexInARecordOfTheLastVersionAreContinuedInItsColumns",
     .rows = kHexRows,
     .record = HexDone(2, 5001, kReleasedColumns.back()),
     .columns = kReleasedColumns.back(),
     .finds = {{5002}, {}},
     .appended = HexDone(3, 5002, kReleasedColumns.back()),
     .writes = {5002},
     .events = {L"written 3 5002", L"verified 3 5002", L"removed 3 5002", L"summary 2 0 0 0 ok"}},
    {.name = "ARecordOfTheVersionBeforeIsContinuedInItsColumns",
     .record = Line(2, 5001, Outcome::Verified, 0, kBefore) + Line(3, 5002, Outcome::Failed, -7, kBefore),
     .columns = kBefore,
     .finds = {{5003}, {}, {5004}, {}},
     .appended = Line(3, 5003, Outcome::Writing, 0, kBefore) + Line(3, 5003, Outcome::Verified, 0, kBefore) +
                 Line(4, 5004, Outcome::Writing, 0, kBefore) + Line(4, 5004, Outcome::Verified, 0, kBefore),
     .writes = {5003, 5004},
     .events = {L"written 3 5003", L"verified 3 5003", L"removed 3 5003", L"written 4 5004", L"verified 4 5004",
                L"removed 4 5004", L"summary 3 0 1 0 ok"}},
    {.name = "ARecordOfTheLastVersionIsContinuedInItsColumns",
     .rows = "uid,block,text\n5,0,SN-1\n5,0,SN-2\n",
     .record = Line(2, 5001, Outcome::Writing, 0, kReleasedColumns.back()) +
               Line(2, 5001, Outcome::Verified, 0, kReleasedColumns.back()),
     .columns = kReleasedColumns.back(),
     .finds = {{5002}, {}},
     .appended = Line(3, 5002, Outcome::Writing, 0, kReleasedColumns.back()) +
                 Line(3, 5002, Outcome::Verified, 0, kReleasedColumns.back()),
     .writes = {5002},
     .events = {L"written 3 5002", L"verified 3 5002", L"removed 3 5002", L"summary 2 0 0 0 ok"}},
};

// The value of a key of a flat JSON object, its quotes taken off; "" when it has none.
std::wstring Member(const std::wstring& json, const std::wstring& key) {
  const std::size_t at = json.find(L"\"" + key + L"\":");
  if (at == std::wstring::npos) return {};
  std::size_t start = at + key.size() + 3;
  if (json[start] == L'"') ++start;
  return json.substr(start, json.find_first_of(L",\"}", start) - start);
}

// "verified 2 5001" from {"event":"verified","line":2,...,"hid":5001,...}; the summary
// as "summary done unverified failed rowsLeft", then "interrupted" and "ok" when true.
std::wstring EventOf(const std::wstring& json) {
  if (Member(json, L"summary") == L"true") {
    std::wstring summary = L"summary " + Member(json, L"done") + L" " + Member(json, L"unverified") + L" " +
                           Member(json, L"failed") + L" " + Member(json, L"rowsLeft");
    if (Member(json, L"interrupted") == L"true") summary += L" interrupted";
    if (Member(json, L"ok") == L"true") summary += L" ok";
    return summary;
  }
  std::wstring event = Member(json, L"event") + L" " + Member(json, L"line");
  if (Member(json, L"hid") != L"null") event += L" " + Member(json, L"hid");
  for (const wchar_t* key : {L"attached", L"result", L"why"}) {
    if (const std::wstring value = Member(json, key); !value.empty() && value != L"null") {
      event += (std::wstring(key) == L"why" ? L" " : L" " + std::wstring(key) + L" ") + value;
    }
  }
  if (Member(json, L"interrupted") == L"true") event += L" interrupted";
  return event;
}

void PrintTo(const PlugCase& plugs, std::ostream* os) { *os << plugs.name; }

struct PlugRun {
  ExitCode code;
  std::string appended;
  std::vector<std::wstring> json;
  std::vector<std::wstring> log;
  std::vector<std::wstring> said;  // by the station, before the console's view
};

// The station run on the bench of c.
PlugRun RunPlugs(const PlugCase& c) {
  fake::Reset();
  ForgetStopRequest();
  bench = {};
  EXPECT_TRUE(fake::Install());
  ::TSK_Find = &BenchFind;
  ::TSK_Open = &BenchOpen;
  ::TSK_Write = &BenchWrite;
  ::TSK_Read = &BenchRead;
  bench.finds = c.finds;
  bench.holds = c.holds;
  bench.pullAfterWrite = c.pullAfterWrite;
  bench.stopAfterWrite = c.stopAfterWrite;
  const ParsedBatchFile file = ParseBatchFile(c.rows);
  std::vector<std::wstring> words = {L"station", L"rows.csv", L"--record", L"record.csv"};
  words.insert(words.end(), c.options.begin(), c.options.end());
  const ParsedArguments arguments = ParseArguments(words);
  EXPECT_TRUE(arguments.arguments) << testing::PrintToString(arguments.error);
  const Arguments given = arguments.arguments.value_or(Arguments{});
  ParsedRecord parsed = ParseRecord(RecordHeader(c.columns) + c.record, file.rows);
  EXPECT_TRUE(parsed.problems.empty()) << testing::PrintToString(parsed.problems);
  EXPECT_EQ(parsed.columns, c.columns);
  BenchClock clock;
  CheckedOutput output;
  MemorySink sink(c.failAppend, parsed.columns);
  bench.sink = &sink;
  const Station station{.rows = file.rows,
                        .record = parsed.record,
                        .columns = parsed.columns,
                        .codePage = kLatin1CodePage,
                        .options = given,
                        .waitMilliseconds = WaitMilliseconds(given)};
  StationOutput console(output, /*json=*/true, /*quiet=*/false);
  SayingsSeen view(console);
  const ExitCode code = RunStation(station, sink, clock, view);
  ForgetStopRequest();
  return {code, sink.text, output.recorded.results, output.recorded.log, view.said};
}

class PlugSequenceTest : public testing::TestWithParam<PlugCase> {
 protected:
  void TearDown() override {
    ForgetStopRequest();
    fake::Reset();
  }
};

TEST_P(PlugSequenceTest, RecordsEveryDongleAndWaitsItOut) {
  const PlugCase& c = GetParam();
  const PlugRun run = RunPlugs(c);
  EXPECT_EQ(run.code, c.code);
  EXPECT_EQ(run.appended, c.appended);
  EXPECT_EQ(bench.writes, c.writes);
  std::vector<std::wstring> events;
  for (const std::wstring& json : run.json) events.push_back(EventOf(json));
  EXPECT_EQ(events, c.events);
  auto from = run.log.begin();
  for (const std::wstring& line : c.shown) {
    from = std::find(from, run.log.end(), line);
    EXPECT_NE(from, run.log.end()) << testing::PrintToString(line) << " in order in "
                                   << testing::PrintToString(run.log);
  }
  if (!c.repeated.first.empty()) {
    EXPECT_EQ(
        std::count_if(run.log.begin(), run.log.end(),
                      [&c](const std::wstring& line) { return line.find(c.repeated.first) != std::wstring::npos; }),
        c.repeated.second)
        << testing::PrintToString(run.log);
  }
  EXPECT_EQ(bench.faults, std::vector<std::string>{});
  // The window shows the station's sentences too: the console's name is the console's to add.
  for (const std::wstring& said : run.said) EXPECT_FALSE(said.starts_with(L"tessik")) << ToUtf8(said);
  // Nothing opened while two were attached, every dongle closed, and the library's pace kept.
  EXPECT_FALSE(bench.openedWithMoreThanOne);
  EXPECT_TRUE(fake::OpensAndClosesBalance(fake::Library().calls));
  for (std::size_t i = 1; i < bench.findTimes.size(); ++i) {
    EXPECT_GE(bench.findTimes[i] - bench.findTimes[i - 1], kFindInterval) << "find " << i;
  }
  EXPECT_EQ(bench.findTimes.size() >= kEnoughFinds, c.endless) << "the script ran out";
}

INSTANTIATE_TEST_SUITE_P(Plugs, PlugSequenceTest, testing::ValuesIn(kPlugs),
                         [](const testing::TestParamInfo<PlugCase>& param) { return std::string(param.param.name); });

// Killed between the write and the outcome's append (here: the append fails, as it would
// never come), then run again: the dongle is read back, never written a second time, and
// no other dongle gets its row meanwhile.
TEST(StationKilledBetweenWriteAndAppend, ReadsThatDongleBackWhenRunAgain) {
  PlugCase first{.name = "killed", .rows = "uid,block,text\n5,0,SN-1\n5,0,SN-2\n", .finds = {{5001}}, .failAppend = 2};
  const PlugRun killed = RunPlugs(first);
  ASSERT_EQ(killed.code, ExitCode::ResultLost);
  ASSERT_EQ(killed.appended, Line(2, 5001, Outcome::Writing));
  const std::map<std::int32_t, std::string> holds = bench.holds;

  PlugCase again{.name = "again",
                 .rows = first.rows,
                 .record = killed.appended,
                 .holds = holds,
                 .finds = {{5002}, {}, {5001}, {}}};
  const PlugRun run = RunPlugs(again);
  EXPECT_EQ(run.code, ExitCode::Success);
  EXPECT_EQ(run.appended, Done(3, 5002) + Line(2, 5001, Outcome::Verified));
  EXPECT_EQ(bench.writes, std::vector<std::int32_t>{5002});
  EXPECT_TRUE(fake::OpensAndClosesBalance(fake::Library().calls));
  fake::Reset();
}

TEST(StationSummary, CountsOneInTheSingular) {
  const ParsedBatchFile file = ParseBatchFile(kRows);
  const struct {
    std::string record;
    std::wstring summary;
  } cases[] = {
      {"", L"0 done, 0 written not verified, 0 failed dongles, 3 rows left"},
      {Done(2, 5001) + Done(3, 5002) + Line(4, 5003, Outcome::Failed, -1),
       L"2 done, 0 written not verified, 1 failed dongle, 1 row left"},
      {Line(2, 5001, Outcome::Failed, -1) + Line(2, 5002, Outcome::Unverified, -7) + Done(2, 5003) +
           Line(3, 5004, Outcome::Failed, -1),
       L"1 done, 1 written not verified, 2 failed dongles, 2 rows left"},
  };
  for (const auto& c : cases) {
    const ParsedRecord parsed = ParseRecord(RecordHeader(NewRecordColumns()) + c.record, file.rows);
    ASSERT_TRUE(parsed.problems.empty()) << testing::PrintToString(parsed.problems);
    EXPECT_EQ(StationSummary(file.rows, parsed.record), c.summary);
  }
}

#if defined(TESSIK_SOURCE_DIR)
// docs/tessik.md's table of the station's events: each event's name and the fields it
// may carry besides those every event has.
std::map<std::wstring, std::set<std::wstring>> DocumentedEvents() {
  std::ifstream file(std::string(TESSIK_SOURCE_DIR) + "/docs/tessik.md", std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  const std::wstring doc = FromUtf8(text.str()).value_or(L"");
  const std::size_t section = doc.find(L"## The station's JSON events");
  std::map<std::wstring, std::set<std::wstring>> events;
  if (section == std::wstring::npos) return events;
  std::wistringstream lines(doc.substr(section));
  const std::wregex row(LR"(^\| `(\w+)` \| ([^|]*)\|)");
  const std::wregex name(LR"(`(\w+)`)");
  for (std::wstring line; std::getline(lines, line);) {
    std::wsmatch match;
    if (!std::regex_search(line, match, row)) continue;
    std::set<std::wstring>& fields = events[match[1]];
    const std::wstring names = match[2];
    for (std::wsregex_iterator it(names.begin(), names.end(), name), end; it != end; ++it) fields.insert((*it)[1]);
  }
  return events;
}

TEST(StationEvents, CarryTheFieldsTheDocumentsList) {
  const auto documented = DocumentedEvents();
  ASSERT_TRUE(documented.contains(L"summary")) << "no table of events in docs/tessik.md";
  const std::set<std::wstring> everyEvent = {L"event", L"line", L"uid", L"block", L"text", L"hid", L"time"};
  std::map<std::wstring, std::set<std::wstring>> seen;
  const std::wregex key(LR"re("(\w+)":)re");
  for (const PlugCase& c : kPlugs) {
    for (const std::wstring& json : RunPlugs(c).json) {
      std::set<std::wstring> keys;
      for (std::wsregex_iterator it(json.begin(), json.end(), key), end; it != end; ++it) keys.insert((*it)[1]);
      const std::wstring event = keys.contains(L"summary") ? L"summary" : Member(json, L"event");
      ASSERT_TRUE(documented.contains(event)) << ToUtf8(json);
      for (const std::wstring& k : keys) {
        const bool listed = documented.at(event).contains(k) || (event != L"summary" && everyEvent.contains(k));
        EXPECT_TRUE(listed) << c.name << ": " << ToUtf8(k) << " of " << ToUtf8(json);
        if (!everyEvent.contains(k)) seen[event].insert(k);
      }
      if (event != L"summary") {
        for (const std::wstring& k : everyEvent) EXPECT_TRUE(keys.contains(k)) << ToUtf8(k) << " in " << ToUtf8(json);
      }
    }
  }
  fake::Reset();
  // Every event and field listed is one that the station sends.
  for (const auto& [event, fields] : documented) {
    std::set<std::wstring> expected = fields;
    if (event == L"summary") expected.erase(L"summary");
    std::set<std::wstring> got = seen[event];
    got.erase(L"summary");
    EXPECT_EQ(got, expected) << ToUtf8(event);
  }
}
#endif

}  // namespace
