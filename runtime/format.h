// Formatting a number into a log line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Replaces the one %x in pattern with value as an unsigned 32-bit number in
// upper-case hexadecimal without leading zeros: 10 gives A, -1 gives FFFFFFFF.
std::wstring Format(std::wstring_view pattern, std::int32_t value);

// value in decimal digits. Used instead of std::to_wstring, which would pull the C
// library's wide printf into the exe.
std::wstring Decimal(std::uint32_t value);
