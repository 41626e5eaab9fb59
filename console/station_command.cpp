#include "console/station_command.h"

#include "console/json.h"
#include "console/machine_clock.h"
#include "console/operations.h"
#include "console/record_file.h"
#include "console/station.h"
#include "console/station_record.h"
#include "device/head.h"

namespace {

// The record's lines, or why they cannot be used.
std::optional<ParsedRecord> ReadRecord(const Arguments& arguments, const ParsedBatchFile& file,
                                       std::vector<std::wstring>& problems) {
  std::wstring whyNot;
  const auto bytes = ReadRecordFile(arguments.record, whyNot);
  if (!bytes) {
    problems.push_back(L"can not read the record " + arguments.record + L": " + whyNot);
    return std::nullopt;
  }
  ParsedRecord parsed = ParseRecord(*bytes, file.rows);
  for (const std::wstring& problem : parsed.problems) problems.push_back(arguments.record + L": " + problem);
  if (!parsed.problems.empty()) return std::nullopt;
  return parsed;
}

}  // namespace

std::optional<std::int64_t> WaitMilliseconds(const std::wstring& seconds) {
  if (seconds.empty() || seconds.size() > 7) return std::nullopt;
  std::int64_t value = 0;
  for (const wchar_t c : seconds) {
    if (c < L'0' || c > L'9') return std::nullopt;
    value = value * 10 + (c - L'0');
  }
  if (value > kMaxWaitSeconds) return std::nullopt;
  return value * 1000;
}

std::vector<std::wstring> StationProblems(const Arguments& arguments, const ParsedBatchFile& file, unsigned codePage) {
  std::vector<std::wstring> problems = BatchProblems(arguments, file, codePage);
  if (!arguments.wait.empty() && !WaitMilliseconds(arguments.wait)) {
    problems.push_back(L"--wait: '" + arguments.wait + L"' is not a number of seconds from 0 to " +
                       std::to_wstring(kMaxWaitSeconds));
  }
  if (!problems.empty()) return problems;
  if (!ReadRecord(arguments, file, problems)) return problems;
  std::wstring whyNot;
  if (!RecordFile::Open(arguments.record, whyNot)) {
    problems.push_back(L"can not write the record " + arguments.record + L": " + whyNot);
  }
  return problems;
}

std::wstring MendRecord(const std::wstring& path, ParsedRecord& parsed, RecordFile& sink, StationClock& clock,
                        Output& output) {
  if (parsed.needsLineEnd) return sink.Append("\n");
  if (!parsed.cutOff.empty()) {
    std::wstring whyNot;
    const std::optional<std::wstring> aside = KeepAside(path, parsed.cutOff, whyNot);
    if (!aside) return L"its cut-off last line can not be kept aside: " + whyNot;
    if (whyNot = sink.CutTo(parsed.keptLength); !whyNot.empty()) return whyNot;
    output.Log(L"tessik: " + path + L": the last line was cut off; it is kept in " + *aside +
               L" and the record goes on without it");
  }
  if (!parsed.hasHeader) {
    if (const std::wstring whyNot = sink.Append(RecordHeader(parsed.columns)); !whyNot.empty()) return whyNot;
    parsed.hasHeader = true;
  }
  if (parsed.cutOffAttempt && !parsed.record.AttemptOn(*parsed.cutOffAttempt->hardwareId)) {
    RecordLine attempt = *parsed.cutOffAttempt;
    attempt.time = clock.UtcNow();
    if (const std::wstring whyNot = sink.Append(RecordText(attempt, parsed.columns)); !whyNot.empty()) return whyNot;
    parsed.record.Add(attempt);
  }
  return {};
}

ExitCode RunStationCommand(const Arguments& arguments, const ParsedBatchFile& file, unsigned codePage, Output& output) {
  if (const std::wstring missing = MissingEntries({&TSK_Find, &TSK_Open, &TSK_Write, &TSK_Read, &TSK_Close});
      !missing.empty()) {
    output.Log(L"Can not run the command: " + missing);
    return ExitCode::LibraryMissing;
  }
  // Read again: the checks before the library was loaded kept nothing.
  std::vector<std::wstring> problems;
  std::optional<ParsedRecord> parsed = ReadRecord(arguments, file, problems);
  std::wstring whyNot;
  const std::unique_ptr<RecordFile> sink = parsed ? RecordFile::Open(arguments.record, whyNot) : nullptr;
  MachineClock clock;
  if (sink) whyNot = MendRecord(arguments.record, *parsed, *sink, clock, output);
  if (!whyNot.empty()) problems.push_back(L"can not write the record " + arguments.record + L": " + whyNot);
  if (!problems.empty()) {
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
                        .record = parsed->record,
                        .columns = parsed->columns,
                        .codePage = codePage,
                        .json = arguments.json,
                        .quiet = arguments.quiet,
                        .waitMilliseconds = arguments.wait.empty() ? std::nullopt : WaitMilliseconds(arguments.wait)};
  return RunStation(station, *sink, clock, output);
}
