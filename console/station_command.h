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

// The file's rows as a batch checks them, and the record: readable, its lines valid and
// made from this file, and writable.
std::vector<std::wstring> StationProblems(const Arguments& arguments, const ParsedBatchFile& file, unsigned codePage);

// --wait SECONDS in milliseconds; none: until stopped.
std::optional<std::int64_t> WaitMilliseconds(const Arguments& arguments);

ExitCode RunStationCommand(const Arguments& arguments, const ParsedBatchFile& file, unsigned codePage, Output& output);
