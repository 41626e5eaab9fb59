// The commands of tessik.exe, run through the window's block commands with a
// ConsoleHost. Library binding, the command line and the streams are the caller's.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_outcome.h"
#include "app/commands.h"
#include "batch/batch_file.h"
#include "batch/block_run.h"
#include "batch/console_host.h"
#include "batch/exit_code.h"
#include "batch/row_checks.h"
#include "console/arguments.h"
#include "console/json.h"

// Standard output carries results only; the log lines go to standard error.
class Output {
 public:
  virtual void Result(std::wstring_view line) = 0;
  virtual void Log(std::wstring_view line) = 0;
  virtual bool LogIsConsole() const = 0;
  // A status line that the next one replaces where the log is a console; a log line elsewhere.
  virtual void Progress(std::wstring_view line) { Log(line); }

 protected:
  ~Output() = default;
};

// Every row of a batch file, by its line and column.
std::vector<std::wstring> BatchProblems(const Arguments& arguments, const ParsedBatchFile& file, unsigned codePage);

// What a batch did, for the summary it ends with.
struct BatchCounts {
  std::size_t done = 0;  // written or, with --check, matching
  std::size_t differ = 0;
  std::size_t failed = 0;
  std::size_t notDone = 0;
  bool interrupted = false;
  bool ok = false;
};
JsonObject BatchSummaryJson(const Arguments& arguments, const BatchCounts& counts);
// With --json, what a batch refused before it began prints: an object for each problem of
// its file with its line and column (or, when the file has none, one with reasons), then
// the summary of nothing done.
std::vector<std::wstring> RefusedBatchJson(const Arguments& arguments, const ParsedBatchFile& file, unsigned codePage,
                                           const std::wstring& reasons);

// The commands, with arguments that UsageProblems found nothing wrong with; write takes its
// text in arguments.text, already read when it came from input.
ExitCode RunFind(const Arguments& arguments, Output& output);
ExitCode RunWrite(const Arguments& arguments, unsigned codePage, Output& output);
ExitCode RunRead(const Arguments& arguments, unsigned codePage, Output& output);
ExitCode RunBatch(const Arguments& arguments, const ParsedBatchFile& file, unsigned codePage, Output& output);
// Every block of dongle --uid as a batch file: uid,block,text.
ExitCode RunDump(const Arguments& arguments, unsigned codePage, Output& output);
// Any window's command (arguments.command->window), its prompts answered by --uid, --block
// and --text: prints the text it gave back, if any.
ExitCode RunWindowCommand(const CommandInfo& command, const Arguments& arguments, unsigned codePage, Output& output);

// Runs command. A failure of the program itself (out of memory, an error nobody foresaw)
// is logged with a message of its own that says what failed, and ends with exit code 6.
ExitCode Guarded(const std::function<ExitCode()>& command, Output& output);

// The reasons as one message, "a; b", without the full stop of a reason before the next.
std::wstring JoinedReasons(const std::vector<std::wstring>& reasons);
