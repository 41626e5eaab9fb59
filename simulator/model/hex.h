// Hex text for bytes, as the state file and the journal write them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessik::sim {

// Block contents and journaled texts are written as hex so that any byte,
// including line breaks and zeros, survives a line-based text file.
std::string ToHex(std::string_view bytes);
// The same into out, which has room for two characters per byte; allocates nothing.
void WriteHex(std::string_view bytes, char* out) noexcept;

// Accepts upper and lower case; nullopt for odd length or a non-hex digit.
std::optional<std::string> FromHex(std::string_view hex);

}  // namespace tessik::sim
