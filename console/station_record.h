// The station's record: one CSV line per dongle that was written or tried, so that a
// dongle can be traced to the row it got, and a station that was stopped goes on where
// it was. UTF-8 without a BOM, LF line ends, the header kRecordHeader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/batch_file.h"

inline constexpr std::string_view kRecordHeader = "line,uid,hid,block,text,result,verified,time";

struct RecordLine {
  std::size_t line = 0;  // the row's line in the batch file
  std::int32_t uid = 0;
  std::optional<std::int32_t> hardwareId;  // none when the open failed
  std::int32_t block = 0;
  std::wstring text;
  std::int32_t result = 0;  // the library result that decided it
  bool verified = false;
  std::string time;  // UTC, "2026-12-19T10:42:05Z"
};

// The line as it is appended, its LF included.
std::string RecordText(const RecordLine& line);

// "2026-12-19T10:42:05Z" as a person reads it: "2026-12-19 10:42:05 UTC".
std::wstring ReadableTime(std::string_view time);

// What the record holds, and what the station makes of it.
class StationRecord {
 public:
  // Adds a line that was appended to the file.
  void Add(RecordLine line);

  bool Done(std::size_t line) const { return doneByLine_.contains(line); }
  // The places in rows of those not done yet, in their order: what the station does next.
  std::vector<std::size_t> RowsToDo(const std::vector<BatchRow>& rows) const;
  // The verified line of the dongle with this hardware ID, if it was done.
  const RecordLine* DoneBy(std::int32_t hardwareId) const;
  // Lines that did not end verified: the dongles that failed.
  std::size_t FailedDongles() const { return lines_.size() - doneByLine_.size(); }
  const std::vector<RecordLine>& Lines() const { return lines_; }

 private:
  std::vector<RecordLine> lines_;
  std::map<std::size_t, std::size_t> doneByLine_;       // line in the batch file -> index in lines_
  std::map<std::int32_t, std::size_t> doneByHardware_;  // hardware ID -> index in lines_
};

struct ParsedRecord {
  StationRecord record;
  std::vector<std::wstring> problems;  // by line of the record; then it is not used
};

// An existing record's bytes (empty for a new one), each line checked against the rows
// of the batch file it was made from.
ParsedRecord ParseRecord(std::string_view bytes, const std::vector<BatchRow>& rows);
