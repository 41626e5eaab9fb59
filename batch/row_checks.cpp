#include "batch/row_checks.h"

#include "app/block_commands.h"
#include "batch/block_hex.h"
#include "batch/block_run.h"
#include "device/blocks.h"
#include "runtime/exception.h"
#include "runtime/str_to_int.h"

std::wstring TextProblem(std::wstring_view text) {
  if (text.size() > kTextLimit) {
    return L"the text has " + std::to_wstring(text.size()) + L" characters; at most " + std::to_wstring(kTextLimit) +
           L" fit";
  }
  for (const wchar_t c : text) {
    if (c == L'\r' || c == L'\n') return L"the text holds a line break";
    if (c == L'\0') return L"the text holds a zero character";
  }
  return {};
}

std::wstring NumberProblem(const std::wstring& typed, unsigned) {
  try {
    StrToInt(typed);
    return {};
  } catch (const EConvertError& error) {
    return WithFullStop(error.Message());
  }
}

std::wstring TextBytesProblem(const std::wstring& text, unsigned codePage) {
  if (std::wstring problem = TextProblem(text); !problem.empty()) return problem;
  try {
    BlockBytes(text, codePage);
    return {};
  } catch (const EEncodingError& error) {
    return WithFullStop(error.Message());
  }
}

std::vector<FileProblem> BatchFileProblems(const ParsedBatchFile& file, unsigned codePage) {
  std::vector<FileProblem> problems;
  if (file.error) problems.push_back({file.error->line, 0, file.error->reason});
  const auto note = [&problems](std::size_t line, std::size_t column, std::wstring reason) {
    if (!reason.empty()) problems.push_back({line, column, std::move(reason)});
  };
  for (const BatchRow& row : file.rows) {
    note(row.line, 1, NumberProblem(row.uid, codePage));
    note(row.line, 2, NumberProblem(row.block, codePage));
    note(row.line, 3, TextBytesProblem(row.text, codePage));
    note(row.line, 4, HexProblem(row.hex));
    if (!row.text.empty() && !row.hex.empty()) note(row.line, 0, L"a row gives its text or its bytes in hex, not both");
  }
  return problems;
}
