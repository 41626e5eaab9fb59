// The batch file: CSV as RFC 4180 (quoted fields may hold commas and doubled
// quotes), UTF-8 with or without a BOM, a header line uid,block,text, and one
// dongle operation per row. A text holds no line break.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct BatchRow {
  std::size_t line = 0;  // in the file, counted from 1, for messages
  std::wstring uid;      // as written: number entry converts it
  std::wstring block;
  std::wstring text;
};

struct BatchFileError {
  std::size_t line = 0;
  std::wstring reason;
};

struct ParsedBatchFile {
  std::vector<BatchRow> rows;
  std::optional<BatchFileError> error;  // then rows is empty: nothing may be written
};

ParsedBatchFile ParseBatchFile(std::string_view bytes);
