// station.exe's command line: nothing (the window asks for the files), or
// FILE --record RECORD, as a shortcut gives them. Portable, so that it is tested natively.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct StationFiles {
  std::wstring workList;
  std::wstring record;
};

struct StartArguments {
  std::optional<StationFiles> files;  // none: ask for them
  std::wstring problem;               // not empty: the command line is not one of the two
};

inline constexpr const wchar_t* kStationUsage = L"Usage: station.exe [FILE --record RECORD]";

// The arguments after the program's name.
StartArguments ReadStartArguments(const std::vector<std::wstring>& arguments);
