#include "console/tessik_commands.h"

#include <algorithm>
#include <utility>

#include "console/operations.h"
#include "console/station_command.h"

namespace {

const std::wstring kExitCodes =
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
const std::wstring kNumbers =
    L"UID and N are integers as the window's prompts take them (-3, $1F, 0x1F). A text has at\n"
    L"most " TSK_TEXT(TSK_TEXT_LIMIT) L" characters and, in the system's code page, at most 512 bytes.\n";
const std::wstring kCommonOptions =
    L"  --json   one JSON object per operation on standard output, on every path\n"
    L"  --quiet  no log lines and no progress on standard error; errors still\n"
    L"An option's value may also be given as --option=value; -- ends the options.\n";

std::wstring NoWords(Arguments&, const GivenOptions&, const Words& positional, const Words& afterDashes) {
  if (!positional.empty()) return L"unexpected word '" + positional[0] + L"'";
  if (!afterDashes.empty()) return L"unexpected word '" + afterDashes[0] + L"'";
  return {};
}

// The text after -- is taken as it is: "-" there is the text "-".
std::wstring TextAfterDashes(Arguments& arguments, const GivenOptions& given, const Words& positional,
                             const Words& afterDashes) {
  if (!positional.empty()) return L"unexpected word '" + positional[0] + L"'";
  if (afterDashes.size() > 1) return L"unexpected word '" + afterDashes[1] + L"'";
  const bool textOption = given.contains(L"--text");
  if (afterDashes.size() == 1 && textOption) return L"the text is given twice";
  if (afterDashes.empty() && !textOption) return L"'write' needs the option --text";
  if (!afterDashes.empty()) arguments.text = afterDashes[0];
  arguments.textFromInput = afterDashes.empty() && arguments.text == L"-";
  if (arguments.textFromInput) {
    arguments.text.clear();
    return {};
  }
  return TextProblem(arguments.text);
}

std::wstring FileName(Arguments& arguments, const GivenOptions&, const Words& positional, const Words& afterDashes) {
  if (arguments.check && !arguments.verify) return L"--check writes nothing, so it takes no --no-verify";
  Words names = positional;
  names.insert(names.end(), afterDashes.begin(), afterDashes.end());
  if (names.empty()) return L"'" + arguments.command->word + L"' needs the name of a CSV file, or - for standard input";
  if (names.size() > 1) return L"unexpected word '" + names[1] + L"'";
  arguments.file = names[0];
  // After --, a file may be called "-".
  arguments.fileFromInput = arguments.file == L"-" && afterDashes.empty();
  return {};
}

// The station takes the file as batch does, and its record.
std::wstring StationWords(Arguments& arguments, const GivenOptions& given, const Words& positional,
                          const Words& afterDashes) {
  arguments.record = given.at(L"--record");
  if (given.contains(L"--wait")) arguments.wait = given.at(L"--wait");
  if (arguments.record.empty()) return L"--record needs the name of a file";
  return FileName(arguments, given, positional, afterDashes);
}

std::vector<std::wstring> UidProblems(const Arguments& arguments, const ParsedBatchFile&, unsigned codePage) {
  return AnswerProblems(arguments, {.uid = true}, codePage);
}

std::vector<std::wstring> NoProblems(const Arguments&, const ParsedBatchFile&, unsigned) { return {}; }

std::vector<std::wstring> WindowAnswerProblems(const Arguments& arguments, const ParsedBatchFile&, unsigned codePage) {
  return AnswerProblems(arguments, arguments.command->window->asks, codePage);
}

// The options that answer a window command's prompts, each given as "--uid UID".
struct AnswerOption {
  Question question;
  const wchar_t* name;
  const wchar_t* placeholder;
};
constexpr AnswerOption kAnswerOptions[] = {
    {Question::Uid, L"--uid", L"UID"},
    {Question::Block, L"--block", L"N"},
    {Question::Data, L"--text", L"TEXT"},
};

// "--uid UID --block N": the options for the prompts command asks.
std::wstring SynopsisOf(const CommandInfo& command) {
  std::wstring synopsis;
  for (const AnswerOption& o : kAnswerOptions) {
    if (!command.asks.Asks(o.question)) continue;
    synopsis += (synopsis.empty() ? L"" : L" ") + std::wstring(o.name) + L" " + o.placeholder;
  }
  return synopsis;
}

std::vector<TessikCommand> Table() {
  const CommandInfo& write = CommandOf(CommandId::Write);
  const CommandInfo& read = CommandOf(CommandId::Read);
  std::vector<TessikCommand> table = {
      {.word = L"find",
       .summary = L"prints the number of attached dongles",
       .help = L"Usage: tessik find [--json] [--quiet]\n"
               L"Prints the number of attached dongles (in decimal; the log line shows it in hexadecimal).\n"
               L"No dongle is exit code 1.\n\n" +
               kCommonOptions + kExitCodes,
       .takeWords = NoWords,
       .problems = NoProblems,
       .run = [](const Arguments& arguments, const ParsedBatchFile&, unsigned,
                 Output& output) { return RunFind(arguments, output); }},
      {.word = write.word,
       // --text is left out for a text after --.
       .options = {{L"--uid", true, true}, {L"--block", true, true}, {L"--text", true, false}},
       .synopsis = SynopsisOf(write),
       .summary = write.summary,
       .help = L"Usage: tessik write --uid UID --block N --text TEXT [--json] [--quiet]\n"
               L"       tessik write --uid UID --block N [options] -- TEXT\n"
               L"Writes TEXT into block N of the dongle UID, as the window's Write does. --text - reads\n"
               L"the first line of standard input (UTF-8, a BOM accepted; in a console Ctrl+Z at the start\n"
               L"of the line ends the input); input that ends before any text writes nothing (exit 2).\n"
               L"After --, TEXT is taken as it is, also when it starts with -.\n\n" +
               kCommonOptions + kNumbers + kExitCodes,
       .window = &write,
       .takeWords = TextAfterDashes,
       .problems = WindowAnswerProblems,
       .run = [](const Arguments& arguments, const ParsedBatchFile&, unsigned codePage,
                 Output& output) { return RunWrite(arguments, codePage, output); }},
      {.word = read.word,
       .options = {{L"--uid", true, true}, {L"--block", true, true}, {L"--hex", false, false}},
       .synopsis = SynopsisOf(read) + L" [--hex]",
       .summary = read.summary + std::wstring(L" (or its 512 bytes as hex)"),
       .help = L"Usage: tessik read --uid UID --block N [--hex] [--json] [--quiet]\n"
               L"Prints the text of block N of the dongle UID, as the window's Read does; --hex prints all\n"
               L"512 bytes of the block in hexadecimal instead.\n\n" +
               kCommonOptions + kNumbers + kExitCodes,
       .window = &read,
       .takeWords = NoWords,
       .problems = WindowAnswerProblems,
       .run = [](const Arguments& arguments, const ParsedBatchFile&, unsigned codePage,
                 Output& output) { return RunRead(arguments, codePage, output); }},
      {.word = L"batch",
       .options = {{L"--no-verify", false, false}, {L"--check", false, false}},
       .synopsis = L"FILE [--no-verify | --check]",
       .summary = L"writes every row of a CSV file and reads it back",
       .help = L"Usage: tessik batch FILE [--no-verify | --check] [--json] [--quiet]\n"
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
               kCommonOptions + kNumbers + kExitCodes,
       .readsFile = true,
       .takeWords = FileName,
       .problems = BatchProblems,
       .run = [](const Arguments& arguments, const ParsedBatchFile& file, unsigned codePage,
                 Output& output) { return RunBatch(arguments, file, codePage, output); }},
  };
  table.push_back(
      {.word = L"station",
       .options = {{L"--record", true, true}, {L"--wait", true, false}},
       .synopsis = L"FILE --record RECORD [--wait SECONDS]",
       .summary = L"writes the rows into one dongle after another, each in RECORD",
       .help = L"Usage: tessik station FILE --record RECORD [--wait SECONDS] [--json] [--quiet]\n"
               L"Writes the rows of the CSV file FILE (as batch takes it) one dongle at a time, through one\n"
               L"port: for each row it waits until exactly one dongle is attached, writes the row's text,\n"
               L"reads it back through a fresh open, appends the outcome to RECORD and waits until the\n"
               L"dongle is out. A row that failed is offered to the next dongle; a dongle that RECORD\n"
               L"holds as done is not written again. Run again with the same RECORD, it goes on with the\n"
               L"rows not yet verified. RECORD is CSV with the header\n"
               L"  line,uid,hid,block,text,result,verified,time\n"
               L"one line per dongle written or tried: the row's line in FILE, the UID, the dongle's\n"
               L"hardware ID, the block, the text, the library's result, yes or no, the time in UTC.\n"
               L"  --wait SECONDS  ends the station when no dongle comes for that long (exit 1 with rows left)\n"
               L"  --json          one object per event: waiting, written, verified, failed, removed\n"
               L"Ctrl+C finishes the step in progress, closes the dongle, records a row written but not\n"
               L"verified as such and ends with 130. It ends with \"N done, M failed dongles, K rows left\".\n\n" +
               kCommonOptions + kNumbers + kExitCodes,
       .readsFile = true,
       .takeWords = StationWords,
       .problems = StationProblems,
       .run = RunStationCommand});
  table.push_back({.word = L"dump",
                   .options = {{L"--uid", true, true}},
                   .synopsis = L"--uid UID",
                   .summary = L"prints every block of the dongle as a batch file",
                   .help = L"Usage: tessik dump --uid UID [--json] [--quiet]\n"
                           L"Prints every block of the dongle UID as a batch file (uid,block,text, the text as read),\n"
                           L"so that tessik batch restores it and tessik batch --check compares it. Prints nothing\n"
                           L"when a block cannot be read.\n\n" +
                           kCommonOptions + kNumbers + kExitCodes,
                   .takeWords = NoWords,
                   .problems = UidProblems,
                   .run = [](const Arguments& arguments, const ParsedBatchFile&, unsigned codePage, Output& output) {
                     return RunDump(arguments, codePage, output);
                   }});
  // A row of tessik's own under a window command's word is that command's row.
  for (const CommandInfo& command : kCommands) {
    const auto own = std::find_if(table.begin(), table.end(), [&command](const TessikCommand& row) {
      return row.window == &command || row.word == command.word;
    });
    if (own == table.end()) table.push_back(WindowCommandRow(command));
    else own->window = &command;
  }
  return table;
}

// One usage line of each command, their summaries in one column.
std::wstring UsageLines() {
  std::size_t wordWidth = 0;
  for (const TessikCommand& command : TessikCommands()) wordWidth = std::max(wordWidth, command.word.size());
  std::vector<std::pair<std::wstring, std::wstring>> lines;
  std::size_t width = 0;
  for (const TessikCommand& command : TessikCommands()) {
    std::wstring line = command.word;
    if (!command.synopsis.empty()) line += std::wstring(wordWidth + 1 - line.size(), L' ') + command.synopsis;
    width = std::max(width, line.size());
    lines.emplace_back(std::move(line), command.summary);
  }
  std::wstring text;
  for (const auto& [line, summary] : lines) {
    text += L"  tessik " + line + std::wstring(width + 1 - line.size(), L' ') + summary + L"\n";
  }
  return text;
}

}  // namespace

