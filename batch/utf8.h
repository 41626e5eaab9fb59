// UTF-8 for what goes through pipes and files: standard output, --text -, batch files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Nothing when bytes are not well-formed UTF-8.
std::optional<std::wstring> FromUtf8(std::string_view bytes);

// A lone surrogate becomes U+FFFD.
std::string ToUtf8(std::wstring_view text);
