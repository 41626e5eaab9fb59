#include "block_commands.h"

#include <array>
#include <cstring>
#include <optional>
#include <string>

#include "format.h"
#include "head.h"
#include "open_dongle.h"
#include "str_to_int.h"
#include "texts.h"

namespace {

// Nothing on Cancel; a text that is not an integer raises EConvertError.
std::optional<std::int32_t> AskBlockIndex(CommandHost& host) {
  const auto text = host.InputQuery(kPromptCaption, kBlockPrompt, kInitialBlock);
  if (!text) return std::nullopt;
  return StrToInt(*text);
}

}  // namespace

void WriteBlock(CommandHost& host) {
  if (!LibraryReady(host, TSK_Write != nullptr, "TSK_Write")) return;
  const auto dongle = OpenDongle(host, Echo::On);
  if (!dongle) return;

  const auto block = AskBlockIndex(host);
  if (!block) return;

  const auto data = host.InputQuery(kPromptCaption, kDataPrompt, kSampleText);
  if (!data) return;
  // Converted before the call: a text the code page cannot hold is never written.
  const std::string bytes = host.ToLibraryText(*data);

  const std::int32_t result = TSK_Write(dongle->handle(), *block, bytes.c_str());
  if (result < 0) AddLibraryErrorLine(host, result);
  else host.AddLogLine(kWriteOkLine);
}

void ReadBlock(CommandHost& host) {
  if (!LibraryReady(host, TSK_Read != nullptr, "TSK_Read")) return;
  const auto dongle = OpenDongle(host, Echo::Off);
  if (!dongle) return;

  const auto block = AskBlockIndex(host);
  if (!block) return;

  std::array<char, kReadBufferSize> buffer{};
  const std::int32_t result = TSK_Read(dongle->handle(), *block, buffer.data());
  if (result < 0) {
    AddLibraryErrorLine(host, result);
    return;
  }
  // The last byte is never text, so a library that fills all of it is still safe.
  const std::size_t textMax = buffer.size() - 1;
  const void* zero = std::memchr(buffer.data(), 0, textMax);
  const std::size_t length = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - buffer.data()) : textMax;
  host.AddLogLine(kDataReadLabel + host.FromLibraryText(std::string_view(buffer.data(), length)));
}
