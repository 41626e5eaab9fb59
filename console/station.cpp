/*
 * Takes the rows still to do in order: polls TSK_Find until exactly one dongle is attached, writes
 * the row and reads it back, appends the outcome to the sink and waits until the count falls to 0.
 * The run moves on only from a verified row; after a failure the same row goes to the next dongle.
 * The record is shared state: Try looks dongles up in it and adds each line that the sink took,
 * and the summary is counted from it. Requested stops are noticed between these steps.
 */
#include "console/station.h"

#include <functional>

#include "console/interruption.h"
#include "console/json.h"
#include "console/row_steps.h"
#include "device/head.h"
#include "runtime/format.h"
#include "runtime/str_to_int.h"

namespace {

std::wstring Failed(const wchar_t* entry, std::int32_t result) {
  return std::wstring(entry) + L" failed with error " + std::to_wstring(result) + L" (" + Format(L"%x", result) + L")";
}

class StationRun {
 public:
  StationRun(const Station& station, RecordSink& sink, StationClock& clock, Output& output)
      : s_(station), sink_(sink), clock_(clock), output_(output) {}

  ExitCode Run() {
    // This list is fixed for the whole run and does not shrink as the record grows, so next can
    // index it throughout.
    const std::vector<std::size_t> todo = s_.record.RowsToDo(s_.rows);
    // The count last shown, so that each is shown once; kNotShown after a dongle was taken.
    constexpr std::int64_t kNotShown = -1LL << 40;
    // -1LL << 40 lies below every std::int32_t, so no result of TSK_Find equals it and the first
    // count is shown.
    std::int64_t said = kNotShown;
    std::int64_t emptySince = 0;  // while said is 0
    for (std::size_t next = 0; next < todo.size();) {
      if (StopRequested()) return Stopped();
      const std::size_t place = todo[next];
      const std::int32_t found = Find();
      // A stop can cut the pause inside Find short, and the count it still returns must not start
      // a write.
      if (StopRequested()) return Stopped();
      if (found != 1) {
        // The wait is timed from the first of consecutive zeros, so this must run before said is
        // updated. With 0 at 1000 ms, 2 at 1250 and 0 at 1500, it counts from 1500.
        if (found == 0 && said != 0) emptySince = clock_.Milliseconds();
        if (found != said) Waiting(place, found);
        said = found;
        // A wait of 0 ends the run at the first count of 0, as the difference already reaches it.
        if (found == 0 && s_.waitMilliseconds && clock_.Milliseconds() - emptySince >= *s_.waitMilliseconds) {
          Say(L"tessik: no dongle came for " + std::to_wstring(*s_.waitMilliseconds / 1000) + L" seconds", true);
          return Ended(ExitCode::LibraryError);
        }
        continue;
      }
      said = kNotShown;
      const Attempt attempt = Try(place);
      if (attempt.end) return *attempt.end;
      // Needed after a failure as well, or the dongle still attached would at once be given the
      // same row again.
      if (!WaitUntilRemoved(place, attempt.hardwareId)) return Stopped();
      if (attempt.verified) ++next;
    }
    return Ended(ExitCode::Success);
  }

 private:
  struct Attempt {
    bool verified = false;
    std::optional<std::int32_t> hardwareId;
    std::optional<ExitCode> end;  // the station ends with it
  };

  // The row as a person counts it, "row 12 of 500".
  std::wstring Row(std::size_t place) const { return L"row " + std::to_wstring(place + 1); }
  std::wstring RowOf(std::size_t place) const { return Row(place) + L" of " + std::to_wstring(s_.rows.size()); }

  // The place of the row at a line of the batch file.
  std::size_t PlaceOf(std::size_t line) const {
    for (std::size_t i = 0; i < s_.rows.size(); ++i) {
      if (s_.rows[i].line == line) return i;
    }
    return 0;
  }

  // Calls TSK_Find, never sooner than kFindInterval after the last call.
  std::int32_t Find() {
    if (lastFind_) {
      const std::int64_t due = *lastFind_ + kFindInterval;
      // Pause may return early, so the clock is asked again each time round. With the last call at
      // 1000 and now at 1100, due is 1250 and the pause 150.
      for (std::int64_t now = clock_.Milliseconds(); now < due && !StopRequested(); now = clock_.Milliseconds()) {
        clock_.Pause(due - now);
      }
    }
    // Taken before the call, so the interval runs from the start of one call to the start of the
    // next.
    lastFind_ = clock_.Milliseconds();
    return TSK_Find();
  }

  // What the person sees: a lasting line, or a status line that the next one replaces.
  void Say(const std::wstring& text, bool lasting) {
    if (s_.quiet) return;
    if (lasting) output_.Log(text);
    else output_.Progress(text);
  }
  // Shown with --quiet too.
  void Error(const std::wstring& text) { output_.Log(text); }

  void Event(const wchar_t* event, std::size_t place, std::optional<std::int32_t> hardwareId,
             const std::function<void(JsonObject&)>& more = {}) {
    if (!s_.json) return;
    JsonObject json;
    json.Add(L"event", event).Add(L"line", static_cast<std::int64_t>(s_.rows[place].line));
    if (hardwareId) json.Add(L"hid", static_cast<std::int64_t>(*hardwareId));
    if (more) more(json);
    output_.Result(json.Text());
  }

