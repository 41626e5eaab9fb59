#include "console/arguments.h"

#include <algorithm>
#include <map>

#include "app/commands.h"

namespace {

CommandName NameOf(CommandId id) {
  switch (id) {
    case CommandId::Write: return CommandName::Write;
    case CommandId::Read: return CommandName::Read;
  }
  return CommandName::Help;
}

// The window's commands under the words of their list, and tessik's own.
std::optional<CommandName> CommandOfWord(std::wstring_view word) {
  if (word == L"find") return CommandName::Find;
  if (word == L"batch") return CommandName::Batch;
  for (const CommandInfo& command : kCommands) {
    if (word == command.word) return NameOf(command.id);
  }
  return std::nullopt;
}

// The options each command takes. A value is given as --name=value or as the next word,
// taken as it is, so a UID such as -1163005939 is a value, not an option.
struct Option {
  const wchar_t* name;
  bool hasValue;
  bool required;
};

std::vector<Option> OptionsOf(CommandName command) {
  const Option json{L"--json", false, false};
  const Option quiet{L"--quiet", false, false};
  switch (command) {
    case CommandName::Find: return {json, quiet};
    case CommandName::Write:
      return {{L"--uid", true, true}, {L"--block", true, true}, {L"--text", true, false}, json, quiet};
    case CommandName::Read:
      return {{L"--uid", true, true}, {L"--block", true, true}, {L"--hex", false, false}, json, quiet};
    case CommandName::Batch: return {{L"--no-verify", false, false}, {L"--check", false, false}, json, quiet};
    case CommandName::Help:
    case CommandName::Version: break;
  }
  return {};
}

bool IsHelp(const std::wstring& word) { return word == L"--help" || word == L"-h" || word == L"/?"; }

}  // namespace

std::wstring WordOf(CommandName command) {
  switch (command) {
    case CommandName::Find: return L"find";
    case CommandName::Write: return CommandOf(CommandId::Write).word;
    case CommandName::Read: return CommandOf(CommandId::Read).word;
    case CommandName::Batch: return L"batch";
    case CommandName::Help:
    case CommandName::Version: break;
  }
  return {};
}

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
  std::map<std::wstring, std::wstring> given;
  std::size_t i = 0;
  // Before the command: help, the version, and the options every command takes.
  for (; i < words.size(); ++i) {
    const std::wstring& word = words[i];
    if (IsHelp(word)) {
      Arguments help;
      if (i + 2 == words.size()) help.topic = CommandOfWord(words[i + 1]);
      if (i + 1 < words.size() && !help.topic) return bad(L"--help takes nothing after it but a command");
      return good(help);
    }
    if (word == L"--version") {
      if (words.size() > 1) return bad(L"--version takes nothing after it");
      Arguments version;
      version.command = CommandName::Version;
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
      help.topic = CommandOfWord(words[i]);
      if (!help.topic) return bad(L"unknown command '" + words[i] + L"'");
      if (i + 1 < words.size()) return bad(L"'help' takes one command at most");
    }
    return good(help);
  }
  const std::optional<CommandName> command = CommandOfWord(first);
  if (!command) {
    return bad(first.starts_with(L"-") ? L"unknown option '" + first + L"'" : L"unknown command '" + first + L"'");
  }
  Arguments result;
  result.command = *command;

  const std::vector<Option> options = OptionsOf(result.command);
  std::vector<std::wstring> positional;   // words that are no option
  std::vector<std::wstring> afterDashes;  // words after --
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
      help.topic = result.command;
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

  result.uid = given[L"--uid"];
  result.block = given[L"--block"];
  result.hex = given.contains(L"--hex");
  result.json = given.contains(L"--json");
  result.quiet = given.contains(L"--quiet");
  result.check = given.contains(L"--check");
  result.verify = !given.contains(L"--no-verify");
  if (result.check && !result.verify) return bad(L"--check writes nothing, so it takes no --no-verify");
  switch (result.command) {
    case CommandName::Batch:
      positional.insert(positional.end(), afterDashes.begin(), afterDashes.end());
      if (positional.empty()) return bad(L"'batch' needs the name of a CSV file, or - for standard input");
      if (positional.size() > 1) return bad(L"unexpected word '" + positional[1] + L"'");
      result.file = positional[0];
      // After --, a file may be called "-".
      result.fileFromInput = result.file == L"-" && afterDashes.empty();
      break;
    case CommandName::Write:
      if (!positional.empty()) return bad(L"unexpected word '" + positional[0] + L"'");
      if (afterDashes.size() > 1) return bad(L"unexpected word '" + afterDashes[1] + L"'");
      if (afterDashes.size() == 1 && given.contains(L"--text")) return bad(L"the text is given twice");
      if (afterDashes.empty() && !given.contains(L"--text")) return bad(L"'write' needs the option --text");
      // The text after -- is taken as it is: "-" there is the text "-".
      result.text = afterDashes.empty() ? given[L"--text"] : afterDashes[0];
      result.textFromInput = afterDashes.empty() && result.text == L"-";
      if (result.textFromInput) {
        result.text.clear();
      } else if (const std::wstring problem = TextProblem(result.text); !problem.empty()) {
        return bad(problem);
      }
      break;
    case CommandName::Find:
    case CommandName::Read:
    case CommandName::Help:
    case CommandName::Version:
      positional.insert(positional.end(), afterDashes.begin(), afterDashes.end());
      if (!positional.empty()) return bad(L"unexpected word '" + positional[0] + L"'");
      break;
  }
  return good(result);
}

