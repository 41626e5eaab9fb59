#include "console/tessik_commands.h"
#include "batch/row_checks.h"

#include <algorithm>
#include <utility>

#include "batch/utf8.h"
#include "console/operations.h"
#include "console/station_command.h"
#include "device/blocks.h"
#include "station/station_record.h"

namespace {

// The numbers are plain text here and not taken from ExitCode, so a change of the enum has to be
// repeated by hand. The text begins with a blank line because it is put straight after other
// paragraphs.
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
    L"130  stopped by Ctrl+C, Ctrl+Break or a closed console, after the row in progress\n"
    L"A batch ends with the highest code of its rows. 5 comes before the code of what failed,\n"
    L"whose report was lost; 130 comes before all others.\n";
// The limits are taken from the constants, so the help follows when they change. HelpOf leaves
// this paragraph out for a command that takes neither a checked option nor a file.
const std::wstring kNumbers =
    L"UID and N are integers as the window's prompts take them (-3, $1F, 0x1F). A text has at\n"
    L"most " +
    std::to_wstring(kTextLimit) + L" characters and, in the system's code page, at most " +
    std::to_wstring(kReadBufferSize - 1) + L" bytes.\n";
const std::wstring kValueForms =
    L"An option's value may also be given as --option=value; -- ends the options. An option\n"
    L"given twice counts once, with its last value.\n";

// The options that answer the window's prompts, each given as "--uid UID".
const Option kUidOption{.name = L"--uid",
                        .hasValue = true,
                        .required = true,
                        .placeholder = L"UID",
                        .help = L"the UID of the dongle to open",
                        .range = L"a 32-bit integer",
                        .value = &Arguments::uid,
                        .check = NumberProblem};
const Option kBlockOption{.name = L"--block",
                          .hasValue = true,
                          .required = true,
                          .placeholder = L"N",
                          .help = L"the number of the block",
                          .range = L"0 to " + std::to_wstring(kLastBlock),
                          .value = &Arguments::block,
                          .check = NumberProblem};
// Required in this form, which a window command that asks for the text gets. Table gives write a
// changed copy, because there the text may also stand after --.
const Option kTextOption{.name = L"--text",
                         .hasValue = true,
                         .required = true,
                         .placeholder = L"TEXT",
                         .help = L"the text, one line",
                         .range = L"at most " + std::to_wstring(kTextLimit) + L" characters",
                         .value = &Arguments::text,
                         .check = TextBytesProblem};

struct AnswerOption {
  Question question;
  const Option* option;
};
// The order here is the order of the options in a window command's synopsis and help, whatever
// order the command asks in. The pointers are to constants of this file, which live as long as the
// array.
const AnswerOption kAnswerOptions[] = {
    {Question::Uid, &kUidOption},
    {Question::Block, &kBlockOption},
    {Question::Data, &kTextOption},
};

// "  --uid UID   the UID of the dongle to open (a 32-bit integer)", one line each.
std::wstring OptionLines(const std::vector<Option>& options) {
  // The left halves are built first, because the column of the help texts is known only when the
  // longest has been seen. With "-q, --quiet" as the longest at 11 characters, "--uid UID" with 9
  // is followed by 11 + 2 - 9 = 4 spaces. As width is at least every left size, the unsigned
  // subtraction can not wrap, and two spaces are the least.
  std::vector<std::pair<std::wstring, std::wstring>> lines;
  std::size_t width = 0;
  for (const Option& o : options) {
    std::wstring left = o.shortName != nullptr ? std::wstring(o.shortName) + L", " : L"";
    left += o.name;
    if (o.hasValue) left += L" " + std::wstring(o.placeholder);
    width = std::max(width, left.size());
    lines.emplace_back(std::move(left), o.help + (o.range.empty() ? L"" : L" (" + o.range + L")"));
  }
  std::wstring text;
  for (const auto& [left, help] : lines)
    text += L"  " + left + std::wstring(width + 2 - left.size(), L' ') + help + L"\n";
  return text;
}

// The usage line, what it does, its options and the common ones, the numbers, the exit codes.
std::wstring HelpOf(const TessikCommand& command) {
  std::wstring common;
  // Added by hand, since SynopsisOf shows only the options of the command itself.
  for (const Option& o : CommonOptions()) common += L" [" + std::wstring(o.name) + L"]";
  const std::wstring synopsis = SynopsisOf(command);
  std::vector<Option> options = command.options;
  options.insert(options.end(), CommonOptions().begin(), CommonOptions().end());
  // A file holds UIDs and block numbers too, so batch and station get the paragraph on numbers
  // though none of their options has a check. For find it is left out.
  const bool numbers =
      std::any_of(command.options.begin(), command.options.end(), [](const Option& o) { return o.check != nullptr; }) ||
      command.readsFile;
  // The about text follows the usage line with no blank line between, which lets write begin its
  // own with a second usage line, indented by the seven characters of "Usage: ".
  return L"Usage: tessik " + command.word + (synopsis.empty() ? L"" : L" " + synopsis) + common + L"\n" +
         command.about + L"\n\nOptions:\n" + OptionLines(options) + kValueForms + (numbers ? kNumbers : L"") +
         kExitCodes;
}

// Words on either side of -- are refused, and only the first is named.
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
  // Asked of the given options and not of arguments.text, because --text with an empty value
  // leaves the same empty string as no --text at all.
  const bool textOption = given.contains(L"--text");
  if (afterDashes.size() == 1 && textOption) return L"the text is given twice";
  // The write row marks --text as not required, so a missing text has to be caught here.
  if (afterDashes.empty() && !textOption) return L"'write' needs the option --text";
  if (!afterDashes.empty()) arguments.text = afterDashes[0];
  // Only the option's "-" means standard input. "write --text -" reads a line, while "write -- -"
  // writes the one character.
  arguments.textFromInput = afterDashes.empty() && arguments.text == L"-";
  if (arguments.textFromInput) {
    // The "-" must not stay behind as the text. Run reads the line later and puts it here, so
    // there is nothing for TextProblem to look at yet.
    arguments.text.clear();
    return {};
  }
  return TextProblem(arguments.text);
}