TessikCommand WindowCommandRow(const CommandInfo& command) {
  TessikCommand row{.word = command.word,
                    .synopsis = SynopsisOf(command),
                    .summary = command.summary,
                    .window = &command,
                    .takeWords = NoWords,
                    .problems = WindowAnswerProblems,
                    .run = [](const Arguments& arguments, const ParsedBatchFile&, unsigned codePage, Output& output) {
                      return RunWindowCommand(arguments, codePage, output);
                    }};
  for (const AnswerOption& o : kAnswerOptions) {
    if (command.asks.Asks(o.question)) row.options.push_back({o.name, true, true});
  }
  row.help = L"Usage: tessik " + row.word + (row.synopsis.empty() ? L"" : L" " + row.synopsis) +
             L" [--json] [--quiet]\n" + L"As the window's " + command.caption + L" does: " + row.summary +
             L". Prints the text it gives back, if any.\n\n" + kCommonOptions + (row.options.empty() ? L"" : kNumbers) +
             kExitCodes;
  return row;
}

const std::vector<TessikCommand>& TessikCommands() {
  static const std::vector<TessikCommand> table = Table();
  return table;
}

const TessikCommand* TessikCommandOf(std::wstring_view word) {
  const std::vector<TessikCommand>& table = TessikCommands();
  const auto found =
      std::find_if(table.begin(), table.end(), [word](const TessikCommand& command) { return command.word == word; });
  return found == table.end() ? nullptr : &*found;
}

std::wstring UsageText(const TessikCommand* topic) {
  if (topic) return topic->help;
  return L"tessik writes one line of text into a data block of a Tessik dongle and reads it back,\n"
         L"as the window Init TESSIK does: for scripts and for initialising many dongles.\n"
         L"\n"
         L"Usage:\n" +
         UsageLines() +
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
         kCommonOptions + kNumbers +
         L"The results go to standard output. The log lines on standard error are the window's:\n"
         L"they show numbers in hexadecimal as it does, so \"Find: 10 tessik;\" means 16 dongles.\n" +
         kExitCodes;
}