std::wstring UsageText(std::optional<CommandName> topic) {
  const std::wstring exitCodes =
      L"\n"
      L"Exit codes:\n"
      L"  0  success\n"
      L"  1  the library reported an error or found no dongle\n"
      L"  2  bad usage, or a number or text that does not convert; nothing was called\n"
      L"  3  Tessik.dll could not be loaded or lacks an entry the command needs\n"
      L"  4  a batch row did not read back as written (with --check: differs)\n"
      L"  5  the result could not be written to standard output\n"
      L"  6  the program itself failed (for example out of memory); its message says what\n"
      L"A batch ends with the highest code of its rows.\n";
  const std::wstring numbers =
      L"UID and N are integers as the window's prompts take them (-3, $1F, 0x1F). A text has at\n"
      L"most 255 characters and, in the system's code page, at most 512 bytes.\n";
  const std::wstring common =
      L"  --json   one JSON object per operation on standard output, on every path\n"
      L"  --quiet  no log lines and no progress on standard error; errors still\n"
      L"An option's value may also be given as --option=value; -- ends the options.\n";
  if (!topic) {
    return L"tessik writes one line of text into a data block of a Tessik dongle and reads it back,\n"
           L"as the window Init TESSIK does: for scripts and for initialising many dongles.\n"
           L"\n"
           L"Usage:\n"
           L"  tessik find                                  prints the number of attached dongles\n"
           L"  tessik write --uid UID --block N --text TEXT writes TEXT into block N of dongle UID\n"
           L"  tessik read  --uid UID --block N [--hex]     prints the block's text (or its 512 bytes as hex)\n"
           L"  tessik batch FILE [--no-verify | --check]    writes every row of a CSV file and reads it back\n"
           L"  tessik help [COMMAND] | COMMAND --help | --version\n"
           L"\n"
           L"Examples:\n"
           L"  tessik find\n"
           L"  tessik write --uid -1163005939 --block 2 --text \"Serial 0042\"\n"
           L"  make-serial | tessik write --uid=0x2 --block=2 --text -\n"
           L"  tessik read --uid -1163005939 --block 2 --json\n"
           L"  tessik batch rows.csv --json\n"
           L"  tessik batch rows.csv --check\n"
           L"\n" +
           common + numbers +
           L"The results go to standard output. The log lines on standard error are the window's:\n"
           L"they show numbers in hexadecimal as it does, so \"Find: 10 tessik;\" means 16 dongles.\n" +
           exitCodes;
  }
  switch (*topic) {
    case CommandName::Find:
      return L"Usage: tessik find [--json] [--quiet]\n"
             L"Prints the number of attached dongles (in decimal; the log line shows it in hexadecimal).\n"
             L"No dongle is exit code 1.\n\n" +
             common + exitCodes;
    case CommandName::Write:
      return L"Usage: tessik write --uid UID --block N --text TEXT [--json] [--quiet]\n"
             L"       tessik write --uid UID --block N [options] -- TEXT\n"
             L"Writes TEXT into block N of the dongle UID, as the window's Write does. --text - reads\n"
             L"the first line of standard input (UTF-8, a BOM accepted; in a console Ctrl+Z at the start\n"
             L"of the line ends the input); input that ends before any text writes nothing (exit 2).\n"
             L"After --, TEXT is taken as it is, also when it starts with -.\n\n" +
             common + numbers + exitCodes;
    case CommandName::Read:
      return L"Usage: tessik read --uid UID --block N [--hex] [--json] [--quiet]\n"
             L"Prints the text of block N of the dongle UID, as the window's Read does; --hex prints all\n"
             L"512 bytes of the block in hexadecimal instead.\n\n" +
             common + numbers + exitCodes;
    case CommandName::Batch:
      return L"Usage: tessik batch FILE [--no-verify | --check] [--json] [--quiet]\n"
             L"Writes each row of the CSV file FILE (- for standard input) and reads it back to compare.\n"
             L"The file: UTF-8 with or without a BOM, the header line uid,block,text, then one row per\n"
             L"dongle operation; quoted fields may hold commas and doubled quotes, a text holds no line\n"
             L"break. Blank lines, lines of spaces and rows whose fields are all empty are skipped.\n"
             L"Every row is checked before the library is loaded: one bad row and nothing is written.\n"
             L"  --no-verify  writes without reading back\n"
             L"  --check      reads each row's block and compares it with the text, never writes;\n"
             L"               ends with \"N match, M differ, K failed\"\n"
             L"A failed row is reported on standard error and the batch goes on with the next one.\n"
             L"When standard output fails, the batch still does every row and then ends with 5.\n\n" +
             common + numbers + exitCodes;
    case CommandName::Help:
    case CommandName::Version: break;
  }
  return UsageText(std::nullopt);
}
