// Formatting a number into a log line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Replaces the one %x in pattern with value as an unsigned 32-bit number in
// upper-case hexadecimal without leading zeros: 10 gives A, -1 gives FFFFFFFF.
std::wstring Format(std::wstring_view pattern, std::int32_t value);
