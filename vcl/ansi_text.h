// Conversion at the edge where the window's UTF-16 text meets the code page
// that client libraries speak: the system's ANSI code page unless told otherwise.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The number of the system's ANSI code page, for conversions and messages.
unsigned AnsiCodePage();

// Nothing when a character has no exact counterpart in the code page; the
// system would otherwise put '?', U+FFFD or a look-alike in its place.
std::optional<std::string> ToAnsi(std::wstring_view text, unsigned codePage = AnsiCodePage());

// Never fails: bytes the code page does not define read back as U+FFFD.
std::wstring FromAnsi(std::string_view bytes, unsigned codePage = AnsiCodePage());
