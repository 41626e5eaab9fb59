#include "console/station_command.h"

#include "console/command_row.h"
#include "console/json.h"
#include "console/operations.h"
#include "console/station_output.h"
#include "device/head.h"
#include "station/machine_clock.h"
#include "station/record_opening.h"
#include "station/station.h"
#include "station/station_record.h"

std::vector<std::wstring> StationProblems(const Arguments& arguments, const ParsedBatchFile& file, unsigned codePage) {
  std::vector<std::wstring> problems = BatchProblems(arguments, file, codePage);
  if (!problems.empty()) return problems;
  if (!ReadRecord(arguments.record, file.rows, problems)) return problems;
  std::wstring whyNot;
  if (!RecordFile::Open(arguments.record, whyNot)) {
    problems.push_back(L"can not write the record " + arguments.record + L": " + whyNot);
  }
  return problems;
}

std::optional<std::int64_t> WaitMilliseconds(const Arguments& arguments) {
  const std::optional<std::int64_t> seconds = CountOf(arguments, L"--wait");
  return seconds ? std::optional(*seconds * 1000) : std::nullopt;
}

ExitCode RunStationCommand(const Arguments& arguments, const ParsedBatchFile& file, unsigned codePage, Output& output) {
  if (const std::wstring missing = MissingEntries({&TSK_Find, &TSK_Open, &TSK_Write, &TSK_Read, &TSK_Close});
      !missing.empty()) {
    output.Log(L"Can not run the command: " + missing);
    return ExitCode::LibraryMissing;
  }
  // Read again: the checks before the library was loaded kept nothing.
  std::vector<std::wstring> problems;
  MachineClock clock;
  StationOutput view(output, arguments.json, arguments.quiet);
  std::optional<OpenedRecord> opened = OpenRecord(arguments, file.rows, clock, view, problems);
  if (!opened) {
    std::wstring message;
    for (const std::wstring& problem : problems) {
      output.Log(L"tessik: " + problem);
      message += (message.empty() ? L"" : L"; ") + problem;
    }
    // As before the library was loaded: one object that says why no dongle was begun.
    if (arguments.json)
      output.Result(JsonObject().Add(L"command", L"station").Add(L"ok", false).Add(L"message", message).Text());
    return ExitCode::ResultLost;
  }
  const Station station{.rows = file.rows,
                        .record = opened->parsed.record,
                        .columns = opened->parsed.columns,
                        .codePage = codePage,
                        .options = arguments,
                        .waitMilliseconds = WaitMilliseconds(arguments)};
  return RunStation(station, *opened->file, clock, view);
}
