#include "station/record_opening.h"

#include "station/station.h"

std::optional<ParsedRecord> ReadRecord(const std::wstring& path, const std::vector<BatchRow>& rows,
                                       std::vector<std::wstring>& problems) {
  std::wstring whyNot;
  const auto bytes = ReadRecordFile(path, whyNot);
  if (!bytes) {
    problems.push_back(L"can not read the record " + path + L": " + whyNot);
    return std::nullopt;
  }
  ParsedRecord parsed = ParseRecord(*bytes, rows);
  for (const std::wstring& problem : parsed.problems) problems.push_back(path + L": " + problem);
  if (!parsed.problems.empty()) return std::nullopt;
  return parsed;
}

std::wstring MendRecord(const StationOptions& options, ParsedRecord& parsed, RecordFile& sink, StationClock& clock,
                        StationView& view) {
  const std::wstring& path = options.record;
  if (parsed.needsLineEnd) return sink.Append("\n");
  if (!parsed.cutOff.empty()) {
    std::wstring whyNot;
    const std::optional<std::wstring> aside = KeepAside(path, parsed.cutOff, whyNot);
    if (!aside) return L"its cut-off last line can not be kept aside: " + whyNot;
    if (whyNot = sink.CutTo(parsed.keptLength); !whyNot.empty()) return whyNot;
    view.Say(path + L": the last line was cut off; it is kept in " + *aside + L" and the record goes on without it",
             Saying::StationError);
  }
  if (!parsed.hasHeader) {
    if (const std::wstring whyNot = sink.Append(RecordHeader(parsed.columns)); !whyNot.empty()) return whyNot;
    parsed.hasHeader = true;
  }
  if (parsed.cutOffAttempt && !parsed.record.AttemptOn(*parsed.cutOffAttempt->hardwareId)) {
    RecordLine attempt = *parsed.cutOffAttempt;
    attempt.time = clock.UtcNow();
    if (const std::wstring whyNot = sink.Append(RecordText(attempt, parsed.columns, options)); !whyNot.empty())
      return whyNot;
    parsed.record.Add(attempt);
  }
  return {};
}

std::optional<OpenedRecord> OpenRecord(const StationOptions& options, const std::vector<BatchRow>& rows,
                                       StationClock& clock, StationView& view, std::vector<std::wstring>& problems) {
  const std::wstring& path = options.record;
  std::optional<ParsedRecord> parsed = ReadRecord(path, rows, problems);
  if (!parsed) return std::nullopt;
  std::wstring whyNot;
  std::unique_ptr<RecordFile> file = RecordFile::Open(path, whyNot);
  if (file) whyNot = MendRecord(options, *parsed, *file, clock, view);
  if (!whyNot.empty()) {
    problems.push_back(L"can not write the record " + path + L": " + whyNot);
    return std::nullopt;
  }
  return OpenedRecord{std::move(*parsed), std::move(file)};
}
