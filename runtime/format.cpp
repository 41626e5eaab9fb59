#include "runtime/format.h"

namespace {

std::wstring Digits(std::uint32_t value, std::uint32_t base) {
  std::wstring digits;
  do {
    digits.insert(digits.begin(), L"0123456789ABCDEF"[value % base]);
    value /= base;
  } while (value != 0);
  return digits;
}

}  // namespace

std::wstring Format(std::wstring_view pattern, std::int32_t value) {
  std::wstring line(pattern);
  const auto at = line.find(L"%x");
  if (at != std::wstring::npos) line.replace(at, 2, Digits(static_cast<std::uint32_t>(value), 16));
  return line;
}

std::wstring Decimal(std::uint32_t value) { return Digits(value, 10); }
