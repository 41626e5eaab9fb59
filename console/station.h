// tessik station: the rows of a batch file, one dongle at a time through one port. For
// each row it waits until exactly one dongle is attached, runs the batch's row steps on
// it, appends the outcome to the record before it shows anything, and waits until the
// dongle is out. The clock, the record's file and the streams are handed in, so that
// every path runs natively against fake entry points.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/batch_file.h"
#include "console/exit_code.h"
#include "console/operations.h"
#include "console/station_record.h"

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

struct Station {
  const std::vector<BatchRow>& rows;
  StationRecord& record;  // as read; the station adds what it appends
  unsigned codePage;
  bool json = false;
  bool quiet = false;
  std::optional<std::int64_t> waitMilliseconds = std::nullopt;  // none: until stopped
};

// Success when every row is done, LibraryError when --wait ended it first, Interrupted on
// a stop, ResultLost when the record could not be written.
ExitCode RunStation(const Station& station, RecordSink& sink, StationClock& clock, Output& output);

// "N done, M failed dongles, K rows left"
std::wstring StationSummary(const std::vector<BatchRow>& rows, const StationRecord& record);
