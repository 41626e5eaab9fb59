// One run of a block command, as a script sees it: the failure and the words for it, taken
// from the outcome of the window's own block command. Shared by the commands and a batch's
// row steps.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/command_outcome.h"
#include "app/commands.h"
#include "batch/console_host.h"
#include "batch/exit_code.h"

// One run of a block command with the prompts answered, as a script sees it.
struct BlockRun {
  Failure failure = Failure::None;
  std::wstring message;  // what ended it, in words of its own: never the window's log line
  CommandOutcome outcome;
  std::optional<std::wstring> text;  // when it succeeded: outcome.bytes as text (a write's text, a read's)
};
// How a run of command that ended with outcome looks to a script.
BlockRun RunOf(const CommandInfo& command, CommandOutcome outcome, unsigned codePage);
// codePage is the one the library speaks.
BlockRun RunBlock(const CommandInfo& command, const PromptAnswers& answers, unsigned codePage, const LogSink& log);

// "TSK_Open failed with error -1 (FFFFFFFF)"
std::wstring FailedCall(const wchar_t* entry, std::int32_t result);
// Why the command cannot run in this library, or "".
std::wstring MissingOf(const CommandInfo& command);
// An error's message as the window's error box shows it: ending in a full stop.
std::wstring WithFullStop(std::wstring message);
