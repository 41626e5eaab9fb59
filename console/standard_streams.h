// Standard output, standard error and standard input of a console program:
// a console gets UTF-16 through WriteConsoleW, a pipe or a file UTF-8.
#pragma once

#include <optional>
#include <string>

#include "console/operations.h"

class StandardStreams final : public Output {
 public:
  void Result(std::wstring_view line) override;
  void Log(std::wstring_view line) override;
  bool LogIsConsole() const override;
};

// One line of standard input without its line end, UTF-8 (a BOM accepted) unless
// it is a console. Nothing when it is not valid UTF-8 or cannot be read.
std::optional<std::wstring> ReadInputLine();
