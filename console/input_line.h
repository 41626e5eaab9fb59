// What tessik reads from standard input (a file, a pipe or a console) and from batch
// files: the first line for --text -, every line for a batch. What holds on every source:
// - a line longer than any usable one is refused as soon as it is seen, so an endless
//   line costs no more memory than the longest usable line;
// - from a pipe, a last line without its line end is refused: the program that wrote it
//   may have stopped half-way, and tessik cannot see how it ended;
// - a console is read in UTF-16, and a line that starts with Ctrl+Z ends the input.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/arguments.h"

enum class InputKind { File, Pipe, Console };

// The most bytes one character of a text takes in UTF-8.
inline constexpr std::size_t kUtf8BytesPerCharacter = 4;
// The longest first line that can give a usable text: a BOM, the longest text, a CR.
inline constexpr std::size_t kLongestTextLine = 3 + kTextLimit * kUtf8BytesPerCharacter + 1;
// The longest line of a usable batch row: a BOM, three fields none longer than the longest
// text quoted (a doubled quote takes fewer bytes than the widest character), the hex column
// of a full block quoted (as tessik dump writes a block no text gives back), three commas
// and a CR.
inline constexpr std::size_t kLongestHexField = 2 + 2 * (kReadBufferSize - 1);
inline constexpr std::size_t kLongestRowLine =
    3 + 3 * (2 + kTextLimit * kUtf8BytesPerCharacter) + kLongestHexField + 3 + 1;

// Reads at most size units into buffer: how many, 0 at the end of the input; nothing when
// the read failed, with the system's reason in whyNot.
template <typename Unit>
using ReadSome = std::function<std::optional<std::size_t>(Unit* buffer, std::size_t size, std::wstring& whyNot)>;

struct InputSource {
  InputKind kind = InputKind::File;
  ReadSome<char> readBytes;     // a file or a pipe
  ReadSome<wchar_t> readChars;  // a console
};

struct InputLine {
  std::optional<std::wstring> text;
  std::wstring problem;  // when there is no text
};

// The text of --text -: the first line without its line end. The end of the input before
// any character is no text at all, never an empty one. Nothing after the line is read.
InputLine ReadInputLine(const InputSource& input);

struct InputRows {
  std::optional<std::string> bytes;  // UTF-8 as read (a console's characters converted)
  std::wstring problem;              // when there are none: "line 3 is longer than ...", or why the read failed
};

// All lines, for a batch.
InputRows ReadInputRows(const InputSource& input);
