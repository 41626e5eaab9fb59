#include "batch/csv.h"

#include <algorithm>

#include "batch/utf8.h"

namespace {

CsvRecords Failed(std::size_t line, std::wstring reason) { return {{}, std::move(reason), line}; }

}  // namespace

CsvRecords ParseCsv(std::string_view bytes) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (bytes.starts_with(kBom)) bytes.remove_prefix(kBom.size());

  // Decoded line by line, so a bad byte is reported with its line.
  CsvRecords result;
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

    CsvRecord record{lineNumber, {}};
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
    if (!allEmpty) result.records.push_back(std::move(record));
  }
  return result;
}

std::wstring CsvLine(const std::vector<std::wstring>& fields) {
  std::wstring line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::wstring& field = fields[i];
    if (i > 0) line += L',';
    const bool quoted = field.find_first_of(L",\"\r\n") != std::wstring::npos ||
                        (!field.empty() && (field.front() == L' ' || field.back() == L' '));
    if (!quoted) {
      line += field;
      continue;
    }
    line += L'"';
    for (const wchar_t c : field) line += c == L'"' ? L"\"\"" : std::wstring(1, c);
    line += L'"';
  }
  return line;
}
