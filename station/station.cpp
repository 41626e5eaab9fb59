#include "station/station.h"

#include <functional>

#include "batch/interruption.h"
#include "batch/row_steps.h"
#include "device/head.h"
#include "runtime/str_to_int.h"

namespace {

std::wstring Hardware(std::int32_t hardwareId) { return L"hardware ID " + std::to_wstring(hardwareId); }

class StationRun {
 public:
  StationRun(const Station& station, RecordSink& sink, StationClock& clock, StationView& view)
      : s_(station), sink_(sink), clock_(clock), view_(view) {}

  ExitCode Run() {
    for (const RecordLine* attempt : s_.record.Attempts()) {
      const std::size_t place = PlaceOf(attempt->line);
      Error(Named(place) + L" was being written to " + Hardware(*attempt->hardwareId) +
            L" when the station stopped: plug that dongle in again to read it back; the line goes to no other "
            L"dongle meanwhile");
      Event(StationEventKind::Attempt, place, attempt->hardwareId);
    }
    idleSince_ = clock_.Milliseconds();
    for (;;) {
      if (StopRequested()) return Stopped();
      const std::vector<std::size_t> todo = s_.record.RowsToDo(s_.rows);
      const std::vector<const RecordLine*> attempts = s_.record.Attempts();
      if (todo.empty() && attempts.empty()) return Ended(ExitCode::Success);
      // With every row left waiting for the dongle of its attempt, the station waits for them.
      const std::size_t place = todo.empty() ? PlaceOf(attempts.front()->line) : todo.front();
      const std::int32_t found = Find();
      if (StopRequested()) return Stopped();
      if (found == 1) {
        said_ = kNotShown;
        const Plug plug = Take(place, !todo.empty());
        if (plug.end) return *plug.end;
        if (const auto end = WaitUntilRemoved(plug.place, plug.hardwareId)) return *end;
        continue;
      }
      Waiting(place, todo.empty(), found);
      if (WaitIsOver()) return WaitOver();
    }
  }

 private:
  // How a dongle plugged in went.
  struct Plug {
    std::size_t place;  // the row it was about
    std::optional<std::int32_t> hardwareId;
    std::optional<ExitCode> end;  // the station ends with it
  };
  static constexpr std::int64_t kNotShown = -1LL << 40;

