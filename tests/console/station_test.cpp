// The station's decisions, one table of scripted plug sequences against the fake library:
// what each TSK_Find sees attached, and what must come of it in the record, the events and
// the exit code, with TSK_Find never called sooner than kFindInterval after the last call.
#include "console/station.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/interruption.h"
#include "runtime/ansi_text.h"
#include "tests/console/recording_output.h"
#include "tests/unit/fake_library.h"

namespace {

using Attached = std::vector<std::int32_t>;  // the hardware IDs of the dongles attached

// The bench the fakes stand for: what each TSK_Find sees, in turn; the last stays.
struct Bench {
  // One entry for each TSK_Find; an empty entry is a bench with nothing plugged in.
  std::vector<Attached> finds;
  // Index of the entry the next TSK_Find takes. At the end of finds it stops moving, and attached
  // stays as it was.
  std::size_t next = 0;
  // What an open meets right now. It changes at a find, and also when a write pulls the dongle
  // out.
  Attached attached;
  std::int32_t pullAfterWrite = 0;  // this dongle is pulled out once it is written
  bool stopAfterWrite = false;
  // Simulated milliseconds, which pass only in BenchClock::Pause.
  std::int64_t now = 0;
  // Serves twice: its length is the number of finds, and its neighbours show the interval kept
  // between them.
  std::vector<std::int64_t> findTimes;
  // Set once and not cleared during a case, so the test can ask at the end.
  bool openedWithMoreThanOne = false;
};
// Global because the library's entry points are plain functions with no place for a context. SetUp
// clears it for each case.
Bench bench;

// The bound on finds in one case. Without it, a station that waits with no limit would never
// return.
constexpr std::size_t kEnoughFinds = 400;

std::int32_t TSK_API BenchFind() {
  bench.findTimes.push_back(bench.now);
  // The entry replaces what was attached, so a dongle pulled out by a write returns if the next
  // entry lists it.
  if (bench.next < bench.finds.size()) bench.attached = bench.finds[bench.next++];
  // A script that would go on for ever ends as Ctrl+C does.
  if (bench.findTimes.size() >= kEnoughFinds) RequestStop();
  // Set before the call is passed on, so that the fake answers with the bench's count and still
  // logs the call.
  fake::Library().script.find = static_cast<std::int32_t>(bench.attached.size());
  return fake::TSK_Find();
}

// Opens the one attached dongle, of whatever UID asked for.
std::int32_t TSK_API BenchOpen(std::int32_t mode, std::int32_t uid, std::int32_t* hardwareId) {
  // Recorded here and not asserted, as the test checks it after the run.
  if (bench.attached.size() > 1) bench.openedWithMoreThanOne = true;
  // Opening fails with -1 when nothing is attached, which is how a dongle pulled out after its
  // write shows up at the read-back.
  fake::Library().script.open = bench.attached.empty() ? -1 : 7;
  if (!bench.attached.empty()) fake::Library().script.hardwareId = bench.attached.front();
  // With nothing attached the caller's pointer is held back, so its hardware ID is left untouched.
  return fake::TSK_Open(mode, uid, bench.attached.empty() ? nullptr : hardwareId);
}

std::int32_t TSK_API BenchWrite(std::int32_t handle, std::int32_t block, const char* text) {
  // The write is finished before the dongle is pulled or the stop requested, so both take effect
  // between the write and the read-back.
  const std::int32_t result = fake::TSK_Write(handle, block, text);
  std::string written = text;
  // Makes the read-back return what was just written, whichever row it was.
  fake::Library().script.readFill = written;
  // The default of 0 pulls nothing, since no dongle in the scripts has that ID. The bench stays
  // empty until the next find takes its entry.
  if (!bench.attached.empty() && bench.attached.front() == bench.pullAfterWrite) bench.attached.clear();
  if (bench.stopAfterWrite) RequestStop();
  return result;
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

// Keeps the record in memory and notes how many events were out at each append. It holds a
// reference to the output, which must outlive it.
class MemorySink final : public RecordSink {
 public:
  MemorySink(bool fails, const RecordingOutput& output) : fails_(fails), output_(output) {}
  // Returns the reason for a failure, or an empty string on success. A failing sink keeps nothing,
  // so text stays empty.
  std::wstring Append(std::string_view bytes) override {
    if (fails_) return L"The disk is full.";
    text += bytes;
    // The number of events so far is also the index of the next one, which the test uses to see
    // what followed the append.
    eventsBefore.push_back(output_.results.size());
    return {};
  }
  std::string text;
  std::vector<std::size_t> eventsBefore;  // at each line appended

 private:
  bool fails_;
  const RecordingOutput& output_;
};

const std::string kRows = "uid,block,text\n5,0,SN-1\n5,0,SN-2\n5,1,SN-3\n";  // lines 2, 3 and 4
const std::string kHeader = "line,uid,hid,block,text,result,verified,time\n";
// The end of each line the station appends. Like kRows and kHeader it must be defined before
// kPlugs, which is built from it.
const std::string kAt = ",2026-12-19T10:42:05Z\n";

// One scripted run and all that must come of it. The entries use designated initializers, so they
// have to name members in the order declared here; what they leave out keeps its default.
struct PlugCase {
  const char* name;
  std::string rows = kRows;
  std::string record = {};  // the record before
  std::vector<Attached> finds = {};
  std::int32_t pullAfterWrite = 0;
  // The dongle then counts as failed and its row as left: the line is recorded with result 0 and
  // verified no.
  bool stopAfterWrite = false;
  // Without a value the station waits with no limit. The case with 1000 ends after one second
  // without a dongle.
  std::optional<std::int64_t> wait = std::nullopt;
  // The events then end at "written": without a record line, neither verified nor failed is
  // reported.
  bool recordFails = false;
  bool endless = false;  // stopped as by Ctrl+C once the script has run out
  ExitCode code = ExitCode::Success;
  std::string appended = {};              // to the record
  std::vector<std::wstring> events = {};  // "verified 2 5001", ...
  // Other log lines may stand between these.
  std::vector<std::wstring> shown = {};   // lines of the log that must be there, in order
};

// In the first case the empty find gives "waiting 2", 5001 is written and verified, the second
// find of 5001 gives no event, and the next empty one gives "removed". 5002 is there at the very
// next find, so no "waiting 3" appears; after it two empty finds follow, the first giving
// "removed" and the second "waiting 4".
const PlugCase kPlugs[] = {
    {.name = "OneDongleAfterAnotherOfOneUid",
     .finds = {{}, {5001}, {5001}, {}, {5002}, {}, {}, {5003}, {}},
     .appended = "2,5,5001,0,SN-1,0,yes" + kAt + "3,5,5002,0,SN-2,0,yes" + kAt + "4,5,5003,1,SN-3,0,yes" + kAt,
     .events = {L"waiting 2 attached 0", L"written 2 5001", L"verified 2 5001", L"removed 2 5001", L"written 3 5002",
                L"verified 3 5002", L"removed 3 5002", L"waiting 4 attached 0", L"written 4 5003", L"verified 4 5003",
                L"removed 4 5003"},
     .shown = {L"row 1 of 3: plug in a dongle (0 done)", L"row 1: written and verified; remove the dongle",
               L"row 3 of 3: plug in a dongle (2 done)", L"3 done, 0 failed dongles, 0 rows left"}},
    {.name = "TwoAtOnceAreWaitedOut",
     .rows = "uid,block,text\n5,0,SN-1\n",
     .finds = {{5001, 5002}, {5001, 5002}, {5002}, {}},
     .appended = "2,5,5002,0,SN-1,0,yes" + kAt,
     .events = {L"waiting 2 attached 2", L"written 2 5002", L"verified 2 5002", L"removed 2 5002"},
     .shown = {L"row 1 of 1: 2 dongles attached; remove all but one"}},
    {.name = "ADongleDoneBeforeIsNotWrittenAgain",
     .record = kHeader + "2,5,5001,0,SN-1,0,yes,2026-12-18T09:00:00Z\n",
     .finds = {{5001}, {}, {5002}, {}, {5003}, {}},
     .appended = "3,5,5002,0,SN-2,0,yes" + kAt + "4,5,5003,1,SN-3,0,yes" + kAt,
     .events = {L"waiting 3 5001", L"removed 3 5001", L"written 3 5002", L"verified 3 5002", L"removed 3 5002",
                L"written 4 5003", L"verified 4 5003", L"removed 4 5003"},
     .shown = {L"this dongle already holds row 1 (recorded 2026-12-18 09:00:00 UTC); remove it"}},
    {.name = "PulledOutBeforeTheReadBackIsRecordedAndItsRowGoesToTheNext",
     .rows = "uid,block,text\n5,0,SN-1\n",
     .finds = {{5001}, {}, {5002}, {}},
     .pullAfterWrite = 5001,
     .appended = "2,5,5001,0,SN-1,-1,no" + kAt + "2,5,5002,0,SN-1,0,yes" + kAt,
     .events = {L"written 2 5001", L"failed 2 5001 result -1", L"removed 2 5001", L"written 2 5002", L"verified 2 5002",
                L"removed 2 5002"},
     .shown = {L"row 1: reading back: TSK_Open failed with error -1 (FFFFFFFF); remove the dongle, the row goes to "
               L"the next one",
               L"1 done, 1 failed dongles, 0 rows left"}},
    {.name = "WaitEndsTheStationWithRowsLeft",
     .finds = {{5001}, {}},
     .wait = 1000,
     .code = ExitCode::LibraryError,
     .appended = "2,5,5001,0,SN-1,0,yes" + kAt,
     .events = {L"written 2 5001", L"verified 2 5001", L"removed 2 5001", L"waiting 3 attached 0"},
     .shown = {L"tessik: no dongle came for 1 seconds", L"1 done, 0 failed dongles, 2 rows left"}},
    {.name = "AStopBetweenWriteAndReadBackRecordsItAsWritten",
     .finds = {{5001}},
     .stopAfterWrite = true,
     .code = ExitCode::Interrupted,
     .appended = "2,5,5001,0,SN-1,0,no" + kAt,
     .events = {L"written 2 5001"},
     .shown = {L"row 1: written, not verified", L"tessik: interrupted", L"0 done, 1 failed dongles, 3 rows left"}},
    {.name = "AStopWhileWaitingEndsWithTheSummary",
     .finds = {{}},
     .endless = true,
     .code = ExitCode::Interrupted,
     .events = {L"waiting 2 attached 0"},
     .shown = {L"tessik: interrupted", L"0 done, 0 failed dongles, 3 rows left"}},
    {.name = "ARecordThatCannotBeWrittenStopsTheStation",
     .finds = {{5001}},
     .recordFails = true,
     .code = ExitCode::ResultLost,
     .events = {L"written 2 5001"},
     .shown = {L"tessik: can not write the record: The disk is full.; row 1 is not recorded"}},
};

// "verified 2 5001" from {"event":"verified","line":2,"hid":5001}.
std::wstring EventOf(const std::wstring& json) {
  // Finds a key by its quoted form and gives its value as text, or an empty string if the key is
  // absent.
  const auto field = [&json](const std::wstring& key) {
    const std::size_t at = json.find(L"\"" + key + L"\":");
    if (at == std::wstring::npos) return std::wstring();
    // Skips the key, its two quotes and the colon: for "event" found at index 1, 1 + 5 + 3 = 9 is
    // the value's opening quote, and the text starts at 10.
    std::size_t start = at + key.size() + 3;
    if (json[start] == L'"') ++start;
    // Ends at the first comma, quote or brace, which is enough for numbers and the one-word
    // events.
    return json.substr(start, json.find_first_of(L",\"}", start) - start);
  };
  std::wstring event = field(L"event") + L" " + field(L"line");
  if (!field(L"hid").empty()) event += L" " + field(L"hid");
  // A count of 0 is the text "0" and not empty, so "attached 0" is kept.
  if (!field(L"attached").empty()) event += L" attached " + field(L"attached");
  if (!field(L"result").empty()) event += L" result " + field(L"result");
  return event;
}

void PrintTo(const PlugCase& plugs, std::ostream* os) { *os << plugs.name; }

class PlugSequenceTest : public testing::TestWithParam<PlugCase> {
 protected:
  // The stop request and the bench are global, so what a case before left in them must go first; a
  // stop still pending would end the station early.
  void SetUp() override {
    fake::Reset();
    ForgetStopRequest();
    bench = {};
    ASSERT_TRUE(fake::Install());
    ::TSK_Find = &BenchFind;
    ::TSK_Open = &BenchOpen;
    ::TSK_Write = &BenchWrite;
  }
  // Several cases end with a stop requested, which must not reach other tests in the same program.
  void TearDown() override {
    ForgetStopRequest();
    fake::Reset();
  }
};

TEST_P(PlugSequenceTest, RecordsEveryDongleAndWaitsItOut) {
  const PlugCase& c = GetParam();
  bench.finds = c.finds;
  bench.pullAfterWrite = c.pullAfterWrite;
  bench.stopAfterWrite = c.stopAfterWrite;
  const ParsedBatchFile file = ParseBatchFile(c.rows);
  ParsedRecord parsed = ParseRecord(c.record, file.rows);
  // A record with problems would make the rest of the case meaningless, so it ends here.
  ASSERT_TRUE(parsed.problems.empty());
  BenchClock clock;
  RecordingOutput output;
  // Declared after output, so it is destroyed first and its reference stays valid.
  MemorySink sink(c.recordFails, output);
  const Station station{.rows = file.rows,
                        .record = parsed.record,
                        .codePage = kLatin1CodePage,
                        .json = true,
                        .waitMilliseconds = c.wait};

  EXPECT_EQ(RunStation(station, sink, clock, output), c.code);
  EXPECT_EQ(sink.text, c.appended);
  std::vector<std::wstring> events;
  // RunStation writes JSON; the short form keeps the table readable and leaves the other fields
  // unchecked.
  for (const std::wstring& json : output.results) events.push_back(EventOf(json));
  EXPECT_EQ(events, c.events);
  // A line is on the disk before the row's outcome is shown.
  for (const std::size_t at : sink.eventsBefore) {
    // An append may be the last thing that happens: a stop after the write leaves one event and an
    // append at 1, with no event to check.
    if (at < events.size()) {
      // In the first case the first line is appended after "waiting" and "written", so at is 2 and
      // event 2 is "verified 2 5001".
      EXPECT_TRUE(events[at].starts_with(L"verified") || events[at].starts_with(L"failed")) << at;
    }
  }
  // The search for each line starts where the one before was found, which checks the order. After
  // a missing line, from is at the end and the lines that follow fail as well.
  auto from = output.log.begin();
  for (const std::wstring& line : c.shown) {
    from = std::find(from, output.log.end(), line);
    EXPECT_NE(from, output.log.end()) << testing::PrintToString(line) << " in order in "
                                      << testing::PrintToString(output.log);
  }
  // Nothing opened while two were attached, every dongle closed, and the library's pace kept.
  EXPECT_FALSE(bench.openedWithMoreThanOne);
  EXPECT_TRUE(fake::OpensAndClosesBalance(fake::Library().calls));
  // Starts at 1 because each find is compared with the one before it; a single find has no
  // interval to check.
  for (std::size_t i = 1; i < bench.findTimes.size(); ++i) {
    EXPECT_GE(bench.findTimes[i] - bench.findTimes[i - 1], kFindInterval) << "find " << i;
  }
  // Checks both ways: an endless case must reach the bound, and another that reaches it was ended
  // by the bench and not by its own script.
  EXPECT_EQ(bench.findTimes.size() >= kEnoughFinds, c.endless) << "the script ran out";
}

INSTANTIATE_TEST_SUITE_P(Plugs, PlugSequenceTest, testing::ValuesIn(kPlugs),
                         [](const testing::TestParamInfo<PlugCase>& param) { return std::string(param.param.name); });

}  // namespace
