// tessik's commands, one row each: its word, options, help and what it runs. The word
// lookup, the option parsing, both helps, the check before the library is loaded and
// the dispatch are all read from here, and each option is a row of its own too. The window's commands (app/commands.h)
// are in it under their list's words: write and read with rows of their own, every other one through the generic
// runner, with an option for each prompt it asks.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/commands.h"
#include "batch/batch_file.h"
#include "batch/exit_code.h"
#include "console/arguments.h"
#include "console/command_row.h"

class Output;

// The options every command takes, also before the command's word.
const std::vector<Option>& CommonOptions();

// What follows the word in a usage line: "--uid UID --block N [--hex]".
std::wstring SynopsisOf(const TessikCommand& command);

// The row of a window's command that has none of the console's own: a required option for
// each prompt it asks, run by RunWindowCommand.
TessikCommand WindowCommandRow(const CommandInfo& command);

// Every command, in the order of the general help.
const std::vector<TessikCommand>& TessikCommands();

// The command of a word, or nullptr.
const TessikCommand* TessikCommandOf(std::wstring_view word);

// The --help text: of one command, or the general one.
std::wstring UsageText(const TessikCommand* topic = nullptr);

// What tessik alone prints: the usage line of each command.
std::wstring ShortUsage();
