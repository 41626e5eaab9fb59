// tessik station FILE --record RECORD [--wait SECONDS] on this machine: the checks made
// before the library is loaded, and the run with the record's file and the machine's clock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch_file.h"
#include "batch/exit_code.h"
#include "console/arguments.h"

class Output;

// --wait SECONDS in milliseconds; nothing when it is not a whole number from 0 to kMaxWait.
inline constexpr std::int64_t kMaxWaitSeconds = 7 * 24 * 3600;
std::optional<std::int64_t> WaitMilliseconds(const std::wstring& seconds);

// The file's rows as a batch checks them, --wait, and the record: readable, its lines
// valid and made from this file, and writable.
std::vector<std::wstring> StationProblems(const Arguments& arguments, const ParsedBatchFile& file, unsigned codePage);

ExitCode RunStationCommand(const Arguments& arguments, const ParsedBatchFile& file, unsigned codePage, Output& output);
