#include "console/batch_file.h"

#include <algorithm>

#include "console/csv.h"

namespace {

ParsedBatchFile Failed(std::size_t line, std::wstring reason) { return {{}, BatchFileError{line, std::move(reason)}}; }

}  // namespace

ParsedBatchFile ParseBatchFile(std::string_view bytes) {
  CsvRecords csv = ParseCsv(bytes);
  if (!csv.error.empty()) return Failed(csv.errorLine, std::move(csv.error));
  const std::vector<CsvRecord>& records = csv.records;
  if (records.empty()) return Failed(1, L"the header line uid,block,text is missing");
  const CsvRecord& header = records.front();
  if (header.fields != std::vector<std::wstring>{L"uid", L"block", L"text"}) {
    return Failed(header.line, L"the header line uid,block,text is missing");
  }
  ParsedBatchFile result;
  for (std::size_t r = 1; r < records.size(); ++r) {
    const CsvRecord& record = records[r];
    if (record.fields.size() != 3) {
      return Failed(record.line, L"expected 3 fields (uid,block,text), found " + std::to_wstring(record.fields.size()));
    }
    result.rows.push_back({record.line, record.fields[0], record.fields[1], record.fields[2]});
  }
  return result;
}