  void Waiting(std::size_t place, std::int32_t found) {
    // Counted from the record, so rows done in earlier runs are included.
    const std::wstring done = std::to_wstring(s_.rows.size() - s_.record.RowsToDo(s_.rows).size());
    if (found < 0) Error(RowOf(place) + L": " + Failed(L"TSK_Find", found) + L"; trying again");
    else if (found == 0) Say(RowOf(place) + L": plug in a dongle (" + done + L" done)", false);
    else Say(RowOf(place) + L": " + std::to_wstring(found) + L" dongles attached; remove all but one", false);
    Event(L"waiting", place, std::nullopt, [found](JsonObject& json) { json.Add(L"attached", std::int64_t{found}); });
  }

  // The row's steps on the one dongle attached, and its line in the record.
  Attempt Try(std::size_t place) {
    const BatchRow& row = s_.rows[place];
    const RecordLine* holder = nullptr;
    // The callback runs with the dongle open and nothing written yet. Refusing when the record has
    // a holder keeps a dongle that was plugged in again from losing the row it already holds.
    const BlockRun write = WriteRow(row, s_.codePage, [this, &holder](std::int32_t hardwareId) {
      holder = s_.record.DoneBy(hardwareId);
      return holder == nullptr;
    });
    Attempt attempt;
    attempt.hardwareId = write.outcome.answers.hardwareId;
    // Nothing was written, so nothing is recorded, and verified stays false to keep the row for
    // another dongle.
    if (holder) {
      const std::wstring message = L"this dongle already holds " + Row(PlaceOf(holder->line)) + L" (recorded " +
                                   ReadableTime(holder->time) + L"); remove it";
      Say(message, true);
      Event(L"waiting", place, attempt.hardwareId, [&message](JsonObject& json) { json.Add(L"message", message); });
      return attempt;
    }
    // The run that counts: the write's own when it failed or a stop came, otherwise the
    // read-back's.
    BlockRun decided = write;
    bool interrupted = false;
    if (write.failure == Failure::None) {
      Event(L"written", place, attempt.hardwareId);
      // A stop between the write and its read-back: recorded as written, not verified.
      interrupted = StopRequested();
      if (!interrupted) decided = ReadBackRow(row, s_.codePage, write);
    }
    // After a stop, decided is still the successful write with Failure::None, so interrupted has
    // to be tested too.
    attempt.verified = !interrupted && decided.failure == Failure::None;
    RecordLine line{.line = row.line,
                    .uid = StrToInt(row.uid),
                    .hardwareId = attempt.hardwareId,
                    .block = StrToInt(row.block),
                    .text = row.text,
                    .result = decided.outcome.result.value_or(0),
                    .verified = attempt.verified,
                    .time = clock_.UtcNow()};
    // The sink comes before the record in memory and before the verdict is shown. When it fails,
    // the row does not count as done and the run ends, rather than go on with outcomes that a
    // restart would not know.
    if (const std::wstring whyNot = sink_.Append(RecordText(line)); !whyNot.empty()) {
      Error(L"tessik: can not write the record: " + whyNot + L"; " + Row(place) + L" is not recorded");
      attempt.end = Ended(ExitCode::ResultLost);
      return attempt;
    }
    s_.record.Add(std::move(line));
    if (interrupted) {
      Say(Row(place) + L": written, not verified", true);
      attempt.end = Stopped();
    } else if (attempt.verified) {
      Event(L"verified", place, attempt.hardwareId);
      Say(Row(place) + L": written and verified; remove the dongle", true);
    } else {
      Event(L"failed", place, attempt.hardwareId, [&decided](JsonObject& json) {
        json.Add(L"result", static_cast<std::int64_t>(decided.outcome.result.value_or(0)))
            .Add(L"message", decided.message);
      });
      Error(Row(place) + L": " + decided.message + L"; remove the dongle, the row goes to the next one");
    }
    return attempt;
  }

  // False when a stop came first.
  bool WaitUntilRemoved(std::size_t place, std::optional<std::int32_t> hardwareId) {
    while (!StopRequested()) {
      // Errors and counts above 0 both keep it waiting; the pause in Find sets the pace of the
      // loop.
      if (Find() == 0) {
        Event(L"removed", place, hardwareId);
        return true;
      }
    }
    return false;
  }

  ExitCode Stopped() {
    Error(L"tessik: interrupted");
    return Ended(ExitCode::Interrupted);
  }

  // Each way out of Run passes through here, so the summary closes the log unless quiet is set.
  ExitCode Ended(ExitCode code) {
    Say(StationSummary(s_.rows, s_.record), true);
    return code;
  }

  const Station& s_;
  RecordSink& sink_;
  StationClock& clock_;
  Output& output_;
  // Empty until the first call of TSK_Find, which therefore does not wait.
  std::optional<std::int64_t> lastFind_;
};

}  // namespace

ExitCode RunStation(const Station& station, RecordSink& sink, StationClock& clock, Output& output) {
  return StationRun(station, sink, clock, output).Run();
}

std::wstring StationSummary(const std::vector<BatchRow>& rows, const StationRecord& record) {
  const std::size_t left = record.RowsToDo(rows).size();
  return std::to_wstring(rows.size() - left) + L" done, " + std::to_wstring(record.FailedDongles()) +
         L" failed dongles, " + std::to_wstring(left) + L" rows left";
}
