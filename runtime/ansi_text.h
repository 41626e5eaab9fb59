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
// system would otherwise put '?', U+FFFD or a look-alike in its place. Nothing
// too when the system can not convert at all (e.g. a code page it does not
// have): then *systemError is set to its error code, else to 0.
std::optional<std::string> ToAnsi(std::wstring_view text, unsigned codePage = AnsiCodePage(),
                                  unsigned long* systemError = nullptr);

// Never fails: bytes the code page does not define read back as U+FFFD.
std::wstring FromAnsi(std::string_view bytes, unsigned codePage = AnsiCodePage());

// The text a client library is handed. Throws EEncodingError naming the code page
// when a character cannot be held, so that nothing is written in its place, or
// naming the system's error code when the system could not convert at all.
std::string ToLibraryText(std::wstring_view text, unsigned codePage);

// The bytes a client library gave back, as text.
std::wstring FromLibraryText(std::string_view bytes, unsigned codePage);
