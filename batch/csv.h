// CSV as RFC 4180, one record per line: quoted fields may hold commas and doubled
// quotes but no line break. UTF-8, a BOM accepted. The batch file and the station's
// record are read with it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct CsvRecord {
  std::size_t line = 0;  // in the file, counted from 1, for messages
  std::vector<std::wstring> fields;
};

struct CsvRecords {
  std::vector<CsvRecord> records;
  // Why the bytes are not CSV, and where; empty when they are (then records may be empty).
  std::wstring error;
  std::size_t errorLine = 0;
};

// Blank lines, lines of spaces and records of empty fields (,, as spreadsheets export an
// empty line) hold no record.
CsvRecords ParseCsv(std::string_view bytes);

// One record as a line, without its line end: a field that holds a comma, a quote, a line
// break or a space at either end is quoted.
std::wstring CsvLine(const std::vector<std::wstring>& fields);
