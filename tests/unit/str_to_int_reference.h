// An independent model of number entry, written from its rules rather than
// from the product's loop: a pattern match, then a comparison of digit strings.
#pragma once

#include <cstdint>
#include <optional>
#include <regex>
#include <string>

namespace reference {

inline std::optional<std::int32_t> StrToInt(const std::wstring& text) {
  static const std::wregex kPattern(LR"(^ *([+-]?)(?:(\$|0[xX]|[xX])([0-9A-Fa-f]+)|([0-9]+))$)");
  std::wsmatch match;
  if (!std::regex_match(text, match, kPattern)) return std::nullopt;
  const bool negative = match[1] == L"-";
  const bool hex = match[2].matched;
  std::wstring digits = hex ? match[3].str() : match[4].str();
  digits.erase(0, std::min(digits.find_first_not_of(L'0'), digits.size()));
  if (digits.size() > (hex ? 8u : 10u)) return std::nullopt;
  const std::uint64_t value = digits.empty() ? 0 : std::stoull(digits, nullptr, hex ? 16 : 10);
  if (!hex && value > (negative ? 2147483648ull : 2147483647ull)) return std::nullopt;
  const auto bits = static_cast<std::uint32_t>(negative ? (0x100000000ull - value) : value);
  return static_cast<std::int32_t>(bits);
}

}  // namespace reference
