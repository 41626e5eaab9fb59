#include "console/batch_file.h"

#include <algorithm>

#include "console/utf8.h"

namespace {

struct Record {
  std::size_t line = 0;
  std::vector<std::wstring> fields;
};

ParsedBatchFile Failed(std::size_t line, std::wstring reason) { return {{}, BatchFileError{line, std::move(reason)}}; }

const std::vector<std::wstring> kColumns = {L"uid", L"block", L"text"};

// Whether the first count fields are the columns' names, in any case and with spaces around.
bool IsHeader(const Record& record, std::size_t count) {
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
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (bytes.starts_with(kBom)) bytes.remove_prefix(kBom.size());

  // Decoded line by line, so a bad byte is reported with its line.
  std::vector<Record> records;
  std::size_t lineNumber = 0;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    ++lineNumber;
    std::size_t end = bytes.find('\n', pos);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view raw = bytes.substr(pos, end - pos);
    pos = end + 1;
    if (raw.ends_with('\r')) raw.remove_suffix(1);
    const auto line = FromUtf8(raw);
    if (!line) return Failed(lineNumber, L"the line is not valid UTF-8");
    // Blank lines and lines of spaces hold no row.
    if (line->find_first_not_of(L" \t") == std::wstring::npos) continue;

    Record record{lineNumber, {}};
    std::wstring field;
    std::size_t i = 0;
    for (;;) {
      field.clear();
      if (i < line->size() && (*line)[i] == L'"') {
        ++i;
        for (;;) {
          if (i >= line->size() && pos < bytes.size()) {
            return Failed(lineNumber,
                          L"a text holds no line break, but the quoted field that starts on this line ends on a later "
                          L"one (or has no closing quote)");
          }
          if (i >= line->size()) return Failed(lineNumber, L"a quoted field has no closing quote");
          const wchar_t c = (*line)[i++];
          if (c != L'"') {
            field += c;
          } else if (i < line->size() && (*line)[i] == L'"') {
            field += L'"';
            ++i;
          } else {
            break;
          }
        }
        if (i < line->size() && (*line)[i] != L',') {
          return Failed(lineNumber, L"a closing quote is followed by more than a comma");
        }
      } else {
        while (i < line->size() && (*line)[i] != L',') {
          const wchar_t c = (*line)[i++];
          if (c == L'"') return Failed(lineNumber, L"a quote in a field that does not start with one");
          if (c == L'\r') return Failed(lineNumber, L"a carriage return inside a line");
          field += c;
        }
      }
      record.fields.push_back(field);
      if (i >= line->size()) break;
      ++i;  // the comma
    }
    // Rows of empty fields, as spreadsheets export empty lines (,,), hold no row either.
    const bool allEmpty =
        std::all_of(record.fields.begin(), record.fields.end(), [](const std::wstring& f) { return f.empty(); });
    if (!allEmpty) records.push_back(std::move(record));
  }

  // Spreadsheets add empty columns at the end of a row (uid,block,text,,).
  for (Record& record : records) {
    while (record.fields.size() > kColumns.size() && record.fields.back().empty()) record.fields.pop_back();
  }
  if (records.empty()) return Failed(1, L"the header line uid,block,text is missing");
  const Record& header = records.front();
  if (header.fields.size() > kColumns.size() && IsHeader(header, kColumns.size())) {
    return Failed(header.line, L"the header has a column '" + header.fields[kColumns.size()] +
                                   L"' after uid,block,text; a batch file has these three only");
  }
  if (!IsHeader(header, header.fields.size()) || header.fields.size() != kColumns.size()) {
    return Failed(header.line, L"the header line uid,block,text is missing");
  }
  ParsedBatchFile result;
  for (std::size_t r = 1; r < records.size(); ++r) {
    const Record& record = records[r];
    if (record.fields.size() > kColumns.size()) {
      return Failed(record.line, L"expected 3 fields (uid,block,text), found " + std::to_wstring(record.fields.size()) +
                                     L"; column " + std::to_wstring(kColumns.size() + 1) + L" holds '" +
                                     record.fields[kColumns.size()] + L"'");
    }
    if (record.fields.size() != kColumns.size()) {
      return Failed(record.line, L"expected 3 fields (uid,block,text), found " + std::to_wstring(record.fields.size()));
    }
    result.rows.push_back({record.line, record.fields[0], record.fields[1], record.fields[2]});
  }
  return result;
}
