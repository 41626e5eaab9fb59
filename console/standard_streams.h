// Standard output, standard error and standard input of a console program:
// a console gets UTF-16 through WriteConsoleW, a pipe or a file UTF-8 with LF line ends.
#pragma once

#include <optional>
#include <string>

#include "console/input_line.h"
#include "console/operations.h"
#include "console/result_lines.h"

class StandardStreams final : public Output {
 public:
  StandardStreams();
  StandardStreams(const StandardStreams&) = delete;
  StandardStreams& operator=(const StandardStreams&) = delete;

  // A result that cannot be written is remembered: the run then fails.
  void Result(std::wstring_view line) override;
  // The log is for people: a log line that cannot be written is let go.
  void Log(std::wstring_view line) override;
  bool LogIsConsole() const override;
  // On a console the line is rewritten in place until the next log line.
  void Progress(std::wstring_view line) override;

  // Why the results could not all be written to standard output, and how far they got;
  // "" when all were.
  std::wstring ResultFailure() const { return results_.Failure(); }

 private:
  // The standard handles (HANDLEs) as at the start: nothing here changes them.
  void* output_;
  void* log_;
  bool outputIsConsole_;
  bool logIsConsole_;
  ResultLines results_;
  std::size_t progressWidth_ = 0;  // of the status line on the console, 0 when there is none
};

// Standard input as a source of lines: a console, a pipe (one whose writer has gone has
// ended) or a file.
InputSource StandardInput();

// The rows of a batch file, which an editor or a spreadsheet may hold open for writing
// meanwhile. Nothing, and the reason, when it cannot be opened or is a device, not a file.
std::optional<InputRows> ReadFileRows(const std::wstring& name, std::wstring& whyNot);
