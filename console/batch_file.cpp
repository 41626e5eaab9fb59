/*
 * Checks that CSV bytes form a batch file and turns them into rows. ParseCsv splits the bytes;
 * then empty columns past the third are dropped, the first record must be the header, and each
 * later record must have exactly three fields. The first problem ends the parse with its line and
 * without rows, so a caller never gets half a file. Values are passed on as written, without
 * conversion.
 */
#include "console/batch_file.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "console/csv.h"

namespace {

ParsedBatchFile Failed(std::size_t line, std::wstring reason) { return {{}, BatchFileError{line, std::move(reason)}}; }

// Constant-initialised: a row parsed during another file's static initialisation sees it.
constexpr std::array<std::wstring_view, 3> kColumns = {L"uid", L"block", L"text"};

// Whether the first count fields are the columns' names, in any case and with spaces around.
bool IsHeader(const CsvRecord& record, std::size_t count) {
  // Guards both index accesses in the loop.
  if (count > kColumns.size() || count > record.fields.size()) return false;
  for (std::size_t i = 0; i < count; ++i) {
    std::wstring name = record.fields[i];
    // A name of spaces alone becomes empty here, since npos erases everything; the next line then
    // erases from npos + 1, which is 0. " UID " becomes "uid" in the end.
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
    while (record.fields.size() > kColumns.size() && record.fields.back().empty()) record.fields.pop_back();
  }
  if (records.empty()) return Failed(1, L"the header line uid,block,text is missing");
  const CsvRecord& header = records.front();
  // Tested before the general check so that uid,block,text,note is told about 'note' rather than
  // about a missing header.
  if (header.fields.size() > kColumns.size() && IsHeader(header, kColumns.size())) {
    return Failed(header.line, L"the header has a column '" + header.fields[kColumns.size()] +
                                   L"' after uid,block,text; a batch file has these three only");
  }
  // The size is compared as well, because uid,block alone passes IsHeader with a count of 2.
  if (!IsHeader(header, header.fields.size()) || header.fields.size() != kColumns.size()) {
    return Failed(header.line, L"the header line uid,block,text is missing");
  }
  ParsedBatchFile result;
  for (std::size_t r = 1; r < records.size(); ++r) {
    const CsvRecord& record = records[r];
    // Often a comma in an unquoted text: 7,1,Hello, world has four fields, and the message shows '
    // world' as column 4.
    if (record.fields.size() > kColumns.size()) {
      return Failed(record.line, L"expected 3 fields (uid,block,text), found " + std::to_wstring(record.fields.size()) +
                                     L"; column " + std::to_wstring(kColumns.size() + 1) + L" holds '" +
                                     record.fields[kColumns.size()] + L"'");
    }
    // 7,1 fails here, but 7,1, has three fields and gives a row with an empty text.
    if (record.fields.size() != kColumns.size()) {
      return Failed(record.line, L"expected 3 fields (uid,block,text), found " + std::to_wstring(record.fields.size()));
    }
    result.rows.push_back({record.line, record.fields[0], record.fields[1], record.fields[2]});
  }
  return result;
}
