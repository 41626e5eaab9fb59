#include "vcl/core/format.h"

namespace {

std::wstring Hex(std::uint32_t value) {
  std::wstring digits;
  do {
    digits.insert(digits.begin(), L"0123456789ABCDEF"[value % 16]);
    value /= 16;
  } while (value != 0);
  return digits;
}

}  // namespace

std::wstring Format(std::wstring_view pattern, std::int32_t value) {
  std::wstring line(pattern);
  const auto at = line.find(L"%x");
  if (at != std::wstring::npos) line.replace(at, 2, Hex(static_cast<std::uint32_t>(value)));
  return line;
}
