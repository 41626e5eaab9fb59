#include "app/block_commands.h"

#include <array>
#include <cstring>
#include <optional>
#include <string>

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

// Opens the dongle and asks for the block. Nothing when the command has ended;
// a block that is not an integer raises EConvertError once the dongle is closed again.
std::optional<OpenedBlock> OpenBlock(CommandHost& host, Echo echo) {
  auto dongle = OpenDongle(host, echo);
  if (!dongle) return std::nullopt;
  const auto text = Ask(host, kBlockPrompt);
  if (!text) return std::nullopt;
  const std::int32_t index = StrToInt(*text);
  return OpenedBlock{*std::move(dongle), index};
}

}  // namespace

void WriteBlock(CommandHost& host, unsigned codePage) {
  if (!LibraryReady(host, TSK_Write)) return;
  const auto block = OpenBlock(host, Echo::On);
  if (!block) return;

  const auto data = Ask(host, kDataPrompt);
  if (!data) return;
  // Converted before the call: a text that cannot be written whole is never written.
  const std::string bytes = BlockBytes(*data, codePage);

  const std::int32_t result = TSK_Write(block->dongle.Handle(), block->index, bytes.c_str());
  if (result < 0) AddLibraryErrorLine(host, result);
  else host.AddLogLine(kWriteOkLine);
}

void ReadBlock(CommandHost& host, unsigned codePage) {
  if (!LibraryReady(host, TSK_Read)) return;
  const auto block = OpenBlock(host, Echo::Off);
  if (!block) return;

  std::array<char, kReadBufferSize> buffer{};
  const std::int32_t result = TSK_Read(block->dongle.Handle(), block->index, buffer.data());
  if (result < 0) {
    AddLibraryErrorLine(host, result);
    return;
  }
  host.AddLogLine(kDataReadLabel + FromLibraryText(TextInReadBuffer(buffer.data()), codePage));
}

std::string BlockBytes(std::wstring_view text, unsigned codePage) {
  std::string bytes = ToLibraryText(text, codePage);
  // A multibyte code page can make 255 characters longer than any read gives back.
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
