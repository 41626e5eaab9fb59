#include "console/arguments.h"

#include <algorithm>

#include "console/tessik_commands.h"

namespace {

bool IsHelp(const std::wstring& word) { return word == L"--help" || word == L"-h" || word == L"/?"; }

}  // namespace

std::wstring TextProblem(std::wstring_view text) {
  if (text.size() > kTextLimit) {
    return L"the text has " + std::to_wstring(text.size()) + L" characters; at most " + std::to_wstring(kTextLimit) +
           L" fit";
  }
  for (const wchar_t c : text) {
    if (c == L'\r' || c == L'\n') return L"the text holds a line break";
    if (c == L'\0') return L"the text holds a zero character";
  }
  return {};
}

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
  GivenOptions given;
  std::size_t i = 0;
  // Before the command: help, the version, and the options every command takes.
  for (; i < words.size(); ++i) {
    const std::wstring& word = words[i];
    if (IsHelp(word)) {
      Arguments help;
      if (i + 2 == words.size()) help.topic = TessikCommandOf(words[i + 1]);
      if (i + 1 < words.size() && !help.topic) return bad(L"--help takes nothing after it but a command");
      return good(help);
    }
    if (word == L"--version") {
      if (words.size() > 1) return bad(L"--version takes nothing after it");
      Arguments version;
      version.version = true;
      return good(version);
    }
    if (word != L"--json" && word != L"--quiet") break;
    if (given.contains(word)) return bad(L"the option " + word + L" is given twice");
    given[word];
  }
  if (i >= words.size()) return bad(L"no command given");
  const std::wstring& first = words[i++];
  if (first == L"help") {
    Arguments help;
    if (i < words.size()) {
      help.topic = TessikCommandOf(words[i]);
      if (!help.topic) return bad(L"unknown command '" + words[i] + L"'");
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
  options.insert(options.end(), {{L"--json", false, false}, {L"--quiet", false, false}});
  Words positional;   // words that are no option
  Words afterDashes;  // words after --
  bool optionsEnded = false;
  for (; i < words.size(); ++i) {
    const std::wstring& word = words[i];
    if (optionsEnded) {
      afterDashes.push_back(word);
      continue;
    }
    if (word == L"--") {
      optionsEnded = true;
      continue;
    }
    if (!word.starts_with(L"-") || word == L"-") {
      positional.push_back(word);
      continue;
    }
    if (IsHelp(word)) {
      Arguments help;
      help.topic = command;
      return good(help);
    }
    const std::size_t equals = word.find(L'=');
    const std::wstring name = word.substr(0, equals);
    const auto option =
        std::find_if(options.begin(), options.end(), [&name](const Option& o) { return name == o.name; });
    if (option == options.end()) return bad(L"'" + first + L"' does not take the option '" + name + L"'");
    if (given.contains(name)) return bad(L"the option " + name + L" is given twice");
    std::wstring value;
    if (option->hasValue && equals != std::wstring::npos) {
      value = word.substr(equals + 1);
    } else if (option->hasValue) {
      if (i + 1 >= words.size()) return bad(L"the option " + name + L" needs a value");
      value = words[++i];
    } else if (equals != std::wstring::npos) {
      return bad(L"the option " + name + L" takes no value");
    }
    given[name] = value;
  }
  for (const Option& o : options) {
    if (o.required && !given.contains(o.name)) return bad(L"'" + first + L"' needs the option " + o.name);
  }

  // Only the command's own options are given, so the others keep their defaults.
  const auto valueOf = [&given](const wchar_t* name) {
    const auto found = given.find(name);
    return found == given.end() ? std::wstring() : found->second;
  };
  result.uid = valueOf(L"--uid");
  result.block = valueOf(L"--block");
  result.text = valueOf(L"--text");
  result.hex = given.contains(L"--hex");
  result.json = given.contains(L"--json");
  result.quiet = given.contains(L"--quiet");
  result.check = given.contains(L"--check");
  result.verify = !given.contains(L"--no-verify");
  if (const std::wstring error = command->takeWords(result, given, positional, afterDashes); !error.empty()) {
    return bad(error);
  }
  return good(result);
}
