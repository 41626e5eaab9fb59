// The station's record: one CSV line before each write (the attempt) and one after it
// (the outcome), so that a dongle can be traced to the row it got, and a station that was
// stopped, even killed between the two, goes on where it was. UTF-8 without a BOM, LF
// line ends, a header that names the columns; they are read by name, so that a record
// begun by a version with fewer columns is read and continued in its own columns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_file.h"

// What a station is told at its start, by tessik's command line (whose Arguments are one)
// or by station.exe's: a new option is a member here, with its default, read where it is
// used, and given only where it is set.
struct StationOptions {
  std::wstring record = {};  // the record's file
};

using RecordColumns = std::vector<std::string>;
// The columns of a new record, in their order (station_record.cpp lists them).
RecordColumns NewRecordColumns();
// "line,uid,...\n"
std::string RecordHeader(const RecordColumns& columns);

enum class Outcome {
  Writing,     // the attempt: about to be written, no outcome yet
  Verified,    // written and read back
  Unverified,  // written, but the read-back failed or never came: the dongle may hold the text
  Failed,      // not written (the write failed), or found not to hold the text
};

struct RecordLine {
  std::size_t line = 0;  // the row's line in the batch file
  std::int32_t uid = 0;
  std::optional<std::int32_t> hardwareId;  // none only in records of the version before, for a failed open
  std::int32_t block = 0;
  std::wstring text;
  std::wstring hex = {};               // the row's, when it is given in hex
  std::optional<std::int32_t> result;  // the library result that decided it; none while writing
  Outcome outcome = Outcome::Writing;
  std::string time;  // UTC, "2026-12-19T10:42:05Z"
};

// The line as a station with these options appends it in the record's columns, its LF
// included; a column it does not know stays empty.
std::string RecordText(const RecordLine& line, const RecordColumns& columns, const StationOptions& options);

// "2026-12-19T10:42:05Z" as a person reads it: "2026-12-19 10:42:05 UTC".
std::wstring ReadableTime(std::string_view time);

// How the dongles of a record ended, each counted by its last line.
struct RecordCounts {
  std::size_t done = 0;  // rows verified
  std::size_t unverified = 0;
  std::size_t failed = 0;
};

// What the record holds, and what the station makes of it.
class StationRecord {
 public:
  // Adds a line that was appended to the file.
  void Add(RecordLine line);

  bool Done(std::size_t line) const { return doneByLine_.contains(line); }
  // The places in rows of those neither done nor waiting for the dongle of an attempt, in
  // their order: what the station gives the next dongle.
  std::vector<std::size_t> RowsToDo(const std::vector<BatchRow>& rows) const;
  // The attempts without an outcome, of rows not done: each row waits for its dongle.
  std::vector<const RecordLine*> Attempts() const;
  // The attempt without an outcome on this dongle, if any.
  const RecordLine* AttemptOn(std::int32_t hardwareId) const;
  // The verified line of the dongle with this hardware ID, if it was done.
  const RecordLine* DoneBy(std::int32_t hardwareId) const;
  RecordCounts Counts() const;
  const std::vector<RecordLine>& Lines() const { return lines_; }

 private:
  std::vector<RecordLine> lines_;
  std::map<std::size_t, std::size_t> doneByLine_;       // line in the batch file -> index in lines_
  std::map<std::int32_t, std::size_t> doneByHardware_;  // hardware ID -> index in lines_
  std::map<std::int32_t, std::size_t> lastByHardware_;  // hardware ID -> index in lines_
};

struct ParsedRecord {
  StationRecord record;
  RecordColumns columns = NewRecordColumns();  // the header's, or a new record's
  bool hasHeader = false;                      // false: a new record, its header not written yet
  std::vector<std::wstring> problems;          // by line of the record; then it is not used
  // The last line has no line end: a complete one was saved so, and the next line needs
  // one first; a line cut off (a crash, a power cut) is kept aside and the record cut back.
  bool needsLineEnd = false;
  std::string cutOff;          // the bytes of a cut-off last line
  std::size_t keptLength = 0;  // the record's length without them
  // What the cut-off line was about, when it names a row and a dongle: an attempt without
  // an outcome, to be appended once it is kept aside.
  std::optional<RecordLine> cutOffAttempt;
};

// An existing record's bytes (empty for a new one), each line checked against the rows
// of the batch file it was made from.
ParsedRecord ParseRecord(std::string_view bytes, const std::vector<BatchRow>& rows);
