// What a running station reports, for whoever shows it: the console (text and JSON lines)
// and the station window. Each event names the row it is about by its line in the batch
// file, as the record does; the words of the console's lines come with them, so that a
// face that shows words of its own may still log the station's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class StationEventKind {
  Attempt,     // at the start: a row whose attempt has no outcome waits for that dongle
  Waiting,     // the dongles attached changed (attached), or TSK_Find failed (result)
  Refused,     // the dongle attached is not written: why is uid, done, held or unread
  Written,     // the row's text is in the dongle; its read-back comes next
  Verified,    // written (or an attempt's dongle read back) and verified: ok
  Unverified,  // written, the read-back failed or a stop came first: set the dongle aside
  Failed,      // not written, or an attempt's dongle does not hold the text
  Removed,     // the dongle taken is out (or swapped for another)
  Summary,     // the station ended
};

struct StationCounts {
  std::size_t rows = 0;  // in the batch file
  std::size_t done = 0;  // verified
  std::size_t unverified = 0;
  std::size_t failed = 0;  // dongles
};

struct StationEvent {
  StationEventKind kind = StationEventKind::Waiting;
  // The row (all but Summary): its line in the batch file, place among the rows (from 0).
  std::size_t line = 0;
  std::size_t place = 0;
  std::int32_t uid = 0;
  std::int32_t block = 0;
  std::wstring text;
  std::optional<std::int32_t> hardwareId;
  std::string time;                      // UTC, "2026-12-19T10:42:05Z"
  std::optional<std::int32_t> attached;  // Waiting: dongles attached; none when TSK_Find failed
  std::optional<std::int32_t> result;    // the library result that decided it
  std::wstring message;                  // the library's or the read-back's words, if any
  std::wstring why;                      // Refused: uid, done, held or unread
  bool interrupted = false;              // Unverified, Summary: a stop came
  bool ok = false;                       // Summary: every row done
  StationCounts counts;                  // after the event
};

enum class Saying {
  Status,   // replaced by the next one where the log is a console
  Lasting,  // a line of its own
  Error,    // shown also when quiet
  // The station's own error, not a dongle's: shown as an Error; the console says it in
  // its program's name, as its other errors, and the window as it is.
  StationError,
};

// "1 row", "3 rows": the noun's plural is its s.
inline std::wstring Counted(std::size_t count, std::wstring_view noun) {
  return std::to_wstring(count) + L" " + std::wstring(noun) + (count == 1 ? L"" : L"s");
}

class StationView {
 public:
  virtual void Event(const StationEvent& event) = 0;
  virtual void Say(std::wstring_view text, Saying saying) = 0;

 protected:
  ~StationView() = default;
};
