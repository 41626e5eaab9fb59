// tessik.exe: the window's Write and Read for scripts and for initialising many
// dongles. The entry point reads the command line, binds the library and runs one command.
#include <windows.h>

#include <exception>
#include <string>
#include <vector>

#include "app/version.h"
#include "console/operations.h"
#include "console/standard_streams.h"
#include "device/head.h"
#include "runtime/ansi_text.h"
#include "runtime/unique_handle.h"

namespace {

// The whole file, or nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::wstring& name) {
  const UniqueHandle file(
      CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  std::string bytes;
  char chunk[4096];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.Get(), chunk, sizeof chunk, &got, nullptr)) return std::nullopt;
    if (got == 0) return bytes;
    bytes.append(chunk, got);
  }
}

// The library stays loaded for the whole run, as for the window's life.
struct Binding {
  explicit Binding(Output& output) {
    Bind([&output](std::wstring_view line) { output.Log(line); });
  }
  Binding(const Binding&) = delete;
  Binding& operator=(const Binding&) = delete;
  ~Binding() { Unbind(); }
};

ExitCode BadUsage(Output& output, const std::wstring& reason) {
  output.Log(L"tessik: " + reason);
  output.Log(L"Try 'tessik --help'.");
  return ExitCode::BadUsage;
}

ExitCode Run(const std::vector<std::wstring>& words, Output& output) {
  const ParsedArguments parsed = ParseArguments(words);
  if (!parsed.arguments) return BadUsage(output, parsed.error);
  Arguments arguments = *parsed.arguments;

  switch (arguments.command) {
    case CommandName::Help: {
      std::wstring text = UsageText();
      if (!text.empty() && text.back() == L'\n') text.pop_back();
      output.Result(text);
      return ExitCode::Success;
    }
    case CommandName::Version: output.Result(L"tessik " TESSIK_VERSION_STRING); return ExitCode::Success;
    default: break;
  }

  // Everything from files and input is read and checked before the library is touched,
  // so that bad usage calls nothing.
  ParsedBatchFile batch;
  if (arguments.textFromInput) {
    const InputLine line = ReadInputLine();
    if (!line.text) return BadUsage(output, line.problem);
    arguments.text = *line.text;
  }
  if (arguments.command == CommandName::Batch) {
    const auto bytes = ReadWholeFile(arguments.file);
    if (!bytes) return BadUsage(output, L"can not read the file " + arguments.file);
    batch = ParseBatchFile(*bytes);
  }
  // The library speaks the system's code page, as for the window.
  const unsigned codePage = AnsiCodePage();
  if (const std::vector<std::wstring> problems = UsageProblems(arguments, batch, codePage); !problems.empty()) {
    for (const std::wstring& problem : problems) output.Log(L"tessik: " + problem);
    // A file with one bad row is not begun: no dongle of it is written.
    if (arguments.command == CommandName::Batch) output.Log(L"tessik: nothing was written");
    output.Log(L"Try 'tessik --help'.");
    return ExitCode::BadUsage;
  }

  const Binding binding(output);
  switch (arguments.command) {
    case CommandName::Find: return RunFind(arguments, output);
    case CommandName::Write: return RunWrite(arguments, codePage, output);
    case CommandName::Read: return RunRead(arguments, codePage, output);
    case CommandName::Batch: return RunBatch(arguments, batch, codePage, output);
    default: return ExitCode::BadUsage;
  }
}

}  // namespace

int wmain(int argc, wchar_t* argv[]) {
  StandardStreams output;
  try {
    const std::vector<std::wstring> words(argv + 1, argv + argc);
    const ExitCode code = Run(words, output);
    if (!output.ResultFailure().empty()) {
      output.Log(L"tessik: can not write the result to standard output: " + output.ResultFailure());
      return static_cast<int>(ExitCode::ResultLost);
    }
    return static_cast<int>(code);
  } catch (const std::exception& error) {
    const std::string what = error.what();
    output.Log(L"tessik: unexpected error: " + std::wstring(what.begin(), what.end()));
    return static_cast<int>(ExitCode::LibraryError);
  }
}
