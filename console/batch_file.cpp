#include "console/batch_file.h"

#include <algorithm>

#include "console/utf8.h"

namespace {

struct Record {
  std::size_t line = 0;
  std::vector<std::wstring> fields;
};

ParsedBatchFile Failed(std::size_t line, std::wstring reason) { return {{}, BatchFileError{line, std::move(reason)}}; }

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

  if (records.empty()) return Failed(1, L"the header line uid,block,text is missing");
  const Record& header = records.front();
  if (header.fields != std::vector<std::wstring>{L"uid", L"block", L"text"}) {
    return Failed(header.line, L"the header line uid,block,text is missing");
  }
  ParsedBatchFile result;
  for (std::size_t r = 1; r < records.size(); ++r) {
    const Record& record = records[r];
    if (record.fields.size() != 3) {
      return Failed(record.line, L"expected 3 fields (uid,block,text), found " + std::to_wstring(record.fields.size()));
    }
    result.rows.push_back({record.line, record.fields[0], record.fields[1], record.fields[2]});
  }
  return result;
}
