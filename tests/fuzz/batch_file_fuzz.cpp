// Coverage-guided fuzzing of the batch file reader: no crash, no undefined behaviour; a
// file is rows or one error, never both. Rows written as the format requires read back
// the same, quoted only where they must be or quoted always: the rows the input spells
// (a line each, fields apart by U+001F), and every row read from the input as a file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_file.h"
#include "batch/utf8.h"

namespace {

std::string Quoted(const std::wstring& field) {
  std::string out = "\"";
  for (const char b : ToUtf8(field)) {
    out += b;
    if (b == '"') out += '"';
  }
  return out + "\"";
}

// RFC 4180: a field is quoted when it holds a comma, a quote or a carriage return.
std::string AsNeeded(const std::wstring& field) {
  return field.find_first_of(L",\"\r") == std::wstring::npos ? ToUtf8(field) : Quoted(field);
}

// With the hex column only when a row has bytes in it, as a dump writes them.
std::string Written(const std::vector<BatchRow>& rows, std::string (*field)(const std::wstring&)) {
  const bool hex = std::any_of(rows.begin(), rows.end(), [](const BatchRow& row) { return !row.hex.empty(); });
  std::string file = hex ? "uid,block,text,hex\n" : "uid,block,text\n";
  for (const BatchRow& row : rows) {
    file += field(row.uid) + "," + field(row.block) + "," + field(row.text) + (hex ? "," + field(row.hex) : "") + "\n";
  }
  return file;
}

void ExpectReadBack(const std::vector<BatchRow>& rows, std::string (*field)(const std::wstring&)) {
  const ParsedBatchFile again = ParseBatchFile(Written(rows, field));
  if (again.error || again.rows.size() != rows.size()) std::abort();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const BatchRow& row = again.rows[i];
    if (row.line != i + 2 || row.uid != rows[i].uid || row.block != rows[i].block || row.text != rows[i].text ||
        row.hex != rows[i].hex) {
      std::abort();
    }
  }
}

// Each line of the text a row, its fields apart by U+001F (a fourth is its hex); rows of
// empty fields, which the format skips, are left out.
std::vector<BatchRow> RowsSpelledBy(const std::wstring& text) {
  std::vector<BatchRow> rows;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    std::wstring fields[4];
    std::size_t field = 0;
    for (std::size_t i = start; i < end; ++i) {
      if (text[i] == L'\x1F') {
        if (++field == 4) break;
      } else {
        fields[field] += text[i];
      }
    }
    if (!(fields[0].empty() && fields[1].empty() && fields[2].empty() && fields[3].empty())) {
      rows.push_back({rows.size() + 2, fields[0], fields[1], fields[2], fields[3]});
    }
    start = end + 1;
  }
  return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (const auto text = FromUtf8(bytes)) {
    const std::vector<BatchRow> rows = RowsSpelledBy(*text);
    ExpectReadBack(rows, &AsNeeded);
    ExpectReadBack(rows, &Quoted);
  }
  const ParsedBatchFile parsed = ParseBatchFile(bytes);
  if (parsed.error) {
    if (!parsed.rows.empty() || parsed.error->line == 0 || parsed.error->reason.empty()) std::abort();
    return 0;
  }
  for (const BatchRow& row : parsed.rows) {
    if (row.text.find(L'\n') != std::wstring::npos) std::abort();
  }
  ExpectReadBack(parsed.rows, &AsNeeded);
  ExpectReadBack(parsed.rows, &Quoted);
  return 0;
}
