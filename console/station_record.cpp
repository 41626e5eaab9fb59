/*
 * Turns one dongle's outcome into a CSV line and reads such lines back, so that a later run can
 * tell which rows remain. RecordText writes the eight fields in the order LineProblem takes them,
 * so these two and kRecordHeader must change together. ParseRecord checks the line end, then the
 * header, then each line against the batch rows, and hands the good ones to StationRecord::Add,
 * which indexes those that are verified.
 */
#include "console/station_record.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "console/csv.h"
#include "console/utf8.h"
#include "runtime/exception.h"
#include "runtime/str_to_int.h"

namespace {

// A signed decimal that fits in 32 bits, as the record writes it; nothing otherwise.
std::optional<std::int32_t> Decimal(const std::wstring& field) {
  std::string ascii;
  for (const wchar_t c : field) {
    // Refused before the narrowing: U+0131 cut to one byte would be 0x31 and pass as the digit 1.
    if (c > 0x7F) return std::nullopt;
    ascii += static_cast<char>(c);
  }
  std::int32_t value = 0;
  const char* end = ascii.data() + ascii.size();
  const auto [at, error] = std::from_chars(ascii.data(), end, value);
  // "12x" stops at the x, so at is not end; "2147483648" comes back as out of range.
  if (ascii.empty() || error != std::errc() || at != end) return std::nullopt;
  return value;
}

// Compares the shape only, d standing for a digit. A field that passes is 20 ASCII characters, the
// length ReadableTime looks for.
bool IsTime(const std::wstring& field) {
  constexpr std::wstring_view kShape = L"dddd-dd-ddTdd:dd:ddZ";
  if (field.size() != kShape.size()) return false;
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    const bool digit = field[i] >= L'0' && field[i] <= L'9';
    if (kShape[i] == L'd' ? !digit : field[i] != kShape[i]) return false;
  }
  return true;
}

// The row's UID or block as number entry reads it; nothing when it does not convert.
std::optional<std::int32_t> NumberOf(const std::wstring& typed) {
  try {
    return StrToInt(typed);
  } catch (const EConvertError&) {
    return std::nullopt;
  }
}

// Why a record's line does not belong to these rows, or "".
std::wstring LineProblem(const CsvRecord& csv, const std::vector<BatchRow>& rows, RecordLine& line) {
  const std::vector<std::wstring>& f = csv.fields;
  if (f.size() != 8) return L"expected 8 fields, found " + std::to_wstring(f.size());
  const auto number = Decimal(f[0]);
  // cmp_equal keeps a negative number from matching an unsigned line. A field that is no decimal
  // matches no row.
  const auto row = std::find_if(rows.begin(), rows.end(),
                                [&number](const BatchRow& r) { return number && std::cmp_equal(r.line, *number); });
  if (row == rows.end()) return L"line " + f[0] + L" is no row of the batch file";
  const auto uid = Decimal(f[1]);
  const auto block = Decimal(f[3]);
  const auto result = Decimal(f[5]);
  if (!uid || !block || !result || (!f[2].empty() && !Decimal(f[2]))) {
    return L"the uid, hid, block and result are signed decimal integers";
  }
  // Compared as numbers, since the batch file may hold $1F where the record holds 31. A row whose
  // number does not convert gives nothing and so differs.
  if (uid != NumberOf(row->uid) || block != NumberOf(row->block) || f[4] != row->text) {
    return L"row " + f[0] + L" of the batch file holds another uid, block or text";
  }
  if (f[6] != L"yes" && f[6] != L"no") return L"verified is yes or no, not '" + f[6] + L"'";
  if (!IsTime(f[7])) return L"the time is not of the form 2026-12-19T10:42:05Z";
  // Filled only after every check, so a refused line leaves the caller's RecordLine as it was.
  line.line = row->line;
  line.uid = *uid;
  if (!f[2].empty()) line.hardwareId = Decimal(f[2]);
  line.block = *block;
  line.text = f[4];
  line.result = *result;
  line.verified = f[6] == L"yes";
  line.time = ToUtf8(f[7]);
  return {};
}

}  // namespace

std::string RecordText(const RecordLine& line) {
  const std::wstring csv = CsvLine({
      std::to_wstring(line.line),
      std::to_wstring(line.uid),
      line.hardwareId ? std::to_wstring(*line.hardwareId) : std::wstring(),
      std::to_wstring(line.block),
      line.text,
      std::to_wstring(line.result),
      line.verified ? L"yes" : L"no",
      std::wstring(line.time.begin(), line.time.end()),
  });
  return ToUtf8(csv) + "\n";
}

std::wstring ReadableTime(std::string_view time) {
  std::wstring readable(time.begin(), time.end());
  // Date from 0 to 9, the T at 10 skipped, eight characters from 11, the Z dropped. Other lengths
  // are returned unchanged.
  if (readable.size() == 20) readable = readable.substr(0, 10) + L" " + readable.substr(11, 8) + L" UTC";
  return readable;
}

void StationRecord::Add(RecordLine line) {
  lines_.push_back(std::move(line));
  const RecordLine& added = lines_.back();
  if (!added.verified) return;
  // An index, because push_back may move the lines. A later verified line for the same row or
  // dongle takes the place of the earlier one.
  doneByLine_[added.line] = lines_.size() - 1;
  if (added.hardwareId) doneByHardware_[*added.hardwareId] = lines_.size() - 1;
}

std::vector<std::size_t> StationRecord::RowsToDo(const std::vector<BatchRow>& rows) const {
  std::vector<std::size_t> places;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!Done(rows[i].line)) places.push_back(i);
  }
  return places;
}

// The pointer is into lines_, so it holds only until the next Add.
const RecordLine* StationRecord::DoneBy(std::int32_t hardwareId) const {
  const auto found = doneByHardware_.find(hardwareId);
  return found == doneByHardware_.end() ? nullptr : &lines_[found->second];
}

ParsedRecord ParseRecord(std::string_view bytes, const std::vector<BatchRow>& rows) {
  ParsedRecord parsed;
  if (bytes.empty()) return parsed;
  // Reading ends at the first problem; the lines added before it are still in the record returned.
  const auto problem = [&parsed](std::size_t line, const std::wstring& why) {
    parsed.problems.push_back(L"line " + std::to_wstring(line) + L": " + why);
    return std::move(parsed);
  };
  // Every line is appended whole, its LF last.
  if (bytes.back() != '\n') {
    return problem(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1,
                   L"the last line has no line end; it was cut off");
  }
  const CsvRecords csv = ParseCsv(bytes);
  if (!csv.error.empty()) return problem(csv.errorLine, csv.error);
  if (csv.records.empty() || ToUtf8(CsvLine(csv.records.front().fields)) != kRecordHeader) {
    return problem(1, L"the header line " + std::wstring(kRecordHeader.begin(), kRecordHeader.end()) + L" is missing");
  }
  for (std::size_t i = 1; i < csv.records.size(); ++i) {
    RecordLine line;
    if (const std::wstring why = LineProblem(csv.records[i], rows, line); !why.empty()) {
      return problem(csv.records[i].line, why);
    }
    parsed.record.Add(std::move(line));
  }
  return parsed;
}
