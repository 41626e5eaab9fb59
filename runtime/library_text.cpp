#include <utility>

#include "runtime/ansi_text.h"
#include "runtime/exception.h"
#include "runtime/format.h"

std::string ToLibraryText(std::wstring_view text, unsigned codePage) {
  auto bytes = ToAnsi(text, codePage);
  if (!bytes) {
    throw EEncodingError(L"The text contains characters that the system code page (" + Decimal(codePage) +
                         L") can not hold; nothing was written to the dongle");
  }
  return *std::move(bytes);
}

std::wstring FromLibraryText(std::string_view bytes, unsigned codePage) { return FromAnsi(bytes, codePage); }
