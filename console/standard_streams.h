// Standard output, standard error and standard input of a console program:
// a console gets UTF-16 through WriteConsoleW, a pipe or a file UTF-8.
#pragma once

#include <optional>
#include <string>

#include "console/input_line.h"
#include "console/operations.h"

class StandardStreams final : public Output {
 public:
  // A result that cannot be written is remembered: the run then fails.
  void Result(std::wstring_view line) override;
  // The log is for people: a log line that cannot be written is let go.
  void Log(std::wstring_view line) override;
  bool LogIsConsole() const override;
  // On a console the line is rewritten in place until the next log line.
  void Progress(std::wstring_view line) override;

  // Why a result could not be written to standard output, or "" when all were.
  const std::wstring& ResultFailure() const { return resultFailure_; }

 private:
  std::wstring resultFailure_;
  std::size_t progressWidth_ = 0;  // of the status line on the console, 0 when there is none
};

// The first line of standard input without its line end, UTF-8 (a BOM accepted)
// unless it is a console.
InputLine ReadInputLine();

// All of standard input, e.g. a CSV file piped in; nothing and why when it cannot be read.
std::optional<std::string> ReadAllInput(std::wstring& whyNot);
