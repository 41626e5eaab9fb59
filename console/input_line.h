// The text of --text -: the first line of standard input, or why it gives none.
// End of input before any byte is no text at all, never an empty one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct InputLine {
  std::optional<std::wstring> text;
  std::wstring problem;  // when there is no text
};

// What a pipe or file gave before its first line end, and whether that line end came.
// UTF-8, a BOM accepted.
InputLine LineFromBytes(std::string_view bytes, bool lineEnded);

// What a console gave before its line end. Ctrl+Z at the start of the line ends the input.
InputLine LineFromConsole(std::wstring_view chars, bool lineEnded);

// Reading standard input failed; reason is the system's message.
InputLine InputUnreadable(std::wstring_view reason);
