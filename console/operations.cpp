#include "console/operations.h"

#include <cstdint>
#include <new>
#include <stdexcept>

#include "app/block_commands.h"
#include "app/commands.h"
#include "app/open_dongle.h"
#include "app/texts.h"
#include "batch/block_hex.h"
#include "batch/block_run.h"
#include "batch/csv.h"
#include "batch/interruption.h"
#include "batch/row_steps.h"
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

JsonObject BlockJson(const wchar_t* command, const PromptAnswers& answers, const BlockRun& run) {
  JsonObject json;
  json.Add(L"command", command)
      .Add(L"uid", NumberOf(answers.uid))
      .Add(L"block", NumberOf(answers.block))
      .Add(L"result", Widen(run.outcome.result))
      .Add(L"hid", Widen(run.outcome.answers.hardwareId));
  return json;
}

// The window's log lines on standard error, unless --quiet.
LogSink LogOf(const Arguments& arguments, Output& output) {
  if (arguments.quiet) return nullptr;
  return [&output](std::wstring_view line) { output.Log(line); };
}

// A failure in tessik's own words, which name the call and the dongle, quiet or not: the
// window's error line beside it says less.
void Report(Output& output, Failure failure, const std::wstring& message) {
  if (failure != Failure::None) output.Log(L"tessik: " + message);
}

// A batch row's outcome in a word: with --check "match", "differ" or "failed", otherwise
// "written" or "failed".
const wchar_t* RowOutcome(const Arguments& arguments, Failure failure) {
  if (failure == Failure::None) return arguments.check ? L"match" : L"written";
  return failure == Failure::Mismatch && arguments.check ? L"differ" : L"failed";
}

void AddOutcome(JsonObject& json, Failure failure, const std::wstring& message) {
  json.Add(L"ok", failure == Failure::None);
  if (failure != Failure::None) json.Add(L"message", message);
}

}  // namespace

std::wstring Described(const std::wstring& file, const FileProblem& problem) {
  static const wchar_t* const kNames[] = {L"uid", L"block", L"text", L"hex"};
  std::wstring where = file + L": line " + std::to_wstring(problem.line);
  if (problem.column > 0 && problem.column <= std::size(kNames)) {
    where += L", column " + std::to_wstring(problem.column) + L" (" + kNames[problem.column - 1] + L")";
  }
  return where + L": " + problem.reason;
}

std::vector<std::wstring> BatchProblems(const Arguments& arguments, const ParsedBatchFile& file, unsigned codePage) {
  std::vector<std::wstring> problems;
  for (const FileProblem& problem : BatchFileProblems(file, codePage)) {
    problems.push_back(Described(arguments.file, problem));
  }
  return problems;
}

JsonObject BatchSummaryJson(const Arguments& arguments, const BatchCounts& counts) {
  const auto number = [](std::size_t n) { return std::optional<std::int64_t>(static_cast<std::int64_t>(n)); };
  JsonObject json;
  json.Add(L"command", L"batch").Add(L"summary", true);
  if (arguments.check) json.Add(L"match", number(counts.done)).Add(L"differ", number(counts.differ));
  else json.Add(L"written", number(counts.done));
  json.Add(L"failed", number(counts.failed))
      .Add(L"notDone", number(counts.notDone))
      .Add(L"interrupted", counts.interrupted)
      .Add(L"ok", counts.ok);
  return json;
}

std::vector<std::wstring> RefusedBatchJson(const Arguments& arguments, const ParsedBatchFile& file, unsigned codePage,
                                           const std::wstring& reasons) {
  std::vector<std::wstring> objects;
  const auto refused = [&objects](std::optional<std::int64_t> line, std::optional<std::int64_t> column,
                                  const std::wstring& message) {
    JsonObject json;
    json.Add(L"command", L"batch").Add(L"line", line).Add(L"column", column).Add(L"ok", false).Add(L"message", message);
    objects.push_back(json.Text());
  };
  for (const FileProblem& problem : BatchFileProblems(file, codePage)) {
    std::optional<std::int64_t> column;
    if (problem.column > 0) column = static_cast<std::int64_t>(problem.column);
    refused(static_cast<std::int64_t>(problem.line), column, Described(arguments.file, problem));
  }
  if (objects.empty()) refused(std::nullopt, std::nullopt, reasons);
  objects.push_back(BatchSummaryJson(arguments, {.notDone = file.rows.size()}).Text());
  return objects;
}

