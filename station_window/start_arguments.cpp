#include "station_window/start_arguments.h"

StartArguments ReadStartArguments(const std::vector<std::wstring>& arguments) {
  if (arguments.empty()) return {};
  std::optional<std::wstring> file;
  std::optional<std::wstring> record;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::wstring& argument = arguments[i];
    if (argument == L"--record") {
      if (i + 1 == arguments.size()) return {.files = std::nullopt, .problem = L"--record needs the record's file"};
      if (record) return {.files = std::nullopt, .problem = L"--record is given twice"};
      record = arguments[++i];
    } else if (argument.starts_with(L"--")) {
      return {.files = std::nullopt, .problem = L"unknown option " + argument};
    } else if (file) {
      return {.files = std::nullopt, .problem = L"one work list only: " + *file + L" and " + argument};
    } else {
      file = argument;
    }
  }
  if (!file) return {.files = std::nullopt, .problem = L"the work list is missing"};
  if (!record) return {.files = std::nullopt, .problem = L"--record RECORD is missing"};
  if (file->empty() || record->empty()) return {.files = std::nullopt, .problem = L"a file's name is empty"};
  return {.files = StationFiles{*file, *record}, .problem = {}};
}
