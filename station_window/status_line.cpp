#include "station_window/status_line.h"

namespace {

std::wstring Number(std::size_t value) { return std::to_wstring(value); }

std::wstring Row(const StationEvent& e) { return L"row " + Number(e.line); }
std::wstring RowCapital(const StationEvent& e) { return L"Row " + Number(e.line); }

std::wstring Hardware(const StationEvent& e) {
  return e.hardwareId ? L"hardware ID " + std::to_wstring(*e.hardwareId) : L"a dongle that did not open";
}

// "2026-12-19T07:38:05Z" -> "07:38 UTC"; anything else as it is.
std::wstring ShortTime(const std::string& time, bool seconds) {
  if (time.size() < 20 || time[10] != 'T') return std::wstring(time.begin(), time.end());
  const std::string clock = time.substr(11, seconds ? 8 : 5);
  return std::wstring(clock.begin(), clock.end()) + L" UTC";
}

// A row without a text (its bytes given in hex) is named by its line alone.
std::wstring Texted(const StationEvent& e, const wchar_t* before, const wchar_t* after) {
  return e.text.empty() ? L"" : before + e.text + after;
}

std::wstring Because(const StationEvent& e) { return e.message.empty() ? L"" : L" (" + e.message + L")"; }

StatusLine Refused(const StationEvent& e, const std::optional<HeldRow>& held) {
  if (e.why == L"uid") {
    return {L"This dongle is not one the work list is for (no UID " + std::to_wstring(e.uid) + L"): remove it",
            Tone::Warning};
  }
  if (e.why == L"done") {
    if (held) {
      return {L"This dongle already holds row " + Number(held->line) + L" (recorded " + ShortTime(held->time, false) +
                  L"): remove it",
              Tone::Warning};
    }
    return {L"This dongle already holds a row of the record: remove it", Tone::Warning};
  }
  if (e.why == L"held") {
    return {L"The rows left wait for the dongles of unfinished rows: remove this one and plug one of those in",
            Tone::Warning};
  }
  // unread: the dongle of an unfinished row could not be read back yet.
  return {L"This dongle could not be read back for " + Row(e) + L": plug it in again", Tone::Warning};
}

}  // namespace

StatusLine StatusOf(const StationEvent& e, const std::optional<HeldRow>& held) {
  switch (e.kind) {
    case StationEventKind::Attempt:
      return {RowCapital(e) + L" was being written to " + Hardware(e) +
                  L" when the station stopped: plug that dongle in again to read it back",
              Tone::Warning};
    case StationEventKind::Waiting:
      if (!e.attached) {
        return {L"The dongle library fails" + Because(e) + L": check the dongle's port; trying again", Tone::Bad};
      }
      if (*e.attached > 1) {
        return {std::to_wstring(*e.attached) + L" dongles attached: remove all but one", Tone::Warning};
      }
      if (*e.attached == 1) return {L"Writing " + Row(e) + L"...", Tone::Neutral};
      return {L"Plug in a dongle for " + Row(e) + L" (" + Number(e.place + 1) + L" of " + Number(e.counts.rows) + L")",
              Tone::Neutral};
    case StationEventKind::Refused: return Refused(e, held);
    case StationEventKind::Written: return {L"Writing " + Row(e) + L"...", Tone::Neutral};
    case StationEventKind::Verified:
      return {
          RowCapital(e) + Texted(e, L" (", L")") + L" written and verified on " + Hardware(e) + L": remove the dongle",
          Tone::Good};
    case StationEventKind::Unverified:
      if (e.interrupted) {
        return {RowCapital(e) + L" was written but stopped before its read-back: set this dongle aside", Tone::Bad};
      }
      return {RowCapital(e) + L" failed its read-back: set this dongle aside", Tone::Bad};
    case StationEventKind::Failed:
      return {RowCapital(e) + L" was not written" + Because(e) + L": remove the dongle, the row goes to the next one",
              Tone::Bad};
    case StationEventKind::Removed: return {L"Dongle removed", Tone::Neutral};
    case StationEventKind::Summary:
      if (e.ok) {
        return {L"Every row done (" + Number(e.counts.done) + L" of " + Number(e.counts.rows) +
                    L"): the work list is finished",
                Tone::Good};
      }
      if (e.interrupted) {
        return {L"Stopped with " + Number(e.counts.done) + L" of " + Counted(e.counts.rows, L"row") +
                    L" done: start the station again to go on",
                Tone::Neutral};
      }
      return {L"The station stopped with " + Number(e.counts.done) + L" of " + Counted(e.counts.rows, L"row") +
                  L" done: see why below",
              Tone::Bad};
  }
  return {};
}

Sound SoundOf(const StationEvent& e) {
  switch (e.kind) {
    case StationEventKind::Verified: return Sound::Success;
    case StationEventKind::Unverified:
    case StationEventKind::Failed:
    case StationEventKind::Refused: return Sound::Error;
    case StationEventKind::Attempt:
    case StationEventKind::Waiting:
    case StationEventKind::Written:
    case StationEventKind::Removed:
    case StationEventKind::Summary: return Sound::None;
  }
  return Sound::None;
}

std::optional<std::wstring> DongleLine(const StationEvent& e) {
  const wchar_t* outcome = nullptr;
  switch (e.kind) {
    case StationEventKind::Verified: outcome = L"verified"; break;
    case StationEventKind::Unverified: outcome = L"written, not verified"; break;
    case StationEventKind::Failed: outcome = L"failed"; break;
    case StationEventKind::Refused:
      return L"refused for " + Row(e) + L", " + Hardware(e) + L", " + e.why + L", " + ShortTime(e.time, true);
    case StationEventKind::Attempt:
    case StationEventKind::Waiting:
    case StationEventKind::Written:
    case StationEventKind::Removed:
    case StationEventKind::Summary: return std::nullopt;
  }
  return Row(e) + Texted(e, L", ", L"") + L", " + Hardware(e) + L", " + outcome + L", " + ShortTime(e.time, true);
}

std::wstring CountsLine(const StationCounts& c) {
  return Number(c.done) + L" of " + Number(c.rows) + L" done, " + Number(c.unverified) + L" written not verified, " +
         Counted(c.failed, L"failed dongle") + L", " + Counted(c.rows - c.done, L"row") + L" left";
}
