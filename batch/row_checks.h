// Whether the rows of a batch file and the texts of the commands can be written, checked
// before the library is loaded: a number the prompts take, a text that is one line of a
// block whole in the code page, a hex column that spells a block's bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_file.h"

// Why text cannot be written as one line of a block, or "" when it can.
std::wstring TextProblem(std::wstring_view text);
// Why typed is not a number the prompts take, why text cannot be written whole as one line
// of a block; or "".
std::wstring NumberProblem(const std::wstring& typed, unsigned codePage);
std::wstring TextBytesProblem(const std::wstring& text, unsigned codePage);

// Every problem of a batch file's rows, each where it is: its column 1 to 4 (uid, block,
// text, hex), or 0 for the line.
struct FileProblem {
  std::size_t line = 0;
  std::size_t column = 0;
  std::wstring reason;
};
std::vector<FileProblem> BatchFileProblems(const ParsedBatchFile& file, unsigned codePage);
