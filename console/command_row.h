// One row of tessik's command table and of its options: what the table (console/tessik_commands.h)
// is made of, and what a command reads its counts with. Below the table and the commands, so
// that a command can read its options without the table that names it.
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

class Output;

// A count's values: a whole number from 0 to most; byDefault when the option is not given.
struct Count {
  std::int64_t most;
  std::optional<std::int64_t> byDefault = std::nullopt;
};

// An option of a command, one row that the parser, the check before the library is
// loaded, the synopsis, the usage line and the help are all read from. A value is given
// as --name=value or as the next word, taken as it is, so a UID such as -1163005939 is a
// value, not an option. Given twice, an option counts once, with its last value.
struct Option {
  const wchar_t* name;
  bool hasValue;
  bool required;
  const wchar_t* placeholder = L"";          // its value in the synopsis: --uid UID
  std::wstring help = {};                    // its line in the help ...
  std::wstring range = {};                   // ... and what it may be, said after it in brackets
  std::wstring Arguments::*value = nullptr;  // where its value goes
  bool Arguments::*flag = nullptr;           // a flag: set to flagValue when given
  bool flagValue = true;
  // Why the value the command got (from the option or elsewhere) cannot be used, or "".
  std::wstring (*check)(const std::wstring& value, unsigned codePage) = nullptr;
  const wchar_t* shortName = nullptr;  // -q
  // Not required, since the value may come after -- instead, but shown as if it were.
  bool orAfterDashes = false;
  std::optional<Count> count = std::nullopt;  // see CountOption
};

// An option whose value is a count, --wait SECONDS: its range in the help and its check
// come from count, its value from CountOf.
Option CountOption(const wchar_t* name, const wchar_t* placeholder, std::wstring help, Count count);

using GivenOptions = std::map<std::wstring, std::wstring>;
using Words = std::vector<std::wstring>;

struct TessikCommand {
  std::wstring word;
  std::vector<Option> options = {};     // besides the common ones
  std::wstring operands = {};           // the words that are no options, in the synopsis: FILE
  std::wstring summary = {};            // the general help's line: what it does
  std::wstring about = {};              // its help after the usage line: what it does, in full
  const CommandInfo* window = nullptr;  // the window's command it runs, if it runs one
  // Its one word names a CSV file (- for standard input), read and checked whole before
  // the library is loaded: one bad row and nothing is written.
  bool readsFile = false;
  // Takes the words that are no options into arguments: why they are bad usage, or "".
  std::wstring (*takeWords)(Arguments& arguments, const GivenOptions& given, const Words& positional,
                            const Words& afterDashes);
  // What is wrong with a file's rows, one line each, besides the options' own checks.
  std::vector<std::wstring> (*problems)(const Arguments& arguments, const ParsedBatchFile& file, unsigned codePage);
  ExitCode (*run)(const Arguments& arguments, const ParsedBatchFile& file, unsigned codePage, Output& output);
};

// The option of that name (or short name) among options, or nullptr.
const Option* OptionNamed(const std::vector<Option>& options, std::wstring_view name);

// A count as typed: digits only, from 0 to count.most; none otherwise.
std::optional<std::int64_t> CountValue(const std::wstring& typed, const Count& count);

// The value of the command's count of that name: as given, or its default (none when it
// has none). A name that is no count of the command is the caller's fault: logic_error.
std::optional<std::int64_t> CountOf(const Arguments& arguments, std::wstring_view name);
