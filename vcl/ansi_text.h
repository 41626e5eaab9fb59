// Conversion at the edge where the window's UTF-16 text meets the system's
// single-byte (ANSI) code page that client libraries speak.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Nothing when a character has no exact counterpart in the code page; the
// system would otherwise put '?' or a look-alike in its place.
std::optional<std::string> ToAnsi(std::wstring_view text);

std::wstring FromAnsi(std::string_view bytes);

// The number of the system's ANSI code page, for messages.
unsigned AnsiCodePage();
