// The commands of tessik.exe, run through the window's block commands with a
// ConsoleHost. Library binding, the command line and the streams are the caller's.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/arguments.h"
#include "console/batch_file.h"
#include "console/console_host.h"
#include "console/exit_code.h"
#include "console/library_calls.h"

// Standard output carries results only; the log lines go to standard error.
class Output {
 public:
  virtual void Result(std::wstring_view line) = 0;
  virtual void Log(std::wstring_view line) = 0;
  virtual bool LogIsConsole() const = 0;

 protected:
  ~Output() = default;
};

// One run of WriteBlock or ReadBlock with the prompts answered.
struct BlockRun {
  Failure failure = Failure::None;
  std::wstring message;  // what ended it: the last log line or the error's message
  LibraryCalls calls;
  // The bytes handed to TSK_Write and the text TSK_Read gave back, for verifying.
  std::optional<std::string> bytesWritten;
  std::optional<std::string> bytesRead;
  std::optional<std::wstring> textRead;
};
// codePage is the one the library speaks.
BlockRun RunBlock(BlockOperation operation, const PromptAnswers& answers, unsigned codePage, const LogSink& log);

// What is wrong with the command's arguments (and, for a batch, the file's rows), one line
// each; empty when it can run. Checked before the library is loaded, so that bad usage
// calls nothing.
std::vector<std::wstring> UsageProblems(const Arguments& arguments, const ParsedBatchFile& file, unsigned codePage);

// The commands; write takes its text in arguments.text, already read when it came from input.
ExitCode RunFind(const Arguments& arguments, Output& output);
ExitCode RunWrite(const Arguments& arguments, unsigned codePage, Output& output);
ExitCode RunRead(const Arguments& arguments, unsigned codePage, Output& output);
// A file that did not parse stops it before anything is written.
ExitCode RunBatch(const Arguments& arguments, const ParsedBatchFile& file, unsigned codePage, Output& output);

// An error's message as the window's error box shows it: ending in a full stop.
std::wstring WithFullStop(std::wstring message);
