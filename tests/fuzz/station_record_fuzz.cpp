// Coverage-guided fuzzing of the station's record as it is read when a station starts: a
// record is refused with reasons, or taken whole; a cut-off last line is set apart from
// the lines before it, which are read as they are; and what is taken is what its own
// lines give back, written anew or with one more line appended.
// The input is the record's bytes, made for the rows of a batch file of four rows, the
// last given in hex.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_file.h"
#include "station/station_record.h"

namespace {

const std::vector<BatchRow> kRows = {
    {.line = 2, .uid = L"-1163005939", .block = L"0", .text = L"SN-1"},
    {.line = 3, .uid = L"-1163005939", .block = L"0", .text = L"SN-2"},
    {.line = 5, .uid = L"7", .block = L"4", .text = L"Gr\u00fc\u00dfe, \"quoted\""},
    {.line = 6, .uid = L"7", .block = L"5", .text = L"", .hex = L"6C696E650D0A"},
};

// A record of the version before has no outcome column: its verified "no" stands for both
// ends without a verified text, which give the row to the next dongle alike.
bool oldColumns = false;

bool SameOutcome(Outcome a, Outcome b) {
  const auto plain = [](Outcome o) { return oldColumns && o == Outcome::Unverified ? Outcome::Failed : o; };
  return plain(a) == plain(b);
}

bool Same(const RecordLine& a, const RecordLine& b) {
  return a.line == b.line && a.uid == b.uid && a.hardwareId == b.hardwareId && a.block == b.block && a.text == b.text &&
         a.hex == b.hex && a.result == b.result && SameOutcome(a.outcome, b.outcome) && a.time == b.time;
}

// Column names as any version writes them: the station writes a header only for a new
// record, so an edited header is read, never written again.
bool PlainNames(const RecordColumns& columns) {
  return std::all_of(columns.begin(), columns.end(), [](const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  });
}

void Check(bool holds) {
  if (!holds) std::abort();
}

void CheckSameLines(const StationRecord& got, const std::vector<RecordLine>& expected) {
  Check(got.Lines().size() == expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) Check(Same(got.Lines()[i], expected[i]));
}

// The record written anew from what was taken: the header, then every line.
std::string Written(const ParsedRecord& parsed) {
  std::string bytes = RecordHeader(parsed.columns);
  for (const RecordLine& line : parsed.record.Lines()) bytes += RecordText(line, parsed.columns, {});
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const ParsedRecord parsed = ParseRecord(bytes, kRows);
  if (!parsed.problems.empty()) {
    Check(parsed.record.Lines().empty() || !parsed.problems.front().empty());
    return 0;
  }
  const std::vector<RecordLine>& lines = parsed.record.Lines();
  oldColumns = std::find(parsed.columns.begin(), parsed.columns.end(), "outcome") == parsed.columns.end();
  if (!parsed.cutOff.empty()) {
    // Cut off: the lines before it are those of the record without it.
    Check(parsed.keptLength + parsed.cutOff.size() == bytes.size());
    Check(bytes.substr(parsed.keptLength) == parsed.cutOff);
    const ParsedRecord kept = ParseRecord(bytes.substr(0, parsed.keptLength), kRows);
    Check(kept.problems.empty() && kept.cutOff.empty() && !kept.needsLineEnd);
    CheckSameLines(kept.record, lines);
  }
  if (parsed.needsLineEnd) {
    const ParsedRecord ended = ParseRecord(std::string(bytes) + "\n", kRows);
    Check(ended.problems.empty() && !ended.needsLineEnd && ended.cutOff.empty());
    CheckSameLines(ended.record, lines);
  }
  if (!PlainNames(parsed.columns)) return 0;
  // Written anew in its own columns, the record gives the same lines.
  const std::string again = Written(parsed);
  const ParsedRecord reread = ParseRecord(again, kRows);
  Check(reread.problems.empty() && reread.cutOff.empty() && !reread.needsLineEnd);
  Check(reread.columns == parsed.columns);
  CheckSameLines(reread.record, lines);
  // An attempt appended to it is read back as the last line, the others unchanged.
  if (const std::vector<std::size_t> todo = parsed.record.RowsToDo(kRows); !todo.empty()) {
    const BatchRow& row = kRows[todo.front()];
    const RecordLine attempt{.line = row.line,
                             .uid = std::stoi(std::string(row.uid.begin(), row.uid.end())),
                             .hardwareId = 900001,
                             .block = std::stoi(std::string(row.block.begin(), row.block.end())),
                             .text = row.text,
                             .hex = row.hex,
                             .result = std::nullopt,
                             .outcome = Outcome::Writing,
                             .time = "2027-01-04T21:40:00Z"};
    if (!parsed.record.AttemptOn(900001)) {
      const ParsedRecord appended = ParseRecord(again + RecordText(attempt, parsed.columns, {}), kRows);
      Check(appended.problems.empty());
      std::vector<RecordLine> expected = lines;
      expected.push_back(attempt);
      CheckSameLines(appended.record, expected);
    }
  }
  return 0;
}
