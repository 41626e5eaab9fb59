#include "console/operations.h"

#include <cstdint>

#include "app/block_commands.h"
#include "app/open_dongle.h"
#include "app/texts.h"
#include "console/json.h"
#include "device/head.h"
#include "runtime/ansi_text.h"
#include "runtime/exception.h"
#include "runtime/format.h"
#include "runtime/str_to_int.h"

namespace {

std::optional<std::int64_t> NumberOf(const std::wstring& text) {
  try {
    return StrToInt(text);
  } catch (const EConvertError&) {
    return std::nullopt;
  }
}

std::optional<std::int64_t> Widen(std::optional<std::int32_t> value) {
  if (!value) return std::nullopt;
  return *value;
}

std::wstring Hex(const char* bytes, std::size_t count) {
  std::wstring text;
  for (std::size_t i = 0; i < count; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    text += L"0123456789ABCDEF"[byte >> 4];
    text += L"0123456789ABCDEF"[byte & 0xF];
  }
  return text;
}

JsonObject BlockJson(const wchar_t* command, const PromptAnswers& answers, const BlockRun& run,
                     BlockOperation operation) {
  JsonObject json;
  json.Add(L"command", command)
      .Add(L"uid", NumberOf(answers.uid))
      .Add(L"block", NumberOf(answers.block))
      .Add(L"result", Widen(DecidingResult(run.calls, operation)));
  return json;
}

void AddOutcome(JsonObject& json, const BlockRun& run) {
  json.Add(L"ok", run.failure == Failure::None);
  if (run.failure != Failure::None) json.Add(L"message", run.message);
}

// Why typed is not a number the prompt takes, or "".
std::wstring NumberProblem(const std::wstring& typed) {
  try {
    StrToInt(typed);
    return {};
  } catch (const EConvertError& error) {
    return WithFullStop(error.Message());
  }
}

// Why text cannot be written whole as one line of a block, or "".
std::wstring TextBytesProblem(const std::wstring& text, unsigned codePage) {
  if (std::wstring problem = TextProblem(text); !problem.empty()) return problem;
  try {
    BlockBytes(text, codePage);
    return {};
  } catch (const EEncodingError& error) {
    return WithFullStop(error.Message());
  }
}

// Adds "where: problem" unless problem is empty.
void Note(std::vector<std::wstring>& problems, const std::wstring& where, const std::wstring& problem) {
  if (!problem.empty()) problems.push_back(where + L": " + problem);
}

}  // namespace

std::vector<std::wstring> UsageProblems(const Arguments& arguments, const ParsedBatchFile& file, unsigned codePage) {
  std::vector<std::wstring> problems;
  switch (arguments.command) {
    case CommandName::Write:
    case CommandName::Read:
      Note(problems, L"--uid", NumberProblem(arguments.uid));
      Note(problems, L"--block", NumberProblem(arguments.block));
      if (arguments.command == CommandName::Write) {
        Note(problems, L"--text", TextBytesProblem(arguments.text, codePage));
      }
      break;
    case CommandName::Batch:
      if (file.error) {
        problems.push_back(arguments.file + L": line " + std::to_wstring(file.error->line) + L": " +
                           file.error->reason);
      }
      for (const BatchRow& row : file.rows) {
        const std::wstring line = arguments.file + L": line " + std::to_wstring(row.line);
        Note(problems, line + L", column 1 (uid)", NumberProblem(row.uid));
        Note(problems, line + L", column 2 (block)", NumberProblem(row.block));
        Note(problems, line + L", column 3 (text)", TextBytesProblem(row.text, codePage));
      }
      break;
    case CommandName::Help:
    case CommandName::Version:
    case CommandName::Find: break;
  }
  return problems;
}

std::wstring WithFullStop(std::wstring message) {
  if (message.empty() || message.back() != L'.') message += L'.';
  return message;
}

BlockRun RunBlock(BlockOperation operation, const PromptAnswers& answers, unsigned codePage, const LogSink& log) {
  ConsoleHost host(answers, log);
  BlockRun run;
  {
    const RecordedCalls recorder;
    try {
      if (operation == BlockOperation::Write) WriteBlock(host, codePage);
      else ReadBlock(host, codePage);
      run.failure = FailureOf(recorder.Calls(), operation);
      if (run.failure != Failure::None && host.LastLogLine()) run.message = *host.LastLogLine();
    } catch (const EConvertError& error) {
      // The dongle, if one was opened, is closed by now, as in the window.
      run.failure = Failure::BadNumber;
      run.message = WithFullStop(error.Message());
    } catch (const EEncodingError& error) {
      run.failure = Failure::BadText;
      run.message = WithFullStop(error.Message());
    }
    run.calls = recorder.Calls();
  }
  run.bytesWritten = run.calls.written;
  // What ReadBlock logged, when the read succeeded.
  if (run.calls.read && *run.calls.read >= 0) {
    run.bytesRead = TextInReadBuffer(run.calls.readBuffer.data());
    run.textRead = FromLibraryText(*run.bytesRead, codePage);
  }
  return run;
}

