// Conversion at the edge where the window's UTF-16 text meets the code page that a
// client library speaks. Win32 converts with the system; natively a model stands in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// ISO 8859-1, the one code page the native model knows: each byte is U+0000..U+00FF.
inline constexpr unsigned kLatin1CodePage = 28591;

// The number of the system's ANSI code page (the model's own natively).
unsigned AnsiCodePage();

// Nothing when a character has no exact counterpart in the code page; the
// system would otherwise put '?', U+FFFD or a look-alike in its place.
std::optional<std::string> ToAnsi(std::wstring_view text, unsigned codePage = AnsiCodePage());

// Never fails: bytes the code page does not define read back as U+FFFD.
std::wstring FromAnsi(std::string_view bytes, unsigned codePage = AnsiCodePage());

// The text a client library is handed. Throws EEncodingError naming the code page
// when a character cannot be held, so that nothing is written in its place.
std::string ToLibraryText(std::wstring_view text, unsigned codePage);

// The bytes a client library gave back, as text.
std::wstring FromLibraryText(std::string_view bytes, unsigned codePage);
