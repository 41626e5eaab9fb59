#include "app/block_commands.h"

#include <array>
#include <cstring>
#include <optional>
#include <string>

#include "app/commands.h"
#include "app/open_dongle.h"
#include "app/texts.h"
#include "device/head.h"
#include "runtime/ansi_text.h"
#include "runtime/exception.h"
#include "runtime/format.h"
#include "runtime/str_to_int.h"

namespace {

// The dongle a command opened and the block the user named for it.
struct OpenedBlock {
  OpenedDongle dongle;
  std::int32_t index;
};

// Opens the dongle for the command and asks for the block. Nothing when the command has
// ended, and then outcome says where; a block that is not an integer raises EConvertError
// once the dongle is closed again.
std::optional<OpenedBlock> OpenBlock(CommandHost& host, CommandId command, CommandOutcome& outcome) {
  auto dongle = OpenDongle(host, CommandOf(command).echo, outcome);
  if (!dongle) return std::nullopt;
  const auto text = Ask(host, Question::Block);
  if (!text) {
    outcome.step = CommandStep::Block;
    return std::nullopt;
  }
  const std::int32_t index = StrToInt(*text);
  return OpenedBlock{*std::move(dongle), index};
}

// The commands' steps. The dongle is closed by the time they return, so that the
// outcome holds the close's result too.
void WriteSteps(CommandHost& host, unsigned codePage, CommandOutcome& outcome) {
  const auto block = OpenBlock(host, CommandId::Write, outcome);
  if (!block) return;
  const auto data = Ask(host, Question::Data);
  if (!data) {
    outcome.step = CommandStep::Data;
    return;
  }
  // Converted before the call: a text that cannot be written whole is never written.
  WriteOpened(host, block->dongle, block->index, BlockBytes(*data, codePage), outcome);
}

void ReadSteps(CommandHost& host, unsigned codePage, CommandOutcome& outcome) {
  const auto block = OpenBlock(host, CommandId::Read, outcome);
  if (block) ReadOpened(host, block->dongle, block->index, codePage, outcome);
}

void Finished(std::int32_t result, CommandOutcome& outcome) {
  outcome.step = CommandStep::Operation;
  outcome.result = result;
  outcome.answers.operation = result;
}

}  // namespace

CommandOutcome WriteBlock(CommandHost& host, unsigned codePage) {
  if (!LibraryReady(host, CommandOf(CommandId::Write).entries)) return {};
  CommandOutcome outcome;
  WriteSteps(host, codePage, outcome);
  return outcome;
}

CommandOutcome ReadBlock(CommandHost& host, unsigned codePage) {
  if (!LibraryReady(host, CommandOf(CommandId::Read).entries)) return {};
  CommandOutcome outcome;
  ReadSteps(host, codePage, outcome);
  return outcome;
}

void WriteOpened(CommandHost& host, const OpenedDongle& dongle, std::int32_t block, std::string bytes,
                 CommandOutcome& outcome) {
  const std::int32_t result = TSK_Write(dongle.Handle(), block, bytes.c_str());
  if (result < 0) AddLibraryErrorLine(host, result);
  else host.AddLogLine(CommandOf(CommandId::Write).okLine);
  Finished(result, outcome);
  outcome.bytes = std::move(bytes);
}

void ReadOpened(CommandHost& host, const OpenedDongle& dongle, std::int32_t block, unsigned codePage,
                CommandOutcome& outcome) {
  std::array<char, kReadBufferSize> buffer{};
  const std::int32_t result = TSK_Read(dongle.Handle(), block, buffer.data());
  Finished(result, outcome);
  if (result < 0) {
    AddLibraryErrorLine(host, result);
    return;
  }
  outcome.bytes = TextInReadBuffer(buffer.data());
  outcome.readBuffer.assign(buffer.data(), kReadBufferSize - 1);
  host.AddLogLine(CommandOf(CommandId::Read).okLine + FromLibraryText(outcome.bytes, codePage));
}

std::string BlockBytes(std::wstring_view text, unsigned codePage) {
  std::string bytes = ToLibraryText(text, codePage);
  // The text limit counts characters; in a multibyte code page they may need more bytes than a read gives back.
  constexpr std::size_t kReadableBytes = kReadBufferSize - 1;
  if (bytes.size() > kReadableBytes) {
    throw EEncodingError(L"The text needs " + Decimal(static_cast<std::uint32_t>(bytes.size())) +
                         L" bytes in code page " + Decimal(codePage) + L", more than the " +
                         Decimal(static_cast<std::uint32_t>(kReadableBytes)) +
                         L" a block gives back; nothing was written to the dongle");
  }
  return bytes;
}

std::string TextInReadBuffer(const char* buffer) {
  const std::size_t textMax = kReadBufferSize - 1;
  const void* zero = std::memchr(buffer, 0, textMax);
  return std::string(buffer, zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - buffer) : textMax);
}
