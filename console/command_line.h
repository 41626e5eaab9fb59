// The command line of tessik.exe read by the command table: which command, its options
// and words, or why they are bad usage.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_file.h"
#include "console/arguments.h"

struct ParsedArguments {
  std::optional<Arguments> arguments;
  std::wstring error;      // why the words are bad usage, when there are no arguments
  bool json = false;       // --json was among them, so that bad usage is answered in JSON too
  bool noCommand = false;  // no words but the common options: the short usage is shown
};

// The words after the program name.
ParsedArguments ParseArguments(const std::vector<std::wstring>& words);

// What is wrong with the command's arguments (each option's check) and, for a batch, the
// file's rows, one line each; empty when it can run. Checked before the library is loaded,
// so that bad usage calls nothing.
std::vector<std::wstring> UsageProblems(const Arguments& arguments, const ParsedBatchFile& file, unsigned codePage);
// The options' checks alone: bad usage, which the help explains.
std::vector<std::wstring> OptionProblems(const Arguments& arguments, unsigned codePage);
