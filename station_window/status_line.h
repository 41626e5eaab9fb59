// The station window's words for what the station reports: the large status line that
// tells the operator what to do now, its tone, the sound, and the line for the list of
// this run's dongles. A row is named by its line in the work list ("row 8"), the number
// the record's line column and the console station give it, so that the operator, the
// record and the file agree; "(7 of 12)" is its place among the rows. Portable, so that
// every wording is tested natively.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "station/station_view.h"

enum class Tone {
  Neutral,  // waiting, working
  Good,     // written and verified
  Warning,  // the operator must change something: too many dongles, a dongle refused
  Bad,      // a dongle failed, or the station cannot go on
};

enum class Sound { None, Success, Error };

struct StatusLine {
  std::wstring text;
  Tone tone = Tone::Neutral;
};

// The row another dongle already holds, for a Refused "done": the record's line and time.
struct HeldRow {
  std::size_t line = 0;
  std::string time;  // UTC, "2026-12-19T07:38:05Z"
};

// What the operator is to do after event.
StatusLine StatusOf(const StationEvent& event, const std::optional<HeldRow>& held = std::nullopt);

// The outcome's sound: success for a dongle verified, error for one that failed or was refused.
Sound SoundOf(const StationEvent& event);

// "row 8, SN-0007, hardware ID 5007, verified, 10:42:05 UTC" for an event that ends a
// dongle's turn (verified, unverified, failed, refused); nothing for the others.
std::optional<std::wstring> DongleLine(const StationEvent& event);

// "3 of 12 done, 1 written not verified, 2 failed dongles, 9 rows left"
std::wstring CountsLine(const StationCounts& counts);