ExitCode Guarded(const std::function<ExitCode()>& command, Output& output) {
  try {
    return command();
  } catch (const std::bad_alloc&) {
    output.Log(L"tessik: out of memory; the command did not finish");
  } catch (const Exception& error) {
    output.Log(L"tessik: the command failed: " + error.Message());
  } catch (const std::exception& error) {
    const std::string what = error.what();
    output.Log(L"tessik: the command failed: " + std::wstring(what.begin(), what.end()));
  }
  return ExitCode::Unexpected;
}

std::wstring JoinedReasons(const std::vector<std::wstring>& reasons) {
  std::wstring message;
  for (const std::wstring& reason : reasons) {
    if (!message.empty() && message.back() == L'.') message.pop_back();
    message += (message.empty() ? L"" : L"; ") + reason;
  }
  return message;
}

ExitCode RunFind(const Arguments& arguments, Output& output) {
  const LogSink log = LogOf(arguments, output);
  std::optional<std::int32_t> found;
  Failure failure = Failure::None;
  std::wstring message;
  if (!EntriesReady(
          [&log](std::wstring_view line) {
            if (log) log(line);
          },
          TSK_Find)) {
    failure = Failure::LibraryMissing;
    message = MissingEntries({&TSK_Find});
  } else {
    ConsoleHost host({}, log);
    found = FindDongles(host);
    if (*found < 0) {
      failure = Failure::LibraryError;
      message = FailedCall(L"TSK_Find", *found);
    } else if (*found == 0) {
      failure = Failure::NoDongle;
      message = L"no dongle is attached";
    }
  }
  Report(output, failure, message);
  if (arguments.json) {
    JsonObject json;
    json.Add(L"command", L"find").Add(L"result", Widen(found));
    AddOutcome(json, failure, message);
    output.Result(json.Text());
  } else if (found && *found >= 0) {
    output.Result(std::to_wstring(*found));
  }
  return ExitCodeFor(failure);
}

ExitCode RunWrite(const Arguments& arguments, unsigned codePage, Output& output) {
  const PromptAnswers answers{arguments.uid, arguments.block, arguments.text};
  const BlockRun run = RunBlock(CommandOf(CommandId::Write), answers, codePage, LogOf(arguments, output));
  Report(output, run.failure, run.message);
  if (arguments.json) {
    JsonObject json = BlockJson(L"write", answers, run);
    json.Add(L"text", arguments.text);
    AddOutcome(json, run.failure, run.message);
    output.Result(json.Text());
  }
  return ExitCodeFor(run.failure);
}

ExitCode RunRead(const Arguments& arguments, unsigned codePage, Output& output) {
  const PromptAnswers answers{arguments.uid, arguments.block, {}};
  const BlockRun run = RunBlock(CommandOf(CommandId::Read), answers, codePage, LogOf(arguments, output));
  Report(output, run.failure, run.message);
  const bool ok = run.failure == Failure::None;
  const std::wstring hex = ok ? HexOf(run.outcome.readBuffer) : std::wstring();
  if (arguments.json) {
    JsonObject json = BlockJson(L"read", answers, run);
    json.Add(L"text", run.text.value_or(L""));
    if (arguments.hex) json.Add(L"hex", hex);
    AddOutcome(json, run.failure, run.message);
    output.Result(json.Text());
  } else if (ok) {
    output.Result(arguments.hex ? hex : run.text.value_or(L""));
  }
  return ExitCodeFor(run.failure);
}