  const BatchRow& RowAt(std::size_t place) const { return s_.rows[place]; }
  // The row as the record and the JSON name it: "line 4 (SN-3)"; one without a text (its
  // bytes given in hex) by its line alone.
  std::wstring Named(std::size_t place) const {
    const BatchRow& row = RowAt(place);
    return L"line " + std::to_wstring(row.line) + (row.text.empty() ? L"" : L" (" + row.text + L")");
  }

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
      for (std::int64_t now = clock_.Milliseconds(); now < due && !StopRequested(); now = clock_.Milliseconds()) {
        clock_.Pause(due - now);
      }
    }
    lastFind_ = clock_.Milliseconds();
    return TSK_Find();
  }

  // What the person sees: a lasting line, or a status line that the next one replaces.
  void Say(const std::wstring& text, bool lasting) { view_.Say(text, lasting ? Saying::Lasting : Saying::Status); }
  // Shown with --quiet too.
  void Error(const std::wstring& text) { view_.Say(text, Saying::Error); }
  void StationError(const std::wstring& text) { view_.Say(text, Saying::StationError); }

  StationCounts Counts() const {
    const RecordCounts counts = s_.record.Counts();
    return {.rows = s_.rows.size(), .done = counts.done, .unverified = counts.unverified, .failed = counts.failed};
  }

  void Event(StationEventKind kind, std::size_t place, std::optional<std::int32_t> hardwareId,
             const std::function<void(StationEvent&)>& more = {}) {
    const BatchRow& row = RowAt(place);
    StationEvent event;
    event.kind = kind;
    event.line = row.line;
    event.place = place;
    event.uid = StrToInt(row.uid);
    event.block = StrToInt(row.block);
    event.text = row.text;
    event.hardwareId = hardwareId;
    event.time = clock_.UtcNow();
    event.counts = Counts();
    if (more) more(event);
    view_.Event(event);
  }

  // A failing library is shown when its error changes, and then at most once a kErrorInterval.
  void LibraryFailing(std::size_t place, std::int32_t found, const wchar_t* during) {
    const std::int64_t now = clock_.Milliseconds();
    if (found == lastError_ && now - errorShownAt_ < kErrorInterval) return;
    lastError_ = found;
    errorShownAt_ = now;
    const std::wstring message = FailedCall(L"TSK_Find", found);
    Error(Named(place) + L": " + message + during + L"; trying again");
    Event(StationEventKind::Waiting, place, std::nullopt, [&](StationEvent& e) {
      e.result = found;
      e.message = message;
    });
  }

  void Waiting(std::size_t place, bool forAttempts, std::int32_t found) {
    if (found < 0) {
      said_ = found;
      return LibraryFailing(place, found, L"");
    }
    lastError_ = 0;
    if (found == said_) return;
    said_ = found;
    const RecordCounts counts = s_.record.Counts();
    if (found > 1) {
      Say(Named(place) + L": " + std::to_wstring(found) + L" dongles attached; remove all but one", false);
    } else if (forAttempts) {
      Say(L"the lines left wait for the dongles of their attempts: " + AttemptDongles() + L"; plug one in", false);
    } else {
      Say(Named(place) + L": plug in a dongle (" + std::to_wstring(counts.done) + L" of " +
              std::to_wstring(s_.rows.size()) + L" done)",
          false);
    }
    Event(StationEventKind::Waiting, place, std::nullopt, [found](StationEvent& e) { e.attached = found; });
  }

  std::wstring AttemptDongles() const {
    std::wstring list;
    for (const RecordLine* attempt : s_.record.Attempts()) {
      list += (list.empty() ? L"" : L", ") + Hardware(*attempt->hardwareId) + L" (line " +
              std::to_wstring(attempt->line) + L")";
    }
    return list;
  }

  bool WaitIsOver() const { return s_.waitMilliseconds && clock_.Milliseconds() - idleSince_ >= *s_.waitMilliseconds; }
  ExitCode WaitOver() {
    StationError(L"no dongle to work on for " +
                 Counted(static_cast<std::size_t>(*s_.waitMilliseconds / 1000), L"second"));
    return Ended(ExitCode::LibraryError);
  }

  RecordLine LineOf(std::size_t place, std::int32_t hardwareId, Outcome outcome, std::optional<std::int32_t> result) {
    const BatchRow& row = RowAt(place);
    return {.line = row.line,
            .uid = StrToInt(row.uid),
            .hardwareId = hardwareId,
            .block = StrToInt(row.block),
            .text = row.text,
            .hex = row.hex,
            .result = result,
            .outcome = outcome,
            .time = clock_.UtcNow()};
  }

  // Appends line to the record and the file: "" or why not.
  std::wstring Append(RecordLine line) {
    if (std::wstring whyNot = sink_.Append(RecordText(line, s_.columns, s_.options)); !whyNot.empty()) return whyNot;
    s_.record.Add(std::move(line));
    return {};
  }

  // An outcome that could not be recorded ends the station; the attempt before it is on
  // the disk, so that a station run again reads that dongle back.
  std::optional<ExitCode> Conclude(RecordLine line) {
    const std::size_t place = PlaceOf(line.line);
    const std::int32_t hardwareId = *line.hardwareId;
    if (const std::wstring whyNot = Append(std::move(line)); !whyNot.empty()) {
      StationError(L"can not write the record: " + whyNot + L"; the outcome of " + Named(place) + L" on " +
                   Hardware(hardwareId) +
                   L" is not recorded, its attempt is: plug that dongle in again when the station "
                   L"runs again");
      return Ended(ExitCode::ResultLost);
    }
    return std::nullopt;
  }

  void Refuse(std::size_t place, std::optional<std::int32_t> hardwareId, const wchar_t* why,
              const std::wstring& message) {
    Say(message + L"; remove it", true);
    Event(StationEventKind::Refused, place, hardwareId, [&](StationEvent& e) {
      e.why = why;
      e.message = message;
    });
  }

  // The one dongle attached: refused, read back as the dongle of an attempt, or given the
  // row at place (when writable).
  Plug Take(std::size_t place, bool writable) {
    const BatchRow& row = RowAt(place);
    const RecordLine* holder = nullptr;
    const RecordLine* attempt = nullptr;
    bool held = false;
    std::wstring unrecorded;
    const BlockRun write = WriteRow(row, s_.codePage, [&](std::int32_t hardwareId) {
      holder = s_.record.DoneBy(hardwareId);
      attempt = holder ? nullptr : s_.record.AttemptOn(hardwareId);
      held = !holder && !attempt && !writable;
      if (holder || attempt || held) return false;
      unrecorded = Append(LineOf(place, hardwareId, Outcome::Writing, std::nullopt));
      return unrecorded.empty();
    });
    Plug plug{.place = place, .hardwareId = write.outcome.answers.hardwareId, .end = std::nullopt};
    if (!plug.hardwareId) {
      Refuse(place, std::nullopt, L"uid",
             L"no dongle with UID " + std::to_wstring(StrToInt(row.uid)) + L" is attached: is it of another kind? (" +
                 write.message + L")");
      return plug;
    }
    const std::int32_t hardwareId = *plug.hardwareId;
    if (holder) {
      Refuse(place, hardwareId, L"done",
             Hardware(hardwareId) + L" already holds " + Named(PlaceOf(holder->line)) + L", recorded " +
                 ReadableTime(holder->time));
      return plug;
    }
    if (held) {
      Refuse(place, hardwareId, L"held",
             Hardware(hardwareId) + L" is none of the dongles the lines left wait for: " + AttemptDongles());
      return plug;
    }
    if (attempt) return ReadAttemptBack(PlaceOf(attempt->line), hardwareId);
    if (!unrecorded.empty()) {
      StationError(L"can not write the record: " + unrecorded + L"; nothing was written to " + Hardware(hardwareId));
      plug.end = Ended(ExitCode::ResultLost);
      return plug;
    }
    plug.end = Written(place, hardwareId, write);
    idleSince_ = clock_.Milliseconds();
    return plug;
  }

  // After the write: its outcome in the record, then on the screen.
  std::optional<ExitCode> Written(std::size_t place, std::int32_t hardwareId, const BlockRun& write) {
    const std::optional<std::int32_t> result = write.outcome.result;
    if (write.failure != Failure::None) {
      if (const auto end = Conclude(LineOf(place, hardwareId, Outcome::Failed, result.value_or(0)))) return end;
      Error(Named(place) + L" not written to " + Hardware(hardwareId) + L": " + write.message +
            L"; remove the dongle, the line goes to the next one");
      Event(StationEventKind::Failed, place, hardwareId, [&](StationEvent& e) {
        e.result = result.value_or(0);
        e.message = write.message;
      });
      return std::nullopt;
    }
    Event(StationEventKind::Written, place, hardwareId);
    // A stop between the write and its read-back: recorded as written, not verified.
    if (StopRequested()) {
      if (const auto end = Conclude(LineOf(place, hardwareId, Outcome::Unverified, result.value_or(0)))) return end;
      const std::wstring message = L"stopped before the read-back";
      Error(Named(place) + L" written to " + Hardware(hardwareId) + L", not verified: " + message +
            L"; set the dongle aside");
      Event(StationEventKind::Unverified, place, hardwareId, [&](StationEvent& e) {
        e.result = result.value_or(0);
        e.message = message;
        e.interrupted = true;
      });
      return Stopped();
    }
    const BlockRun read = ReadBackRow(RowAt(place), s_.codePage, write);
    const std::int32_t readResult = read.outcome.result.value_or(0);
    if (read.failure == Failure::None) {
      if (const auto end = Conclude(LineOf(place, hardwareId, Outcome::Verified, readResult))) return end;
      Event(StationEventKind::Verified, place, hardwareId);
      Say(Named(place) + L" written and verified on " + Hardware(hardwareId) + L"; remove the dongle", true);
      return std::nullopt;
    }
    if (const auto end = Conclude(LineOf(place, hardwareId, Outcome::Unverified, readResult))) return end;
    Event(StationEventKind::Unverified, place, hardwareId, [&](StationEvent& e) {
      e.result = readResult;
      e.message = read.message;
    });
    Error(Named(place) + L" written to " + Hardware(hardwareId) + L" but not verified (" + read.message +
          L"): the dongle holds the text unverified; set it aside, do not put it back on the line; the line goes "
          L"to the next dongle");
    return std::nullopt;
  }

  // The dongle of an attempt without an outcome: verified, or the row is free again.
  Plug ReadAttemptBack(std::size_t place, std::int32_t hardwareId) {
    Plug plug{.place = place, .hardwareId = hardwareId, .end = std::nullopt};
    const BlockRun read = ReadBackRow(RowAt(place), s_.codePage, hardwareId);
    const std::int32_t result = read.outcome.result.value_or(0);
    const bool other = read.outcome.answers.hardwareId != hardwareId;
    if (read.failure != Failure::None && (read.failure != Failure::Mismatch || other)) {
      Refuse(place, hardwareId, L"unread",
             Hardware(hardwareId) + L" could not be read back for " + Named(place) + L" (" + read.message +
                 L"); plug it in again");
      return plug;
    }
    idleSince_ = clock_.Milliseconds();
    const bool verified = read.failure == Failure::None;
    plug.end = Conclude(LineOf(place, hardwareId, verified ? Outcome::Verified : Outcome::Failed, result));
    if (plug.end) return plug;
    if (verified) {
      Event(StationEventKind::Verified, place, hardwareId);
      Say(Named(place) + L" read back and verified on " + Hardware(hardwareId) + L"; remove the dongle", true);
    } else {
      Event(StationEventKind::Failed, place, hardwareId, [&](StationEvent& e) {
        e.result = result;
        e.message = read.message;
      });
      Error(Hardware(hardwareId) + L" does not hold " + Named(place) + L" (" + read.message +
            L"); remove the dongle, the line goes to the next one");
    }
    return plug;
  }

  // Whether the dongle last taken is still the one attached: a dongle of another hardware
  // ID means it was swapped between two calls. One that could not be opened is there as
  // long as none opens.
  bool StillAttached(std::size_t place, std::optional<std::int32_t> hardwareId) {
    const std::optional<std::int32_t> now = HardwareIdOf(RowAt(place));
    return hardwareId ? now == hardwareId : !now;
  }

  // Nothing once the dongle is out; the end when a stop or --wait came first.
  std::optional<ExitCode> WaitUntilRemoved(std::size_t place, std::optional<std::int32_t> hardwareId) {
    for (;;) {
      if (StopRequested()) return Stopped();
      const std::int32_t found = Find();
      if (StopRequested()) return Stopped();
      if (found == 0 || (found == 1 && !StillAttached(place, hardwareId))) {
        Event(StationEventKind::Removed, place, hardwareId);
        lastError_ = 0;
        return std::nullopt;
      }
      if (found < 0) LibraryFailing(place, found, L" while waiting for the dongle to be removed");
      if (WaitIsOver()) return WaitOver();
    }
  }

  ExitCode Stopped() {
    StationError(L"interrupted");
    return Ended(ExitCode::Interrupted);
  }

  ExitCode Ended(ExitCode code) {
    Say(StationSummary(s_.rows, s_.record), true);
    StationEvent summary;
    summary.kind = StationEventKind::Summary;
    summary.time = clock_.UtcNow();
    summary.interrupted = code == ExitCode::Interrupted;
    summary.ok = code == ExitCode::Success;
    summary.counts = Counts();
    view_.Event(summary);
    return code;
  }

  const Station& s_;
  RecordSink& sink_;
  StationClock& clock_;
  StationView& view_;
  std::optional<std::int64_t> lastFind_;
  std::int64_t said_ = kNotShown;  // the count last shown, so that each is shown once
  std::int32_t lastError_ = 0;     // TSK_Find's last error shown, and when
  std::int64_t errorShownAt_ = 0;
  std::int64_t idleSince_ = 0;  // the end of the last work on a dongle, for --wait
};

}  // namespace

ExitCode RunStation(const Station& station, RecordSink& sink, StationClock& clock, StationView& view) {
  return StationRun(station, sink, clock, view).Run();
}

std::wstring StationSummary(const std::vector<BatchRow>& rows, const StationRecord& record) {
  const RecordCounts counts = record.Counts();
  return std::to_wstring(counts.done) + L" done, " + std::to_wstring(counts.unverified) + L" written not verified, " +
         Counted(counts.failed, L"failed dongle") + L", " + Counted(rows.size() - counts.done, L"row") + L" left";
}