std::wstring FileName(Arguments& arguments, const GivenOptions&, const Words& positional, const Words& afterDashes) {
  // --no-verify stores false in verify. Station has neither option in its row but passes through
  // here as well, by way of StationWords.
  if (arguments.check && !arguments.verify) return L"--check writes nothing, so it takes no --no-verify";
  // Both sides of -- count as names, so "batch a.csv -- b.csv" gives two and is refused with b.csv
  // as the unexpected word.
  Words names = positional;
  names.insert(names.end(), afterDashes.begin(), afterDashes.end());
  if (names.empty()) return L"'" + arguments.command->word + L"' needs the name of a CSV file, or - for standard input";
  if (names.size() > 1) return L"unexpected word '" + names[1] + L"'";
  arguments.file = names[0];
  // After --, a file may be called "-".
  arguments.fileFromInput = arguments.file == L"-" && afterDashes.empty();
  return {};
}

// The station takes the file as batch does; its options are taken by their rows.
std::wstring StationWords(Arguments& arguments, const GivenOptions& given, const Words& positional,
                          const Words& afterDashes) {
  // An empty name is refused before the words are looked at, so this reason comes first when the
  // batch file is missing too.
  if (arguments.record.empty()) return L"--record needs the name of a file";
  return FileName(arguments, given, positional, afterDashes);
}

// For the commands that read no file. An empty list means that the run may go on.
std::vector<std::wstring> NoProblems(const Arguments&, const ParsedBatchFile&, unsigned) { return {}; }

// The options for the prompts command asks, all required.
std::vector<Option> AnswerOptionsOf(const CommandInfo& command) {
  std::vector<Option> options;
  for (const AnswerOption& o : kAnswerOptions) {
    // A copy, so that each row owns its options and one can be changed without touching the
    // others.
    if (command.asks.Asks(o.question)) options.push_back(*o.option);
  }
  return options;
}

