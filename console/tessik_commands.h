// tessik's commands, one row each: its word, options, help and what it runs. The word
// lookup, the option parsing, both helps, the check before the library is loaded and
// the dispatch are all read from here. The window's commands (app/commands.h) are in it
// under their list's words: write and read with rows of their own, every other one
// through the generic runner, with an option for each prompt it asks.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/commands.h"
#include "console/arguments.h"
#include "console/batch_file.h"
#include "console/exit_code.h"

class Output;

// A value is given as --name=value or as the next word, taken as it is, so a UID such as
// -1163005939 is a value, not an option.
struct Option {
  const wchar_t* name;
  bool hasValue;
  bool required;
};

using GivenOptions = std::map<std::wstring, std::wstring>;
using Words = std::vector<std::wstring>;

struct TessikCommand {
  std::wstring word;
  std::vector<Option> options = {};     // besides --json and --quiet, which every command takes
  std::wstring synopsis = {};           // the general help's usage line: what follows the word ...
  std::wstring summary = {};            // ... and what it does
  std::wstring help = {};               // tessik help WORD
  const CommandInfo* window = nullptr;  // the window's command it runs, if it runs one
  // Its one word names a CSV file (- for standard input), read and checked whole before
  // the library is loaded: one bad row and nothing is written.
  bool readsFile = false;
  // Takes the words that are no options into arguments: why they are bad usage, or "".
  std::wstring (*takeWords)(Arguments& arguments, const GivenOptions& given, const Words& positional,
                            const Words& afterDashes);
  // What is wrong with the arguments (and a file's rows), one line each; see UsageProblems.
  std::vector<std::wstring> (*problems)(const Arguments& arguments, const ParsedBatchFile& file, unsigned codePage);
  ExitCode (*run)(const Arguments& arguments, const ParsedBatchFile& file, unsigned codePage, Output& output);
};

// The row of a window's command that has none of the console's own: a required option for
// each prompt it asks, run by RunWindowCommand.
TessikCommand WindowCommandRow(const CommandInfo& command);

// Every command, in the order of the general help.
const std::vector<TessikCommand>& TessikCommands();

// The command of a word, or nullptr.
const TessikCommand* TessikCommandOf(std::wstring_view word);

// The --help text: of one command, or the general one.
std::wstring UsageText(const TessikCommand* topic = nullptr);
