#include <utility>

#include "vcl/core/ansi_text.h"
#include "vcl/core/exception.h"

namespace {

// Without std::to_wstring, which would pull the C library's wide printf into the exe.
std::wstring Decimal(unsigned value) {
  std::wstring digits;
  do {
    digits.insert(digits.begin(), static_cast<wchar_t>(L'0' + value % 10));
    value /= 10;
  } while (value != 0);
  return digits;
}

}  // namespace

std::string ToLibraryText(std::wstring_view text, unsigned codePage) {
  auto bytes = ToAnsi(text, codePage);
  if (!bytes) {
    throw EEncodingError(L"The text contains characters that the system code page (" + Decimal(codePage) +
                         L") can not hold; nothing was written to the dongle");
  }
  return *std::move(bytes);
}

std::wstring FromLibraryText(std::string_view bytes, unsigned codePage) { return FromAnsi(bytes, codePage); }