// value is what giving the option stores in the member: true for most, false for --no-verify,
// which switches verify off.
Option Flag(const wchar_t* name, std::wstring help, bool Arguments::*flag, bool value = true) {
  return {
      .name = name, .hasValue = false, .required = false, .help = std::move(help), .flag = flag, .flagValue = value};
}

std::vector<TessikCommand> Table() {
  const CommandInfo& write = CommandOf(CommandId::Write);
  const CommandInfo& read = CommandOf(CommandId::Read);
  Option text = kTextOption;
  // Not required: the text may come after -- instead.
  text.required = false;
  text.orAfterDashes = true;
  text.help = L"the text, one line; - reads the first line of standard input";
  std::vector<TessikCommand> table = {
      {.word = L"find",
       .summary = L"prints the number of attached dongles",
       .about = L"Prints the number of attached dongles (in decimal; the log line shows it in hexadecimal).\n"
                L"No dongle is exit code 1.",
       .takeWords = NoWords,
       .problems = NoProblems,
       .run = [](const Arguments& arguments, const ParsedBatchFile&, unsigned,
                 Output& output) { return RunFind(arguments, output); }},
      {.word = write.word,
       .options = {kUidOption, kBlockOption, text},
       .summary = write.summary,
       .about = L"       tessik write --uid UID --block N [options] -- TEXT\n"
                L"Writes TEXT into block N of the dongle UID, as the window's Write does. --text - reads\n"
                L"the first line of standard input (UTF-8, a BOM accepted; in a console Ctrl+Z at the start\n"
                L"of the line ends the input); input that ends before any text writes nothing (exit 2), and\n"
                L"so does a pipe's line without its line end, whose writer may have stopped half-way.\n"
                L"After --, TEXT is taken as it is, also when it starts with -.",
       .window = &write,
       .takeWords = TextAfterDashes,
       .problems = NoProblems,
       .run = [](const Arguments& arguments, const ParsedBatchFile&, unsigned codePage,
                 Output& output) { return RunWrite(arguments, codePage, output); }},
      {.word = read.word,
       .options = {kUidOption, kBlockOption,
                   Flag(L"--hex", L"prints all the block's bytes in hexadecimal instead", &Arguments::hex)},
       .summary = read.summary + std::wstring(L" (or its ") + std::to_wstring(kReadBufferSize - 1) + L" bytes as hex)",
       .about = L"Prints the text of block N of the dongle UID, as the window's Read does; --hex prints all\n" +
                std::to_wstring(kReadBufferSize - 1) + L" bytes of the block in hexadecimal instead.",
       .window = &read,
       .takeWords = NoWords,
       .problems = NoProblems,
       .run = [](const Arguments& arguments, const ParsedBatchFile&, unsigned codePage,
                 Output& output) { return RunRead(arguments, codePage, output); }},
      {.word = L"batch",
       .options = {Flag(L"--no-verify", L"writes without reading back", &Arguments::verify, false),
                   Flag(L"--check", L"reads each row's block and compares it with the text, never writes",
                        &Arguments::check)},
       .operands = L"FILE",
       .summary = L"writes every row of a CSV file and reads it back",
       .about = L"Writes each row of the CSV file FILE (- for standard input) and reads it back to compare.\n"
                L"The file: UTF-8 with or without a BOM, the header line uid,block,text, then one row per\n"
                L"dongle operation; quoted fields may hold commas and doubled quotes, a text holds no line\n"
                L"break. The header uid,block,text,hex adds a column for a block's bytes in hexadecimal, which\n"
                L"a row gives instead of its text (as dump writes them). Blank lines, lines of spaces and rows\n"
                L"whose fields are all empty are skipped.\n"
                L"Every row is checked before the library is loaded: one bad row and nothing is written.\n"
                L"A failed row is reported on standard error and the batch goes on with the next one; it\n"
                L"ends with \"N written, M failed\" (with --check: \"N match, M differ, K failed\").\n"
                L"When standard output fails, the batch still does every row and then ends with 5.",
       .readsFile = true,
       .takeWords = FileName,
       .problems = BatchProblems,
       .run = [](const Arguments& arguments, const ParsedBatchFile& file, unsigned codePage,
                 Output& output) { return RunBatch(arguments, file, codePage, output); }},
  };
  table.push_back(
      {.word = L"station",
       .options = {{.name = L"--record",
                    .hasValue = true,
                    .required = true,
                    .placeholder = L"RECORD",
                    .help = L"the record of every dongle written or tried, CSV, appended to",
                    .value = &Arguments::record},
                   CountOption(L"--wait", L"SECONDS",
                               L"ends the station after that long without a dongle to work on (exit 1 with rows left)",
                               {.most = 7 * 24 * 3600})},  // a week
       .operands = L"FILE",
       .summary = L"writes the rows into one dongle after another, each in RECORD",
       .about = L"Writes the rows of the CSV file FILE (as batch takes it) one dongle at a time, through one\n"
                L"port: for each row it waits until exactly one dongle is attached, appends the attempt to\n"
                L"RECORD, writes the row's text, reads it back through a fresh open, appends the outcome\n"
                L"and waits until the dongle is out. A row that failed is offered to the next dongle; a\n"
                L"dongle that RECORD holds as done is not written again; one written but not verified is\n"
                L"to be set aside. Run again with the same RECORD, it goes on with the rows not yet\n"
                L"verified; a row whose attempt has no outcome (the station was killed) waits for its\n"
                L"dongle, which is read back, never written again. RECORD is CSV with the header\n"
                L"  " +
                FromUtf8(RecordHeader(NewRecordColumns())).value_or(L"") +
                L"one line per attempt and per outcome: the row's line in FILE, the UID, the dongle's\n"
                L"hardware ID, the block, the text, the library's result, yes or no, the time in UTC,\n"
                L"writing, verified, unverified or failed, and the bytes of a row given in hex. With\n"
                L"--json, one object per event, then a summary object. Ctrl+C finishes the step in\n"
                L"progress, closes the dongle, records a row written but not verified as such and ends\n"
                L"with 130. It ends with\n"
                L"\"N done, M written not verified, K failed dongles, L rows left\".",
       .readsFile = true,
       .takeWords = StationWords,
       .problems = StationProblems,
       .run = RunStationCommand});
  table.push_back(
      {.word = L"dump",
       .options = {kUidOption},
       .summary = L"prints every block of the dongle as a batch file",
       .about =
           L"Prints every block of the dongle UID as a batch file (uid,block,text, the text as read),\n"
           L"so that tessik batch restores it byte for byte and tessik batch --check compares it. A block\n"
           L"that no text gives back (a line break, more than " TSK_TEXT(
               TSK_TEXT_LIMIT) L" characters, bytes the code page\n"
                               L"does not read as text) is printed as its bytes in a fourth column, hex, and named on\n"
                               L"standard error. Prints nothing when a block cannot be read.",
       .takeWords = NoWords,
       .problems = NoProblems,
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
  // Two columns are lined up, each needing its width before any padding: first the synopses after
  // the longest word, then the summaries after the longest whole line. If station with 7
  // characters is the longest word, dump is followed by 7 + 1 - 4 = 4 spaces before its synopsis.
  std::size_t wordWidth = 0;
  for (const TessikCommand& command : TessikCommands()) wordWidth = std::max(wordWidth, command.word.size());
  std::vector<std::pair<std::wstring, std::wstring>> lines;
  std::size_t width = 0;
  for (const TessikCommand& command : TessikCommands()) {
    std::wstring line = command.word;
    const std::wstring synopsis = SynopsisOf(command);
    // A command without a synopsis is not padded here; the second padding alone brings its summary
    // into the column.
    if (!synopsis.empty()) line += std::wstring(wordWidth + 1 - line.size(), L' ') + synopsis;
    width = std::max(width, line.size());
    lines.emplace_back(std::move(line), command.summary);
  }
  std::wstring text;
  for (const auto& [line, summary] : lines) {
    text += L"  tessik " + line + std::wstring(width + 1 - line.size(), L' ') + summary + L"\n";
  }
  return text;
}

// The line end is needed: Run logs ShortUsage piece by piece up to each LF and drops what follows
// the last one.
const std::wstring kHelpLine = L"  tessik help [COMMAND] | COMMAND --help | --version\n";

}  // namespace

const std::vector<Option>& CommonOptions() {
  static const std::vector<Option> options = {
      Flag(L"--json", L"one JSON object per operation on standard output, on every path", &Arguments::json),
      [] {
        // Built in a lambda because Flag has no parameter for the short name.
        Option quiet = Flag(L"--quiet",
                            L"no log lines and no progress on standard error; errors are still reported, one line each",
                            &Arguments::quiet);
        quiet.shortName = L"-q";
        return quiet;
      }(),
  };
  return options;
}

// Operands come first, then the options in the row's order. The station's row gives "FILE --record
// RECORD [--wait SECONDS]", and batch gives "FILE [--no-verify] [--check]".
std::wstring SynopsisOf(const TessikCommand& command) {
  std::wstring synopsis = command.operands;
  for (const Option& o : command.options) {
    std::wstring shown = o.name;
    if (o.hasValue) shown += L" " + std::wstring(o.placeholder);
    if (!o.required && !o.orAfterDashes) shown = L"[" + shown + L"]";
    synopsis += (synopsis.empty() ? L"" : L" ") + shown;
  }
  return synopsis;
}

TessikCommand WindowCommandRow(const CommandInfo& command) {
  TessikCommand row{.word = command.word,
                    .options = AnswerOptionsOf(command),
                    .summary = command.summary,
                    .window = &command,
                    .takeWords = NoWords,
                    .problems = NoProblems,
                    .run = [](const Arguments& arguments, const ParsedBatchFile&, unsigned codePage, Output& output) {
                      return RunWindowCommand(*arguments.command->window, arguments, codePage, output);
                    }};
  row.about = L"As the window's " + std::wstring(command.caption) + L" does: " + row.summary +
              L". Prints the text it gives back, if any.";
  return row;
}

const std::vector<TessikCommand>& TessikCommands() {
  // Built once, at the first call. Table and the functions it calls must not call TessikCommands
  // or TessikCommandOf, because entering this initialisation again while it runs is undefined.
  static const std::vector<TessikCommand> table = Table();
  return table;
}

// The word must match exactly, upper and lower case included. The pointer is into the static
// table, so it stays valid while the program runs; an unknown word gives nullptr.
const TessikCommand* TessikCommandOf(std::wstring_view word) {
  const std::vector<TessikCommand>& table = TessikCommands();
  const auto found =
      std::find_if(table.begin(), table.end(), [word](const TessikCommand& command) { return command.word == word; });
  return found == table.end() ? nullptr : &*found;
}

std::wstring UsageText(const TessikCommand* topic) {
  // Without a topic the text is the general help below, with the list of commands in place of one
  // command's options.
  if (topic) return HelpOf(*topic);
  return L"tessik writes one line of text into a data block of a Tessik dongle and reads it back,\n"
         L"as the window Init TESSIK does: for scripts and for initialising many dongles.\n"
         L"\n"
         L"Usage:\n" +
         UsageLines() + kHelpLine +
         L"\n"
         L"Examples:\n"
         L"  tessik find\n"
         L"  tessik write --uid -1163005939 --block 2 --text \"Serial 0042\"\n"
         L"  make-serial | tessik write --uid=0x2 --block=2 --text -\n"
         L"  tessik read --uid -1163005939 --block 2 --json\n"
         L"  tessik batch rows.csv --json\n"
         L"  tessik batch rows.csv --check\n"
         L"\n"
         L"Options of every command, also before its word:\n" +
         OptionLines(CommonOptions()) + kValueForms + L"Help: --help, -h, -? or /?; the version: --version or -V.\n" +
         kNumbers +
         L"The results go to standard output. The log lines on standard error are the window's:\n"
         L"they show numbers in hexadecimal as it does, so \"Find: 10 tessik;\" means 16 dongles.\n" +
         kExitCodes;
}

// What Run logs when no command was given: the usage lines without the options, numbers and exit
// codes of the full help.
std::wstring ShortUsage() { return L"Usage:\n" + UsageLines() + kHelpLine; }