ExitCode RunWindowCommand(const CommandInfo& command, const Arguments& arguments, unsigned codePage, Output& output) {
  const PromptAnswers answers{arguments.uid, arguments.block, arguments.text};
  const BlockRun run = RunBlock(command, answers, codePage, LogOf(arguments, output));
  Report(output, run.failure, run.message);
  const std::wstring text = run.text.value_or(L"");
  if (arguments.json) {
    JsonObject json = BlockJson(command.word, answers, run);
    json.Add(L"text", text);
    AddOutcome(json, run.failure, run.message);
    output.Result(json.Text());
  } else if (!text.empty()) {
    output.Result(text);
  }
  return ExitCodeFor(run.failure);
}

ExitCode RunBatch(const Arguments& arguments, const ParsedBatchFile& file, unsigned codePage, Output& output) {
  // --check only reads.
  std::wstring missing = arguments.check ? std::wstring() : MissingOf(CommandOf(CommandId::Write));
  if (missing.empty() && (arguments.verify || arguments.check)) missing = MissingOf(CommandOf(CommandId::Read));
  if (!missing.empty()) {
    output.Log(L"Can not run the command: " + missing);
    if (arguments.json) {
      JsonObject json;
      json.Add(L"command", L"batch");
      AddOutcome(json, Failure::LibraryMissing, missing);
      output.Result(json.Text());
    }
    return ExitCode::LibraryMissing;
  }

  std::size_t written = 0;  // or, with --check, matching
  std::size_t differ = 0;
  std::size_t failed = 0;
  ExitCode worst = ExitCode::Success;
  const std::size_t count = file.rows.size();
  std::size_t index = 0;
  // TSK_Find once for the batch, and again after an open failed.
  bool mustFind = true;
  // A stop asked for during a row takes effect once that row is done and its dongle closed.
  for (; index < count && !StopRequested(); ++index) {
    const BatchRow& row = file.rows[index];
    const PromptAnswers answers{row.uid, row.block, row.text};
    BlockRun run;
    if (const auto none = mustFind ? FindBeforeRow(codePage) : std::nullopt) {
      run = *none;
    } else {
      mustFind = false;
      run = arguments.check ? CheckRow(row, codePage) : WriteRow(row, codePage);
      if (run.failure == Failure::None && arguments.verify && !arguments.check) run = ReadBackRow(row, codePage, run);
      // A dongle that does not open may be gone: the next row counts them again.
      mustFind = run.outcome.step == CommandStep::Open;
    }
    const std::wstring where = arguments.file + L": line " + std::to_wstring(row.line) + L": ";
    if (run.failure == Failure::None) {
      ++written;
      if (output.LogIsConsole() && !arguments.quiet) {
        output.Log(L"[" + std::to_wstring(index + 1) + L"/" + std::to_wstring(count) + L"] line " +
                   std::to_wstring(row.line) + L": " +
                   (arguments.check    ? L"matches"
                    : arguments.verify ? L"written and verified"
                                       : L"written"));
      }
    } else {
      ++(run.failure == Failure::Mismatch && arguments.check ? differ : failed);
      worst = Worse(worst, ExitCodeFor(run.failure));
      output.Log(where + run.message);
    }
    if (arguments.json) {
      JsonObject json = BlockJson(L"batch", answers, run);
      json.Add(L"line", static_cast<std::int64_t>(row.line)).Add(L"text", row.text);
      if (!row.hex.empty()) json.Add(L"hex", row.hex);
      // What the block holds instead, so that a script need not read it out of the message.
      if (run.failure == Failure::Mismatch) json.Add(L"read", run.text.value_or(L""));
      json.Add(L"outcome", RowOutcome(arguments, run.failure));
      AddOutcome(json, run.failure, run.message);
      output.Result(json.Text());
    }
  }
  if (index < count) {
    output.Log(L"tessik: interrupted before line " + std::to_wstring(file.rows[index].line) + L": " +
               std::to_wstring(count - index) + L" of " + std::to_wstring(count) + L" rows not done");
  }
  if (!arguments.quiet) {
    output.Log(arguments.check ? std::to_wstring(written) + L" match, " + std::to_wstring(differ) + L" differ, " +
                                     std::to_wstring(failed) + L" failed"
                               : std::to_wstring(written) + L" written, " + std::to_wstring(failed) + L" failed");
  }
  const ExitCode code = index < count ? ExitCode::Interrupted : worst;
  if (arguments.json) {
    output.Result(BatchSummaryJson(arguments, {.done = written,
                                               .differ = differ,
                                               .failed = failed,
                                               .notDone = count - index,
                                               .interrupted = index < count,
                                               .ok = code == ExitCode::Success})
                      .Text());
  }
  return code;
}

