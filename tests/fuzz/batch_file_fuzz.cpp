// Coverage-guided fuzzing of the batch file reader: no crash, no undefined behaviour; a
// file is rows or one error, never both; and every row read, written again as the
// format requires, reads back the same, quoted only where it must be or quoted always.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/batch_file.h"
#include "console/utf8.h"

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

std::string Written(const std::vector<BatchRow>& rows, std::string (*field)(const std::wstring&)) {
  std::string file = "uid,block,text\n";
  for (const BatchRow& row : rows) file += field(row.uid) + "," + field(row.block) + "," + field(row.text) + "\n";
  return file;
}

void ExpectReadBack(const std::vector<BatchRow>& rows, std::string (*field)(const std::wstring&)) {
  const ParsedBatchFile again = ParseBatchFile(Written(rows, field));
  if (again.error || again.rows.size() != rows.size()) std::abort();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const BatchRow& row = again.rows[i];
    if (row.line != i + 2 || row.uid != rows[i].uid || row.block != rows[i].block || row.text != rows[i].text) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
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
