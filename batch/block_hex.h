// A block's bytes in hexadecimal, as read --hex prints them and a batch row's hex column
// carries them: for the blocks whose bytes no text of a row gives back exactly.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Two upper-case digits a byte.
std::wstring HexOf(std::string_view bytes);

// Why hex cannot be the bytes of a block, or "": pairs of digits in either case, no zero
// byte (a block's text ends at its first one) and at most as many as a read gives back.
std::wstring HexProblem(std::wstring_view hex);

// The bytes hex spells; nothing when HexProblem finds something.
std::optional<std::string> BytesOfHex(std::wstring_view hex);
