#include <cstdint>
#include <utility>

#include "runtime/ansi_text.h"
#include "runtime/exception.h"
#include "runtime/format.h"

std::string ToLibraryText(std::wstring_view text, unsigned codePage) {
  unsigned long systemError = 0;
  auto bytes = ToAnsi(text, codePage, &systemError);
  if (!bytes && systemError != 0) {
    throw EEncodingError(L"The system can not convert the text to its code page (" + Decimal(codePage) + L"): error " +
                         Decimal(static_cast<std::uint32_t>(systemError)) + L"; nothing was written to the dongle");
  }
  if (!bytes) {
    throw EEncodingError(L"The text contains characters that the system code page (" + Decimal(codePage) +
                         L") can not hold; nothing was written to the dongle");
  }
  return *std::move(bytes);
}

std::wstring FromLibraryText(std::string_view bytes, unsigned codePage) { return FromAnsi(bytes, codePage); }
