#include "station/station_record.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

#include "batch/block_hex.h"
#include "batch/csv.h"
#include "batch/utf8.h"
#include "runtime/exception.h"
#include "runtime/str_to_int.h"

namespace {

constexpr std::array<std::wstring_view, 4> kOutcomes = {L"writing", L"verified", L"unverified", L"failed"};

std::wstring Wide(std::string_view ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// A signed decimal that fits in 32 bits, as the record writes it; nothing otherwise.
std::optional<std::int32_t> Decimal(const std::wstring& field) {
  std::string ascii;
  for (const wchar_t c : field) {
    if (c > 0x7F) return std::nullopt;
    ascii += static_cast<char>(c);
  }
  std::int32_t value = 0;
  const char* end = ascii.data() + ascii.size();
  const auto [at, error] = std::from_chars(ascii.data(), end, value);
  if (ascii.empty() || error != std::errc() || at != end) return std::nullopt;
  return value;
}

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

std::wstring Verified(Outcome outcome) {
  if (outcome == Outcome::Writing) return {};
  return outcome == Outcome::Verified ? L"yes" : L"no";
}

std::wstring OutcomeWord(Outcome outcome) { return std::wstring(kOutcomes[static_cast<std::size_t>(outcome)]); }

std::wstring Number(std::optional<std::int32_t> value) { return value ? std::to_wstring(*value) : L""; }

struct RecordColumn {
  std::string_view name;
  std::wstring (*field)(const RecordLine& line, const StationOptions& options);
};

// The columns of a new record, in their order, and what a station writes in each: the one
// list that the header, the lines, the help and the tests take them from. "verified"
// stays beside "outcome" for the records and readers of the first version, which know
// it alone; a new column goes last, where a reader by position finds the others as before.
constexpr RecordColumn kRecordColumns[] = {
    {"line", [](const RecordLine& l, const StationOptions&) { return std::to_wstring(l.line); }},
    {"uid", [](const RecordLine& l, const StationOptions&) { return std::to_wstring(l.uid); }},
    {"hid", [](const RecordLine& l, const StationOptions&) { return Number(l.hardwareId); }},
    {"block", [](const RecordLine& l, const StationOptions&) { return std::to_wstring(l.block); }},
    {"text", [](const RecordLine& l, const StationOptions&) { return l.text; }},
    {"result", [](const RecordLine& l, const StationOptions&) { return Number(l.result); }},
    {"verified", [](const RecordLine& l, const StationOptions&) { return Verified(l.outcome); }},
    {"time", [](const RecordLine& l, const StationOptions&) { return Wide(l.time); }},
    {"outcome", [](const RecordLine& l, const StationOptions&) { return OutcomeWord(l.outcome); }},
    {"hex", [](const RecordLine& l, const StationOptions&) { return l.hex; }},
};

// The field of column name in line; empty for a column this version does not know.
std::wstring Field(const RecordLine& line, const StationOptions& options, std::string_view name) {
  for (const RecordColumn& column : kRecordColumns) {
    if (column.name == name) return column.field(line, options);
  }
  return {};
}

// The fields of one line by the header's names.
class Fields {
 public:
  Fields(const RecordColumns& columns, const std::vector<std::wstring>& fields) : columns_(columns), fields_(fields) {}
  const std::wstring* Get(std::string_view name) const {
    const auto at = std::find(columns_.begin(), columns_.end(), name);
    return at == columns_.end() ? nullptr : &fields_[static_cast<std::size_t>(at - columns_.begin())];
  }
  std::wstring Or(std::string_view name) const { return Get(name) ? *Get(name) : L""; }

 private:
  const RecordColumns& columns_;
  const std::vector<std::wstring>& fields_;
};

const BatchRow* RowAt(const std::vector<BatchRow>& rows, const std::wstring& field) {
  const auto number = Decimal(field);
  const auto row = std::find_if(rows.begin(), rows.end(),
                                [&number](const BatchRow& r) { return number && std::cmp_equal(r.line, *number); });
  return row == rows.end() ? nullptr : &*row;
}

// The outcome a line states: its outcome column, or in a record of the version before
// its verified column; nothing when it states none that is valid.
std::optional<Outcome> OutcomeOf(const Fields& f, std::wstring& why) {
  const std::wstring* verified = f.Get("verified");
  if (verified && *verified != L"yes" && *verified != L"no" && !verified->empty()) {
    why = L"verified is yes or no, not '" + *verified + L"'";
    return std::nullopt;
  }
  std::optional<Outcome> outcome;
  if (const std::wstring* stated = f.Get("outcome")) {
    const auto at = std::find(kOutcomes.begin(), kOutcomes.end(), *stated);
    if (at == kOutcomes.end()) {
      why = L"the outcome is writing, verified, unverified or failed, not '" + *stated + L"'";
      return std::nullopt;
    }
    outcome = static_cast<Outcome>(at - kOutcomes.begin());
  } else if (verified) {
    outcome = verified->empty() ? Outcome::Writing : *verified == L"yes" ? Outcome::Verified : Outcome::Failed;
  }
  if (verified && *verified != Verified(*outcome)) {
    why = L"verified '" + *verified + L"' does not go with the outcome '" + f.Or("outcome") + L"'";
    return std::nullopt;
  }
  return outcome;
}

// Why a record's line does not belong to these rows, or "".
std::wstring LineProblem(const Fields& f, std::size_t count, std::size_t expected, const std::vector<BatchRow>& rows,
                         RecordLine& line) {
  if (count != expected) return L"expected " + std::to_wstring(expected) + L" fields, found " + std::to_wstring(count);
  const BatchRow* row = RowAt(rows, f.Or("line"));
  if (!row) return L"line " + f.Or("line") + L" is no row of the batch file";
  const auto uid = Decimal(f.Or("uid"));
  const auto block = Decimal(f.Or("block"));
  const std::wstring hid = f.Or("hid");
  const std::wstring result = f.Or("result");
  if (!uid || !block || (!hid.empty() && !Decimal(hid)) || (!result.empty() && !Decimal(result))) {
    return L"the uid, hid, block and result are signed decimal integers";
  }
  // A record without a hex column holds a row in hex by its uid, block and empty text alone.
  const std::wstring* hex = f.Get("hex");
  if (uid != NumberOf(row->uid) || block != NumberOf(row->block) || f.Or("text") != row->text ||
      (hex && BytesOfHex(*hex) != BytesOfHex(row->hex))) {
    return L"line " + f.Or("line") + L" of the batch file holds another uid, block, text or hex";
  }
  std::wstring why;
  const auto outcome = OutcomeOf(f, why);
  if (!outcome) return why;
  if (f.Get("result") && result.empty() != (*outcome == Outcome::Writing)) {
    return L"a result is missing exactly where the outcome is writing";
  }
  if (!IsTime(f.Or("time"))) return L"the time is not of the form 2026-12-19T10:42:05Z";
  line.line = row->line;
  line.uid = *uid;
  if (!hid.empty()) line.hardwareId = Decimal(hid);
  line.block = *block;
  line.text = row->text;
  line.hex = row->hex;
  if (!result.empty()) line.result = Decimal(result);
  line.outcome = *outcome;
  line.time = ToUtf8(f.Or("time"));
  return {};
}

// The names of a header line, or why they are none.
std::wstring HeaderProblem(const std::vector<std::wstring>& names, RecordColumns& columns) {
  for (const std::wstring& name : names) columns.push_back(ToUtf8(name));
  const auto has = [&columns](std::string_view name) {
    return std::find(columns.begin(), columns.end(), name) != columns.end();
  };
  // Without its hardware IDs a record can tell no dongle it holds: nothing could be resumed.
  for (const char* required : {"line", "uid", "hid", "block", "text", "time"}) {
    if (!has(required)) {
      const std::string header = RecordHeader(NewRecordColumns());
      return L"the header names no column " + Wide(required) + L" (a record begins with " +
             Wide(header.substr(0, header.size() - 1)) + L")";
    }
  }
  for (auto name = columns.begin(); name != columns.end(); ++name) {
    if (std::find(name + 1, columns.end(), *name) != columns.end())
      return L"the header names " + Wide(*name) + L" twice";
  }
  if (!has("outcome") && !has("verified")) return L"the header names neither outcome nor verified";
  return {};
}

// The lines of a record whose every line is whole.
ParsedRecord ParseWhole(std::string_view bytes, const std::vector<BatchRow>& rows) {
  ParsedRecord parsed;
  if (bytes.empty()) return parsed;
  const auto problem = [&parsed](std::size_t line, const std::wstring& why) {
    parsed.problems.push_back(L"line " + std::to_wstring(line) + L": " + why);
    return std::move(parsed);
  };
  const CsvRecords csv = ParseCsv(bytes);
  if (!csv.error.empty()) return problem(csv.errorLine, csv.error);
  if (csv.records.empty()) return problem(1, L"the header line is missing");
  parsed.columns.clear();
  if (const std::wstring why = HeaderProblem(csv.records.front().fields, parsed.columns); !why.empty()) {
    return problem(csv.records.front().line, why);
  }
  parsed.hasHeader = true;
  for (std::size_t i = 1; i < csv.records.size(); ++i) {
    RecordLine line;
    const Fields fields(parsed.columns, csv.records[i].fields);
    const std::wstring why = LineProblem(fields, csv.records[i].fields.size(), parsed.columns.size(), rows, line);
    if (!why.empty()) return problem(csv.records[i].line, why);
    parsed.record.Add(std::move(line));
  }
  return parsed;
}

// The attempt a cut-off line was about: its row and its dongle, when it names both.
std::optional<RecordLine> AttemptIn(std::string_view cut, const RecordColumns& columns,
                                    const std::vector<BatchRow>& rows) {
  CsvRecords csv = ParseCsv(cut);
  // Cut off inside a quoted text: the fields before it are whole.
  if (!csv.error.empty()) csv = ParseCsv(std::string(cut) + "\"");
  if (!csv.error.empty() || csv.records.size() != 1 || csv.records[0].fields.size() > columns.size()) {
    return std::nullopt;
  }
  std::vector<std::wstring> fields = csv.records[0].fields;
  fields.resize(columns.size());
  const Fields f(columns, fields);
  const BatchRow* row = RowAt(rows, f.Or("line"));
  const auto hid = Decimal(f.Or("hid"));
  const auto uid = row ? NumberOf(row->uid) : std::nullopt;
  const auto block = row ? NumberOf(row->block) : std::nullopt;
  // The hid's field may itself be cut off: only a field followed by the next one is whole.
  const auto at = std::find(columns.begin(), columns.end(), "hid");
  const bool hidWhole =
      at != columns.end() && static_cast<std::size_t>(at - columns.begin()) + 1 < csv.records[0].fields.size();
  if (!row || !hid || !hidWhole || !uid || !block) return std::nullopt;
  return RecordLine{.line = row->line,
                    .uid = *uid,
                    .hardwareId = hid,
                    .block = *block,
                    .text = row->text,
                    .hex = row->hex,
                    .result = std::nullopt,
                    .outcome = Outcome::Writing,
                    .time = {}};
}

}  // namespace

RecordColumns NewRecordColumns() {
  RecordColumns columns;
  for (const RecordColumn& column : kRecordColumns) columns.emplace_back(column.name);
  return columns;
}

std::string RecordHeader(const RecordColumns& columns) {
  std::string header;
  for (const std::string& name : columns) header += (header.empty() ? "" : ",") + name;
  return header + "\n";
}

std::string RecordText(const RecordLine& line, const RecordColumns& columns, const StationOptions& options) {
  std::vector<std::wstring> fields;
  for (const std::string& name : columns) fields.push_back(Field(line, options, name));
  return ToUtf8(CsvLine(fields)) + "\n";
}

std::wstring ReadableTime(std::string_view time) {
  std::wstring readable(time.begin(), time.end());
  if (readable.size() == 20) readable = readable.substr(0, 10) + L" " + readable.substr(11, 8) + L" UTC";
  return readable;
}

void StationRecord::Add(RecordLine line) {
  lines_.push_back(std::move(line));
  const RecordLine& added = lines_.back();
  if (added.hardwareId) lastByHardware_[*added.hardwareId] = lines_.size() - 1;
  if (added.outcome != Outcome::Verified) return;
  doneByLine_[added.line] = lines_.size() - 1;
  if (added.hardwareId) doneByHardware_[*added.hardwareId] = lines_.size() - 1;
}

std::vector<const RecordLine*> StationRecord::Attempts() const {
  std::vector<const RecordLine*> attempts;
  for (const auto& [hid, index] : lastByHardware_) {
    const RecordLine& last = lines_[index];
    if (last.outcome == Outcome::Writing && !Done(last.line)) attempts.push_back(&last);
  }
  std::sort(attempts.begin(), attempts.end(),
            [](const RecordLine* a, const RecordLine* b) { return a->line < b->line; });
  return attempts;
}

const RecordLine* StationRecord::AttemptOn(std::int32_t hardwareId) const {
  const auto found = lastByHardware_.find(hardwareId);
  if (found == lastByHardware_.end()) return nullptr;
  const RecordLine& last = lines_[found->second];
  return last.outcome == Outcome::Writing && !Done(last.line) ? &last : nullptr;
}

std::vector<std::size_t> StationRecord::RowsToDo(const std::vector<BatchRow>& rows) const {
  std::vector<std::size_t> held;
  for (const RecordLine* attempt : Attempts()) held.push_back(attempt->line);
  std::vector<std::size_t> places;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!Done(rows[i].line) && std::find(held.begin(), held.end(), rows[i].line) == held.end()) places.push_back(i);
  }
  return places;
}

