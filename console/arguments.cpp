#include "console/arguments.h"

#include <map>

namespace {

struct CommandWord {
  const wchar_t* word;
  CommandName command;
};
constexpr CommandWord kCommands[] = {
    {L"find", CommandName::Find},
    {L"write", CommandName::Write},
    {L"read", CommandName::Read},
    {L"batch", CommandName::Batch},
};

// The options each command takes; those with a value take the next word as it is,
// so a UID such as -1163005939 is a value, not an option.
struct Option {
  const wchar_t* name;
  bool hasValue;
  bool required;
};

std::vector<Option> OptionsOf(CommandName command) {
  switch (command) {
    case CommandName::Find: return {{L"--json", false, false}};
    case CommandName::Write:
      return {{L"--uid", true, true}, {L"--block", true, true}, {L"--text", true, true}, {L"--json", false, false}};
    case CommandName::Read:
      return {{L"--uid", true, true}, {L"--block", true, true}, {L"--hex", false, false}, {L"--json", false, false}};
    case CommandName::Batch: return {{L"--no-verify", false, false}, {L"--json", false, false}};
    case CommandName::Help:
    case CommandName::Version: break;
  }
  return {};
}

ParsedArguments Bad(std::wstring error) { return {std::nullopt, std::move(error)}; }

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
  if (words.empty()) return Bad(L"no command given");
  const std::wstring& first = words[0];
  if (first == L"--help" || first == L"-h" || first == L"/?") {
    if (words.size() > 1) return Bad(L"--help takes nothing after it");
    Arguments help;
    help.command = CommandName::Help;
    return {help, {}};
  }
  if (first == L"--version") {
    if (words.size() > 1) return Bad(L"--version takes nothing after it");
    Arguments version;
    version.command = CommandName::Version;
    return {version, {}};
  }

  Arguments result;
  bool known = false;
  for (const CommandWord& c : kCommands) {
    if (first == c.word) {
      result.command = c.command;
      known = true;
    }
  }
  if (!known) return Bad(L"unknown command '" + first + L"'");

  const std::vector<Option> options = OptionsOf(result.command);
  std::map<std::wstring, std::wstring> given;
  bool fileGiven = false;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::wstring& word = words[i];
    const Option* option = nullptr;
    for (const Option& o : options) {
      if (word == o.name) option = &o;
    }
    if (option == nullptr) {
      if (result.command == CommandName::Batch && !fileGiven && !word.starts_with(L"--")) {
        result.file = word;
        fileGiven = true;
        continue;
      }
      if (word.starts_with(L"-")) return Bad(L"'" + first + L"' does not take the option '" + word + L"'");
      return Bad(L"unexpected word '" + word + L"'");
    }
    if (given.contains(option->name)) return Bad(L"the option " + word + L" is given twice");
    std::wstring value;
    if (option->hasValue) {
      if (i + 1 >= words.size()) return Bad(L"the option " + word + L" needs a value");
      value = words[++i];
    }
    given[option->name] = value;
  }
  for (const Option& o : options) {
    if (o.required && !given.contains(o.name)) return Bad(L"'" + first + L"' needs the option " + o.name);
  }
  if (result.command == CommandName::Batch && !fileGiven) return Bad(L"'batch' needs the name of a CSV file");

  result.uid = given[L"--uid"];
  result.block = given[L"--block"];
  result.hex = given.contains(L"--hex");
  result.json = given.contains(L"--json");
  result.verify = !given.contains(L"--no-verify");
  if (result.command == CommandName::Write) {
    result.text = given[L"--text"];
    if (result.text == L"-") {
      result.textFromInput = true;
      result.text.clear();
    } else if (const std::wstring problem = TextProblem(result.text); !problem.empty()) {
      return Bad(problem);
    }
  }
  return {result, {}};
}

std::wstring UsageText() {
  return L"Usage:\n"
         L"  tessik find                                  prints the number of attached dongles\n"
         L"  tessik write --uid UID --block N --text TEXT writes TEXT into block N of dongle UID\n"
         L"                                               (--text - reads one line from standard input)\n"
         L"  tessik read  --uid UID --block N [--hex]     prints the block's text (or its 512 bytes as hex)\n"
         L"  tessik batch FILE [--no-verify]              writes every row of a CSV file (uid,block,text),\n"
         L"                                               reads each back and compares\n"
         L"  tessik --help | --version\n"
         L"\n"
         L"--json prints one JSON object per operation on standard output instead of the result.\n"
         L"UID and N are integers as the window's prompts take them (-3, $1F, 0x1F); a text has at\n"
         L"most 255 characters. The log lines go to standard error.\n"
         L"\n"
         L"Exit codes:\n"
         L"  0  success\n"
         L"  1  the library reported an error or found no dongle\n"
         L"  2  bad usage, or a number or text that does not convert\n"
         L"  3  Tessik.dll could not be loaded or lacks an entry the command needs\n"
         L"  4  a batch row failed to verify\n"
         L"A batch ends with the highest code of its failed rows.\n";
}
