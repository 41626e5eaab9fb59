// The record's file as a station takes it: read and checked against the batch file's rows,
// opened for appending, and made whole before the first dongle.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch_file.h"
#include "station/record_file.h"
#include "station/station_record.h"

class StationClock;
class StationView;

// The record's lines, or nothing with each reason in problems (naming the file).
std::optional<ParsedRecord> ReadRecord(const std::wstring& path, const std::vector<BatchRow>& rows,
                                       std::vector<std::wstring>& problems);

// Makes the record of options whole before the first dongle: a line end after a last line
// saved without one; a cut-off last line kept aside (named to view), the record cut back,
// and the attempt it was about appended; the header of a new record. "" or why not.
std::wstring MendRecord(const StationOptions& options, ParsedRecord& parsed, RecordFile& sink, StationClock& clock,
                        StationView& view);

struct OpenedRecord {
  ParsedRecord parsed;
  std::unique_ptr<RecordFile> file;
};

// Read, opened and mended: the record, or nothing with each reason in problems.
std::optional<OpenedRecord> OpenRecord(const StationOptions& options, const std::vector<BatchRow>& rows,
                                       StationClock& clock, StationView& view, std::vector<std::wstring>& problems);
