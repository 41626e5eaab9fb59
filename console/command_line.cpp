#include "console/command_line.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "console/command_row.h"
#include "console/tessik_commands.h"

namespace {

// Windows' own help switches beside the usual ones.
bool IsHelp(const std::wstring& word) { return word == L"--help" || word == L"-h" || word == L"/?" || word == L"-?"; }

bool IsVersion(const std::wstring& word) { return word == L"--version" || word == L"-V"; }

// Sets what the given options say; the others keep their defaults.
void Apply(const std::vector<Option>& options, const GivenOptions& given, Arguments& arguments) {
  for (const Option& o : options) {
    const auto found = given.find(o.name);
    if (found == given.end()) continue;
    if (o.value != nullptr) arguments.*o.value = found->second;
    else if (o.hasValue) arguments.values[o.name] = found->second;
    if (o.flag != nullptr) arguments.*o.flag = o.flagValue;
  }
}

// Adds "where: problem" unless problem is empty.
void Note(std::vector<std::wstring>& problems, const std::wstring& where, const std::wstring& problem) {
  if (!problem.empty()) problems.push_back(where + L": " + problem);
}

}  // namespace

ParsedArguments ParseArguments(const std::vector<std::wstring>& words) {
  ParsedArguments parsed;
  parsed.json = std::find(words.begin(), words.end(), L"--json") != words.end();
  const auto bad = [&parsed](std::wstring error) {
    parsed.error = std::move(error);
    return parsed;
  };
  const auto good = [&parsed](Arguments arguments) {
    parsed.arguments = std::move(arguments);
    return parsed;
  };
  const std::vector<Option>& common = CommonOptions();
  GivenOptions given;
  std::size_t i = 0;
  // Before the command: help, the version, and the options every command takes.
  for (; i < words.size(); ++i) {
    const std::wstring& word = words[i];
    if (IsHelp(word)) {
      Arguments help;
      // The help of help, as git has it, is the general help: it says what help takes.
      const bool one = i + 2 == words.size();
      if (one) help.topic = TessikCommandOf(words[i + 1]);
      if (i + 1 < words.size() && !help.topic && !(one && words[i + 1] == L"help")) {
        return bad(L"--help takes nothing after it but a command");
      }
      return good(help);
    }
    if (IsVersion(word)) {
      // Only the common flags may come after it: tessik --version --json.
      for (std::size_t j = i + 1; j < words.size(); ++j) {
        const Option* const option = OptionNamed(common, words[j]);
        if (!option || option->hasValue) return bad(L"--version takes nothing after it");
        given[option->name];
      }
      Arguments version;
      version.version = true;
      Apply(common, given, version);
      return good(version);
    }
    const Option* const option = OptionNamed(common, word);
    if (!option) break;
    given[option->name];
  }
  if (i >= words.size()) {
    parsed.noCommand = true;
    return bad(L"no command given");
  }
  const std::wstring& first = words[i++];
  if (first == L"help") {
    Arguments help;
    if (i < words.size()) {
      help.topic = TessikCommandOf(words[i]);
      if (!help.topic && words[i] != L"help") return bad(L"unknown command '" + words[i] + L"'");
      if (i + 1 < words.size()) return bad(L"'help' takes one command at most");
    }
    return good(help);
  }
  const TessikCommand* const command = TessikCommandOf(first);
  if (!command) {
    return bad(first.starts_with(L"-") ? L"unknown option '" + first + L"'" : L"unknown command '" + first + L"'");
  }
  Arguments result;
  result.command = command;

  std::vector<Option> options = command->options;
  options.insert(options.end(), common.begin(), common.end());
  Words positional;   // words that are no option
  Words afterDashes;  // words after --
  bool optionsEnded = false;
  for (; i < words.size(); ++i) {
    const std::wstring& word = words[i];
    if (optionsEnded) {
      afterDashes.push_back(word);
      continue;
    }
    // Before anything else, so that tessik write /? is the help, not a missing --uid.
    if (IsHelp(word)) {
      Arguments help;
      help.topic = command;
      return good(help);
    }
    if (word == L"--") {
      optionsEnded = true;
      continue;
    }
    if (!word.starts_with(L"-") || word == L"-") {
      positional.push_back(word);
      continue;
    }
    const std::size_t equals = word.find(L'=');
    const std::wstring name = word.substr(0, equals);
    const Option* const option = OptionNamed(options, name);
    if (!option) return bad(L"'" + first + L"' does not take the option '" + name + L"'");
    std::wstring value;
    if (option->hasValue && equals != std::wstring::npos) {
      value = word.substr(equals + 1);
    } else if (option->hasValue) {
      if (i + 1 >= words.size()) return bad(L"the option " + std::wstring(option->name) + L" needs a value");
      value = words[++i];
    } else if (equals != std::wstring::npos) {
      return bad(L"the option " + std::wstring(option->name) + L" takes no value");
    }
    // As getopt-based tools do: a wrapper may add an option the caller gave as well.
    given[option->name] = value;
  }
  for (const Option& o : options) {
    if (o.required && !given.contains(o.name)) return bad(L"'" + first + L"' needs the option " + o.name);
  }
  Apply(options, given, result);
  if (const std::wstring error = command->takeWords(result, given, positional, afterDashes); !error.empty()) {
    return bad(error);
  }
  return good(result);
}

std::vector<std::wstring> OptionProblems(const Arguments& arguments, unsigned codePage) {
  std::vector<std::wstring> problems;
  for (const Option& o : arguments.command->options) {
    if (o.check != nullptr && o.value != nullptr) Note(problems, o.name, o.check(arguments.*o.value, codePage));
    const auto typed = arguments.values.find(o.name);
    if (o.count && typed != arguments.values.end() && !CountValue(typed->second, *o.count)) {
      Note(problems, o.name,
           L"'" + typed->second + L"' is not a whole number from 0 to " + std::to_wstring(o.count->most));
    }
  }
  return problems;
}

std::vector<std::wstring> UsageProblems(const Arguments& arguments, const ParsedBatchFile& file, unsigned codePage) {
  std::vector<std::wstring> problems = OptionProblems(arguments, codePage);
  for (std::wstring& problem : arguments.command->problems(arguments, file, codePage)) {
    problems.push_back(std::move(problem));
  }
  return problems;
}
