#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessik::sim {

// Block contents and journaled texts are written as hex so that any byte,
// including line breaks and zeros, survives a line-based text file.
std::string toHex(std::string_view bytes);

// Accepts upper and lower case; nullopt for odd length or a non-hex digit.
std::optional<std::string> fromHex(std::string_view hex);

}  // namespace tessik::sim
