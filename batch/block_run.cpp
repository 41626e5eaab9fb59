#include "batch/block_run.h"

#include "app/open_dongle.h"
#include "runtime/ansi_text.h"
#include "runtime/exception.h"
#include "runtime/format.h"

namespace {

Failure FailureOf(const CommandOutcome& outcome) {
  switch (outcome.step) {
    case CommandStep::Ready: return Failure::LibraryMissing;
    case CommandStep::Find: return outcome.result.value_or(0) < 0 ? Failure::LibraryError : Failure::NoDongle;
    case CommandStep::Uid:
    case CommandStep::Block:
    case CommandStep::Data: return Failure::BadUsage;
    case CommandStep::Open: return Failure::LibraryError;
    case CommandStep::Operation: return outcome.Succeeded() ? Failure::None : Failure::LibraryError;
  }
  return Failure::LibraryError;
}

// What ended the command, for scripts; the window's log lines may be worded anew.
std::wstring MessageOf(const CommandOutcome& outcome, const CommandInfo& command) {
  const std::int32_t result = outcome.result.value_or(0);
  switch (outcome.step) {
    case CommandStep::Ready: return MissingOf(command);
    case CommandStep::Find: return result < 0 ? FailedCall(L"TSK_Find", result) : L"no dongle is attached";
    case CommandStep::Uid: return L"no UID was given";
    case CommandStep::Block: return L"no block was given";
    case CommandStep::Data: return L"no text was given";
    case CommandStep::Open: return FailedCall(L"TSK_Open", result);
    case CommandStep::Operation: return outcome.Succeeded() ? L"" : FailedCall(command.operation, result);
  }
  return {};
}

}  // namespace

std::wstring MissingOf(const CommandInfo& command) {
  const auto& e = command.entries;
  return MissingEntries({e[0], e[1], e[2], e[3]});
}

std::wstring FailedCall(const wchar_t* entry, std::int32_t result) {
  return std::wstring(entry) + L" failed with error " + std::to_wstring(result) + L" (" + Format(L"%x", result) + L")";
}

std::wstring WithFullStop(std::wstring message) {
  if (message.empty() || message.back() != L'.') message += L'.';
  return message;
}

BlockRun RunBlock(const CommandInfo& command, const PromptAnswers& answers, unsigned codePage, const LogSink& log) {
  ConsoleHost host(answers, log);
  BlockRun run;
  try {
    return RunOf(command, command.run(host, codePage), codePage);
  } catch (const EConvertError& error) {
    // Only when the answers were not checked first. The dongle, if one was opened, is closed by now.
    run.failure = Failure::BadNumber;
    run.message = WithFullStop(error.Message());
  } catch (const EEncodingError& error) {
    run.failure = Failure::BadText;
    run.message = WithFullStop(error.Message());
  }
  return run;
}

BlockRun RunOf(const CommandInfo& command, CommandOutcome outcome, unsigned codePage) {
  BlockRun run{.failure = FailureOf(outcome),
               .message = MessageOf(outcome, command),
               .outcome = std::move(outcome),
               .text = std::nullopt};
  if (run.failure == Failure::None) run.text = FromLibraryText(run.outcome.bytes, codePage);
  return run;
}