namespace {

// Why no batch row's text puts bytes back into a block, or "" when the text read from them does.
std::wstring WhyNoText(const std::string& bytes, const std::wstring& text, unsigned codePage) {
  if (std::wstring problem = TextProblem(text); !problem.empty()) return problem;
  try {
    if (BlockBytes(text, codePage) == bytes) return {};
  } catch (const EEncodingError&) {
  }
  return L"its bytes read as another text in code page " + std::to_wstring(codePage);
}

}  // namespace

ExitCode RunDump(const Arguments& arguments, unsigned codePage, Output& output) {
  const CommandInfo& read = CommandOf(CommandId::Read);
  const LogSink log = LogOf(arguments, output);
  ConsoleHost host({arguments.uid, {}, {}}, log);
  // One open for all blocks; the dongle is closed before anything is printed.
  std::vector<BlockRun> runs;
  {
    CommandOutcome opened;
    if (!LibraryReady(host, read.entries)) {
      runs.push_back(RunOf(read, opened, codePage));
    } else if (const auto dongle = OpenDongle(host, Echo::Off, opened); !dongle) {
      runs.push_back(RunOf(read, opened, codePage));
    } else {
      for (std::int32_t block = 0; block <= kLastBlock; ++block) {
        CommandOutcome outcome = opened;
        ReadOpened(host, *dongle, block, codePage, outcome);
        runs.push_back(RunOf(read, std::move(outcome), codePage));
        if (runs.back().failure != Failure::None) break;
      }
    }
  }
  const BlockRun& last = runs.back();
  const bool dumped = last.failure == Failure::None;
  Report(output, last.failure, last.message);
  // A block that no text gives back is dumped as its bytes, in a column of its own.
  std::vector<std::wstring> whyHex(runs.size());
  bool anyHex = false;
  for (std::size_t block = 0; block < runs.size(); ++block) {
    if (runs[block].failure != Failure::None) continue;
    whyHex[block] = WhyNoText(runs[block].outcome.bytes, runs[block].text.value_or(L""), codePage);
    anyHex = anyHex || !whyHex[block].empty();
    if (!whyHex[block].empty() && dumped && !arguments.quiet) {
      output.Log(L"tessik: block " + std::to_wstring(block) + L": " + whyHex[block] + L"; dumped as its bytes in hex");
    }
  }
  const std::wstring uid = std::to_wstring(StrToInt(arguments.uid));
  if (!arguments.json && dumped) output.Result(anyHex ? L"uid,block,text,hex" : L"uid,block,text");
  for (std::size_t block = 0; block < runs.size(); ++block) {
    const BlockRun& run = runs[block];
    const std::wstring hex = whyHex[block].empty() ? std::wstring() : HexOf(run.outcome.bytes);
    if (arguments.json) {
      // A run that ended before any block names none.
      const bool named = run.outcome.step == CommandStep::Operation;
      JsonObject json = BlockJson(L"dump", {uid, named ? std::to_wstring(block) : L"", {}}, run);
      json.Add(L"text", run.text.value_or(L""));
      if (!hex.empty()) json.Add(L"hex", hex);
      AddOutcome(json, run.failure, run.message);
      output.Result(json.Text());
    } else if (dumped && hex.empty()) {
      output.Result(CsvLine({uid, std::to_wstring(block), run.text.value_or(L"")}));
    } else if (dumped) {
      output.Result(CsvLine({uid, std::to_wstring(block), L"", hex}));
    }
  }
  return ExitCodeFor(last.failure);
}
