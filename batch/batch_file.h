// The batch file: CSV as RFC 4180 (quoted fields may hold commas and doubled
// quotes), UTF-8 with or without a BOM, a header line uid,block,text, and one
// dongle operation per row. A text holds no line break. The header
// uid,block,text,hex adds a column for a block's bytes in hexadecimal, which a
// row gives instead of a text (a dump writes it for the blocks no text gives back).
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
  std::wstring hex = {};  // empty: the bytes are the text's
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
