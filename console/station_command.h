// tessik station FILE --record RECORD [--wait SECONDS] on this machine: the checks made
// before the library is loaded, and the run with the record's file and the machine's clock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/arguments.h"
#include "console/batch_file.h"
#include "console/exit_code.h"

class Output;
class RecordFile;
class StationClock;
struct ParsedRecord;

// --wait SECONDS in milliseconds; nothing when it is not a whole number from 0 to kMaxWait.
inline constexpr std::int64_t kMaxWaitSeconds = 7 * 24 * 3600;
std::optional<std::int64_t> WaitMilliseconds(const std::wstring& seconds);

// The file's rows as a batch checks them, --wait, and the record: readable, its lines
// valid and made from this file, and writable.
std::vector<std::wstring> StationProblems(const Arguments& arguments, const ParsedBatchFile& file, unsigned codePage);

// Makes the record whole before the first dongle: a line end after a last line saved
// without one; a cut-off last line kept aside (named on output), the record cut back,
// and the attempt it was about appended; the header of a new record. "" or why not.
std::wstring MendRecord(const std::wstring& path, ParsedRecord& parsed, RecordFile& sink, StationClock& clock,
                        Output& output);

ExitCode RunStationCommand(const Arguments& arguments, const ParsedBatchFile& file, unsigned codePage, Output& output);
