// tessik station: the rows of a batch file, one dongle at a time through one port. For
// each row it waits until exactly one dongle is attached, appends the attempt to the
// record, runs the batch's row steps on it, appends the outcome before it shows anything,
// and waits until the dongle is out. A dongle of an attempt without an outcome is read
// back, never written again. The clock, the record's file and the streams are handed in,
// so that every path runs natively against fake entry points.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_file.h"
#include "batch/exit_code.h"
#include "station/station_record.h"
#include "station/station_view.h"

class StationClock {
 public:
  virtual std::int64_t Milliseconds() = 0;  // a steady clock, from any start
  // Waits that long, or less once a stop is requested.
  virtual void Pause(std::int64_t milliseconds) = 0;
  virtual std::string UtcNow() = 0;  // "2026-12-19T10:42:05Z"

 protected:
  ~StationClock() = default;
};

class RecordSink {
 public:
  // Appends bytes and has them on the disk before it returns: "" or why not.
  virtual std::wstring Append(std::string_view bytes) = 0;

 protected:
  ~RecordSink() = default;
};

// TSK_Find is called at most once in this time: a few times a second.
inline constexpr std::int64_t kFindInterval = 250;
// A library that goes on failing is shown again after this long, not at every call.
inline constexpr std::int64_t kErrorInterval = 5000;

struct Station {
  const std::vector<BatchRow>& rows;
  StationRecord& record;         // as read; the station adds what it appends
  const RecordColumns& columns;  // the record's, in which it appends
  unsigned codePage;
  const StationOptions& options;
  std::optional<std::int64_t> waitMilliseconds = std::nullopt;  // none: until stopped
};

// Success when every row is done, LibraryError when --wait ended it first (no dongle to
// work on for that long), Interrupted on a stop, ResultLost when the record could not be
// written. Every event goes to view, and every end says the summary and reports it.
ExitCode RunStation(const Station& station, RecordSink& sink, StationClock& clock, StationView& view);

// "N done, M written not verified, K failed dongles, L rows left"
std::wstring StationSummary(const std::vector<BatchRow>& rows, const StationRecord& record);
