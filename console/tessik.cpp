// tessik.exe: the window's commands for scripts and for initialising many
// dongles. The entry point reads the command line, binds the library and runs one command.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "app/version.h"
#include "batch/interruption.h"
#include "console/command_line.h"
#include "console/json.h"
#include "console/operations.h"
#include "console/standard_streams.h"
#include "console/tessik_commands.h"
#include "device/head.h"
#include "runtime/ansi_text.h"
#include "runtime/exception.h"

namespace {

// The library stays loaded for the whole run, as for the window's life.
struct Binding {
  explicit Binding(Output& output) {
    Bind([&output](std::wstring_view line) { output.Log(line); });
  }
  Binding(const Binding&) = delete;
  Binding& operator=(const Binding&) = delete;
  ~Binding() { Unbind(); }
};

// A command not begun: the reasons on standard error, the way to the help after bad usage
// only, and with --json the objects given or one that says so.
ExitCode NotBegun(Output& output, const std::vector<std::wstring>& reasons, bool usage, bool json,
                  const std::wstring& command, const std::vector<std::wstring>& objects = {}) {
  for (const std::wstring& reason : reasons) output.Log(L"tessik: " + reason);
  if (usage) output.Log(L"Try 'tessik --help'.");
  if (json && objects.empty()) {
    JsonObject object;
    if (command.empty()) object.Add(L"command", std::nullopt);
    else object.Add(L"command", command);
    object.Add(L"ok", false).Add(L"message", JoinedReasons(reasons));
    output.Result(object.Text());
  }
  for (const std::wstring& object : objects) output.Result(object);
  return ExitCode::BadUsage;
}

// Ctrl+C before the library was loaded: nothing was begun.
ExitCode Interrupted(Output& output) {
  output.Log(L"tessik: interrupted; nothing was written");
  return ExitCode::Interrupted;
}

ExitCode Run(const std::vector<std::wstring>& words, Output& output) {
  const ParsedArguments parsed = ParseArguments(words);
  if (parsed.noCommand && !parsed.json) {
    // As git and jq do: what there is to run.
    output.Log(L"tessik: " + parsed.error);
    std::wstring usage = ShortUsage();
    for (std::size_t end = usage.find(L'\n'); end != std::wstring::npos; end = usage.find(L'\n')) {
      output.Log(usage.substr(0, end));
      usage.erase(0, end + 1);
    }
    output.Log(L"Try 'tessik --help'.");
    return ExitCode::BadUsage;
  }
  if (!parsed.arguments) return NotBegun(output, {parsed.error}, true, parsed.json, {});
  Arguments arguments = *parsed.arguments;
  const auto bad = [&](std::vector<std::wstring> reasons) {
    return NotBegun(output, reasons, true, arguments.json,
                    arguments.command ? arguments.command->word : std::wstring());
  };
  // Input that cannot be used (a file, a line, a row) is no bad usage: the help would not help.
  ParsedBatchFile batch;
  const auto badInput = [&](std::vector<std::wstring> reasons) {
    const bool isBatch = arguments.command == TessikCommandOf(L"batch");
    return NotBegun(output, reasons, false, arguments.json, arguments.command->word,
                    arguments.json && isBatch
                        ? RefusedBatchJson(arguments, batch, AnsiCodePage(), JoinedReasons(reasons))
                        : std::vector<std::wstring>());
  };

  if (arguments.version) {
    if (arguments.json) {
      JsonObject json;
      json.Add(L"command", L"version").Add(L"version", L"" TESSIK_VERSION_STRING).Add(L"ok", true);
      output.Result(json.Text());
    } else {
      output.Result(L"tessik " TESSIK_VERSION_STRING);
    }
    return ExitCode::Success;
  }
  if (!arguments.command) {
    std::wstring text = UsageText(arguments.topic);
    if (!text.empty() && text.back() == L'\n') text.pop_back();
    output.Result(text);
    return ExitCode::Success;
  }
  const TessikCommand& command = *arguments.command;

  // Everything from files and input is read and checked before the library is touched,
  // so that bad usage calls nothing.
  // Nothing is begun while the input is read: Ctrl+C ends the program there and then.
  std::optional<EndAtOnceOnStop> endAtOnce;
  endAtOnce.emplace([&output] { output.Log(L"tessik: interrupted; nothing was written"); });
  if (arguments.textFromInput) {
    const InputSource input = StandardInput();
    if (input.kind == InputKind::Console) output.Log(L"tessik: reading the text from the console; end it with Enter");
    const InputLine line = ReadInputLine(input);
    if (!line.text && StopRequested()) return Interrupted(output);
    if (!line.text) return badInput({line.problem});
    arguments.text = *line.text;
  }
  if (command.readsFile) {
    InputRows rows;
    std::wstring whyNot;
    if (arguments.fileFromInput) {
      const InputSource input = StandardInput();
      // Someone at a terminal, who might otherwise wait for a program that waits for them.
      if (input.kind == InputKind::Console) {
        output.Log(
            L"tessik: reading the rows from the console, the header line uid,block,text first; end them "
            L"with Ctrl+Z and Enter on a line of its own");
      }
      rows = ReadInputRows(input);
      arguments.file = L"standard input";
    } else if (std::optional<InputRows> read = ReadFileRows(arguments.file, whyNot)) {
      rows = *std::move(read);
    } else {
      return badInput({L"can not read the file " + arguments.file + L": " + whyNot, L"nothing was written"});
    }
    if (StopRequested()) return Interrupted(output);
    if (!rows.bytes) return badInput({arguments.file + L": " + rows.problem, L"nothing was written"});
    batch = ParseBatchFile(*rows.bytes);
  }
  endAtOnce.reset();
  // The library speaks the system's code page, as for the window.
  const unsigned codePage = AnsiCodePage();
  if (std::vector<std::wstring> problems = UsageProblems(arguments, batch, codePage); !problems.empty()) {
    const bool usage = !OptionProblems(arguments, codePage).empty();
    // A file with one bad row is not begun: no dongle of it is written.
    if (command.readsFile) problems.push_back(L"nothing was written");
    return usage ? bad(problems) : badInput(problems);
  }

  if (StopRequested()) return Interrupted(output);
  const Binding binding(output);
  const ExitCode code = command.run(arguments, batch, codePage, output);
  // A command of one step finishes it; it still ends as interrupted.
  if (code != ExitCode::Interrupted && StopRequested()) {
    output.Log(L"tessik: interrupted");
    return ExitCode::Interrupted;
  }
  return code;
}

}  // namespace

int wmain(int argc, wchar_t* argv[]) {
  const InterruptionHandler interruption;
  StandardStreams output;
  const ExitCode code = Guarded([&] { return Run(std::vector<std::wstring>(argv + 1, argv + argc), output); }, output);
  if (!output.ResultFailure().empty()) {
    output.Log(L"tessik: can not write the result to standard output: " + output.ResultFailure());
    if (code != ExitCode::Interrupted) return static_cast<int>(ExitCode::ResultLost);
  }
  return static_cast<int>(code);
}
