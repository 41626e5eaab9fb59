// An Output that keeps what a command printed, for the console tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/operations.h"

class RecordingOutput final : public Output {
 public:
  void Result(std::wstring_view line) override { results.emplace_back(line); }
  void Log(std::wstring_view line) override { log.emplace_back(line); }
  bool LogIsConsole() const override { return false; }
  std::vector<std::wstring> results;
  std::vector<std::wstring> log;
};
