// Number entry: the standard conversion of a typed text to a signed 32-bit integer.
#pragma once

#include <cstdint>
#include <string_view>

// Leading blanks, an optional sign, then decimal digits or hexadecimal digits after
// $, x, X, 0x or 0X, running to the end of the text. Decimal must fit in
// -2147483648..2147483647; hexadecimal up to FFFFFFFF is taken as the bit pattern.
// Throws EConvertError "'<text>' is not a valid integer value" otherwise.
std::int32_t StrToInt(std::wstring_view text);