ExitCode RunFind(const Arguments& arguments, Output& output) {
  std::optional<std::int32_t> found;
  Failure failure = Failure::None;
  std::wstring line;
  if (const std::wstring missing = MissingEntries({&TSK_Find}); !missing.empty()) {
    failure = Failure::LibraryMissing;
    line = L"Can not run the command: " + missing;
  } else {
    found = TSK_Find();
    if (*found < 0) {
      failure = Failure::LibraryError;
      line = Format(kLibraryErrorLine, *found);
    } else if (*found == 0) {
      failure = Failure::NoDongle;
      line = kNoneFoundLine;
    } else {
      line = Format(kFoundLine, *found);
    }
  }
  output.Log(line);
  if (arguments.json) {
    JsonObject json;
    json.Add(L"command", L"find").Add(L"result", Widen(found)).Add(L"ok", failure == Failure::None);
    if (failure != Failure::None) json.Add(L"message", line);
    output.Result(json.Text());
  } else if (found && *found >= 0) {
    output.Result(std::to_wstring(*found));
  }
  return ExitCodeFor(failure);
}

ExitCode RunWrite(const Arguments& arguments, unsigned codePage, Output& output) {
  const PromptAnswers answers{arguments.uid, arguments.block, arguments.text};
  const BlockRun run =
      RunBlock(BlockOperation::Write, answers, codePage, [&output](std::wstring_view line) { output.Log(line); });
  if (run.failure == Failure::BadNumber || run.failure == Failure::BadText) output.Log(run.message);
  if (arguments.json) {
    JsonObject json = BlockJson(L"write", answers, run, BlockOperation::Write);
    json.Add(L"text", arguments.text);
    AddOutcome(json, run);
    output.Result(json.Text());
  }
  return ExitCodeFor(run.failure);
}

ExitCode RunRead(const Arguments& arguments, unsigned codePage, Output& output) {
  const PromptAnswers answers{arguments.uid, arguments.block, {}};
  const BlockRun run =
      RunBlock(BlockOperation::Read, answers, codePage, [&output](std::wstring_view line) { output.Log(line); });
  if (run.failure == Failure::BadNumber) output.Log(run.message);
  const bool ok = run.failure == Failure::None;
  // The 512 bytes that can be text; the buffer's last byte never is.
  const std::wstring hex = ok ? Hex(run.calls.readBuffer.data(), kReadBufferSize - 1) : std::wstring();
  if (arguments.json) {
    JsonObject json = BlockJson(L"read", answers, run, BlockOperation::Read);
    json.Add(L"text", run.textRead.value_or(L""));
    if (arguments.hex) json.Add(L"hex", hex);
    AddOutcome(json, run);
    output.Result(json.Text());
  } else if (ok) {
    output.Result(arguments.hex ? hex : run.textRead.value_or(L""));
  }
  return ExitCodeFor(run.failure);
}

ExitCode RunBatch(const Arguments& arguments, const ParsedBatchFile& file, unsigned codePage, Output& output) {
  const LogSink toOutput = [&output](std::wstring_view line) { output.Log(line); };
  ConsoleHost checker({}, toOutput);
  bool ready = LibraryReady(checker, TSK_Write);
  if (ready && arguments.verify) ready = LibraryReady(checker, TSK_Read);
  if (!ready) return ExitCode::LibraryMissing;

  std::size_t written = 0;
  std::size_t failed = 0;
  ExitCode worst = ExitCode::Success;
  const std::size_t count = file.rows.size();
  for (std::size_t index = 0; index < count; ++index) {
    const BatchRow& row = file.rows[index];
    const PromptAnswers answers{row.uid, row.block, row.text};
    BlockOperation last = BlockOperation::Write;
    // Each command opens and closes the dongle itself, exactly as the window's do.
    BlockRun run = RunBlock(BlockOperation::Write, answers, codePage, nullptr);
    if (run.failure == Failure::None && arguments.verify) {
      const std::optional<std::string> bytesWritten = run.bytesWritten;
      run = RunBlock(BlockOperation::Read, answers, codePage, nullptr);
      last = BlockOperation::Read;
      if (run.failure != Failure::None) {
        run.message = L"reading back: " + run.message;
      } else if (run.bytesRead != bytesWritten) {
        run.failure = Failure::Mismatch;
        run.message = L"read back \"" + run.textRead.value_or(L"") + L"\", not the text written";
      }
    }
    const std::wstring where = L"line " + std::to_wstring(row.line) + L": ";
    if (run.failure == Failure::None) {
      ++written;
      if (output.LogIsConsole()) {
        output.Log(L"[" + std::to_wstring(index + 1) + L"/" + std::to_wstring(count) + L"] " + where +
                   (arguments.verify ? L"written and verified" : L"written"));
      }
    } else {
      ++failed;
      worst = Worse(worst, ExitCodeFor(run.failure));
      output.Log(where + run.message);
    }
    if (arguments.json) {
      JsonObject json = BlockJson(L"batch", answers, run, last);
      json.Add(L"line", static_cast<std::int64_t>(row.line)).Add(L"text", row.text);
      AddOutcome(json, run);
      output.Result(json.Text());
    }
  }
  output.Log(std::to_wstring(written) + L" written, " + std::to_wstring(failed) + L" failed");
  return worst;
}
