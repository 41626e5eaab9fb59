#include "batch/row_steps.h"

#include <utility>

#include "app/block_commands.h"
#include "app/commands.h"
#include "app/open_dongle.h"
#include "batch/block_hex.h"
#include "batch/console_host.h"
#include "device/head.h"
#include "runtime/exception.h"
#include "runtime/str_to_int.h"

namespace {

// A row's steps log nothing: the batch reports each row in words of its own.
ConsoleHost Silent() { return ConsoleHost({}, nullptr); }

// Opens the row's dongle and reads its block into outcome; the dongle is closed on return.
void ReadInto(const BatchRow& row, unsigned codePage, CommandOutcome& outcome) {
  const std::int32_t uid = StrToInt(row.uid);
  const std::int32_t block = StrToInt(row.block);
  ConsoleHost host = Silent();
  const auto dongle = OpenUid(host, uid, outcome);
  if (dongle) ReadOpened(host, *dongle, block, codePage, outcome);
}

BlockRun ReadRun(const BatchRow& row, unsigned codePage) {
  CommandOutcome outcome;
  ReadInto(row, codePage, outcome);
  return RunOf(CommandOf(CommandId::Read), std::move(outcome), codePage);
}

}  // namespace

std::string RowBytes(const BatchRow& row, unsigned codePage) {
  if (row.hex.empty()) return BlockBytes(row.text, codePage);
  // Rows are checked before anything is called; one that was not writes nothing.
  if (auto bytes = BytesOfHex(row.hex)) return *std::move(bytes);
  throw EEncodingError(L"the hex column does not spell a block's bytes: " + HexProblem(row.hex));
}

std::optional<BlockRun> FindBeforeRow(unsigned codePage) {
  CommandOutcome outcome;
  const std::int32_t found = TSK_Find();
  outcome.answers.find = found;
  if (found > 0) return std::nullopt;
  outcome.step = CommandStep::Find;
  outcome.result = found;
  return RunOf(CommandOf(CommandId::Write), std::move(outcome), codePage);
}

BlockRun WriteRow(const BatchRow& row, unsigned codePage, const std::function<bool(std::int32_t)>& proceed) {
  // Converted first, so that a row that cannot be written opens nothing.
  const std::int32_t uid = StrToInt(row.uid);
  const std::int32_t block = StrToInt(row.block);
  std::string bytes = RowBytes(row, codePage);
  CommandOutcome outcome;
  {
    ConsoleHost host = Silent();
    const auto dongle = OpenUid(host, uid, outcome);
    if (dongle && proceed && !proceed(*outcome.answers.hardwareId)) {
      outcome.step = CommandStep::Open;
      outcome.result = outcome.answers.open;
    } else if (dongle) {
      WriteOpened(host, *dongle, block, std::move(bytes), outcome);
    }
  }
  return RunOf(CommandOf(CommandId::Write), std::move(outcome), codePage);
}

namespace {

BlockRun ReadBack(const BatchRow& row, unsigned codePage, const std::string& bytes,
                  const std::optional<std::int32_t>& wrote) {
  BlockRun run = ReadRun(row, codePage);
  const auto& read = run.outcome.answers.hardwareId;
  if (run.failure != Failure::None) {
    run.message = L"reading back: " + run.message;
  } else if (wrote && read && *wrote != *read) {
    run.failure = Failure::Mismatch;
    run.message = L"the read-back opened another dongle (hardware ID " + std::to_wstring(*read) + L", written " +
                  std::to_wstring(*wrote) + L")";
  } else if (run.outcome.bytes != bytes) {
    run.failure = Failure::Mismatch;
    run.message = L"read back \"" + run.text.value_or(L"") + L"\", not the text written";
  }
  return run;
}

}  // namespace

BlockRun ReadBackRow(const BatchRow& row, unsigned codePage, const BlockRun& written) {
  return ReadBack(row, codePage, written.outcome.bytes, written.outcome.answers.hardwareId);
}

BlockRun ReadBackRow(const BatchRow& row, unsigned codePage, std::int32_t hardwareId) {
  return ReadBack(row, codePage, BlockBytes(row.text, codePage), hardwareId);
}

std::optional<std::int32_t> HardwareIdOf(const BatchRow& row) {
  CommandOutcome outcome;
  ConsoleHost host = Silent();
  const auto dongle = OpenUid(host, StrToInt(row.uid), outcome);
  return dongle ? outcome.answers.hardwareId : std::nullopt;
}

BlockRun CheckRow(const BatchRow& row, unsigned codePage) {
  BlockRun run = ReadRun(row, codePage);
  if (run.failure == Failure::None && run.outcome.bytes != RowBytes(row, codePage)) {
    run.failure = Failure::Mismatch;
    run.message = L"reads \"" + run.text.value_or(L"") +
                  (row.hex.empty() ? L"\", not the row's text" : L"\", not the row's bytes");
  }
  return run;
}