const RecordLine* StationRecord::DoneBy(std::int32_t hardwareId) const {
  const auto found = doneByHardware_.find(hardwareId);
  return found == doneByHardware_.end() ? nullptr : &lines_[found->second];
}

RecordCounts StationRecord::Counts() const {
  RecordCounts counts{.done = doneByLine_.size()};
  const auto count = [&counts](const RecordLine& line) {
    if (line.outcome == Outcome::Unverified) ++counts.unverified;
    if (line.outcome == Outcome::Failed) ++counts.failed;
  };
  for (const auto& [hid, index] : lastByHardware_) count(lines_[index]);
  for (const RecordLine& line : lines_) {
    if (!line.hardwareId) count(line);
  }
  return counts;
}

ParsedRecord ParseRecord(std::string_view bytes, const std::vector<BatchRow>& rows) {
  const std::size_t end = bytes.rfind('\n') == std::string_view::npos ? 0 : bytes.rfind('\n') + 1;
  if (end == bytes.size()) return ParseWhole(bytes, rows);
  // The last line has no line end: whole when it reads as a line, cut off otherwise.
  ParsedRecord whole = ParseWhole(std::string(bytes) + "\n", rows);
  if (whole.problems.empty()) {
    whole.needsLineEnd = true;
    return whole;
  }
  ParsedRecord parsed = ParseWhole(bytes.substr(0, end), rows);
  if (!parsed.problems.empty()) return parsed;
  parsed.cutOff = std::string(bytes.substr(end));
  parsed.keptLength = end;
  parsed.cutOffAttempt = AttemptIn(parsed.cutOff, parsed.columns, rows);
  return parsed;
}
