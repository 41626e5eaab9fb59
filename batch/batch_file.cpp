#include "batch/batch_file.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "batch/csv.h"

namespace {

ParsedBatchFile Failed(std::size_t line, std::wstring reason) { return {{}, BatchFileError{line, std::move(reason)}}; }

// Constant-initialised: a row parsed during another file's static initialisation sees it.
constexpr std::array<std::wstring_view, 4> kColumns = {L"uid", L"block", L"text", L"hex"};
constexpr std::size_t kTextColumns = 3;  // without hex

// Whether the first count fields are the columns' names, in any case and with spaces around.
bool IsHeader(const CsvRecord& record, std::size_t count) {
  if (count > kColumns.size() || count > record.fields.size()) return false;
  for (std::size_t i = 0; i < count; ++i) {
    std::wstring name = record.fields[i];
    name.erase(0, name.find_first_not_of(L" \t"));
    name.erase(name.find_last_not_of(L" \t") + 1);
    for (wchar_t& c : name) {
      if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    if (name != kColumns[i]) return false;
  }
  return true;
}

}  // namespace

ParsedBatchFile ParseBatchFile(std::string_view bytes) {
  CsvRecords csv = ParseCsv(bytes);
  if (!csv.error.empty()) return Failed(csv.errorLine, std::move(csv.error));
  std::vector<CsvRecord>& records = csv.records;
  // Spreadsheets add empty columns at the end of a row (uid,block,text,,).
  for (CsvRecord& record : records) {
    while (record.fields.size() > kTextColumns && record.fields.back().empty()) record.fields.pop_back();
  }
  if (records.empty()) return Failed(1, L"the header line uid,block,text is missing");
  const CsvRecord& header = records.front();
  const std::size_t columns = IsHeader(header, kColumns.size()) ? kColumns.size() : kTextColumns;
  if (header.fields.size() > columns && IsHeader(header, columns)) {
    return Failed(header.line, L"the header has a column '" + header.fields[columns] +
                                   L"' after uid,block,text; a batch file has these three only, or hex as a fourth");
  }
  if (!IsHeader(header, header.fields.size()) || header.fields.size() != columns) {
    return Failed(header.line, L"the header line uid,block,text is missing");
  }
  const std::wstring names = columns == kTextColumns ? L"uid,block,text" : L"uid,block,text,hex";
  ParsedBatchFile result;
  for (std::size_t r = 1; r < records.size(); ++r) {
    const CsvRecord& record = records[r];
    const std::size_t found = record.fields.size();
    const std::wstring expected =
        L"expected " + std::to_wstring(columns) + L" fields (" + names + L"), found " + std::to_wstring(found);
    if (found > columns) {
      return Failed(record.line, expected + L"; column " + std::to_wstring(columns + 1) + L" holds '" +
                                     record.fields[columns] + L"'");
    }
    // A row without bytes may leave the hex column out.
    if (found != kTextColumns && found != columns) return Failed(record.line, expected);
    result.rows.push_back({record.line, record.fields[0], record.fields[1], record.fields[2],
                           found > kTextColumns ? record.fields[3] : L""});
  }
  return result;
}
