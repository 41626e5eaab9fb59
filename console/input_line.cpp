#include "console/input_line.h"

#include <utility>

#include "batch/utf8.h"

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr wchar_t kCtrlZ = L'\x1A';

InputLine NoText(std::wstring problem) { return {std::nullopt, std::move(problem)}; }

const wchar_t* const kEmpty = L"standard input ended before any text; nothing was written";

// Takes off the CR that a Windows line end leaves before the line feed. A line of just CR LF gives
// an empty text, which is still a text.
InputLine Line(std::wstring text) {
  if (!text.empty() && text.back() == L'\r') text.pop_back();
  return {std::move(text), {}};
}

InputLine Unreadable(const std::wstring& reason) {
  return NoText(L"standard input can not be read: " + reason + L"; nothing was written");
}

std::wstring CutOff(std::size_t line) {
  return L"line " + std::to_wstring(line) +
         L" has no line end, so the program that wrote it may have stopped half-way; a pipe's last line must end "
         L"with a line end (as echo and printf '...\\n' write it)";
}

std::wstring TooLong(std::size_t line, std::size_t longest, const wchar_t* what) {
  return L"line " + std::to_wstring(line) + L" is longer than any " + what + L" can be (more than " +
         std::to_wstring(longest) + L" bytes)";
}

// The BOM goes first, so that a file holding nothing else counts as having no text. If "abc" comes
// without a line end, a file gives abc and a pipe is refused.
InputLine LineFromBytes(std::string_view bytes, bool lineEnded, InputKind kind) {
  if (bytes.starts_with(kBom)) bytes.remove_prefix(kBom.size());
  if (bytes.empty() && !lineEnded) return NoText(kEmpty);
  if (!lineEnded && kind == InputKind::Pipe) return NoText(L"standard input: " + CutOff(1) + L"; nothing was written");
  auto text = FromUtf8(bytes);
  if (!text) return NoText(L"standard input is not valid UTF-8; nothing was written");
  return Line(*std::move(text));
}

// Ctrl+Z ends the input at the start of a line; further on it stays in the text as a character.
InputLine LineFromConsole(std::wstring_view chars, bool lineEnded) {
  if (chars.starts_with(kCtrlZ) || (chars.empty() && !lineEnded)) return NoText(kEmpty);
  return Line(std::wstring(chars));
}

// Unit by unit, so that nothing after the line is taken from the stream.
template <typename Unit, typename Finish>
InputLine FirstLine(const ReadSome<Unit>& read, Finish finish) {
  // The line feed is not stored; finish learns from its second argument whether there was one.
  std::basic_string<Unit> line;
  for (;;) {
    Unit unit{};
    std::wstring whyNot;
    const std::optional<std::size_t> got = read(&unit, 1, whyNot);
    if (!got) return Unreadable(whyNot);
    if (*got == 0) return finish(line, false);
    if (unit == Unit('\n')) return finish(line, true);
    line += unit;
    // A bound on memory, not the limit of the text itself: a line of kTextLimit + 1 plain letters
    // passes here and is left to TextProblem. UTF-16 never needs more units than UTF-8 needs
    // bytes, so the bound also suits a console.
    if (line.size() > kLongestTextLine) {
      return NoText(L"standard input: " + TooLong(1, kLongestTextLine, L"text") + L"; nothing was written");
    }
  }
}

InputRows NoRows(std::wstring problem) { return {std::nullopt, std::move(problem)}; }

// Keeps the bytes as they came, BOM included, and does not check that they are UTF-8; ParseCsv
// does both. lineStart is an offset because append may move the buffer.
InputRows RowsFromBytes(const InputSource& input) {
  std::string bytes;
  std::size_t lineStart = 0;  // of the line being read
  std::size_t line = 1;
  char chunk[4096];
  for (;;) {
    std::wstring whyNot;
    const std::optional<std::size_t> got = input.readBytes(chunk, sizeof chunk, whyNot);
    if (!got) return NoRows(L"can not be read: " + whyNot);
    if (*got == 0) break;
    bytes.append(chunk, *got);
    // Steps over the lines that the new chunk completes. After "a\nb", lineStart is 2 and line is
    // 2, and b waits for the next chunk.
    for (std::size_t end = bytes.find('\n', lineStart); end != std::string::npos; end = bytes.find('\n', lineStart)) {
      // Leaves lineStart and line at the long line, so that the check after the loop refuses it
      // under its own number.
      if (end - lineStart > kLongestRowLine) break;
      lineStart = end + 1;
      ++line;
    }
    if (bytes.size() - lineStart > kLongestRowLine) return NoRows(TooLong(line, kLongestRowLine, L"row"));
  }
  // True when bytes remain after the last line feed. An empty pipe passes, with no bytes.
  if (input.kind == InputKind::Pipe && lineStart < bytes.size()) return NoRows(CutOff(line));
  return {std::move(bytes), {}};
}

// A console's lines, each converted to UTF-8 once whole, so that no character is split.
InputRows RowsFromConsole(const InputSource& input) {
  std::string bytes;
  std::wstring chars;  // of the line being read
  std::size_t line = 1;
  wchar_t chunk[1024];
  for (;;) {
    std::wstring whyNot;
    const std::optional<std::size_t> got = input.readChars(chunk, std::size(chunk), whyNot);
    if (!got) return NoRows(L"can not be read: " + whyNot);
    if (*got == 0) break;
    for (std::size_t i = 0; i < *got; ++i) {
      chars += chunk[i];
      // chars starts anew with each line, so this sees Ctrl+Z only at a line's start. The lines
      // before it are kept.
      if (chars.starts_with(kCtrlZ)) return {bytes, {}};
      // Each UTF-16 unit is a byte at least: a line this long is too long already.
      if (chars.size() > kLongestRowLine + 1) return NoRows(TooLong(line, kLongestRowLine, L"row"));
      if (chunk[i] != L'\n') continue;
      std::string whole = ToUtf8(chars);
      // In bytes without the line end, as a file's line is measured.
      if (whole.size() - 1 > kLongestRowLine) return NoRows(TooLong(line, kLongestRowLine, L"row"));
      bytes += whole;
      chars.clear();
      ++line;
    }
  }
  // What came without a line end still counts as a line here, unlike from a pipe. It has no line
  // feed to subtract when measured.
  const std::string last = ToUtf8(chars);
  if (last.size() > kLongestRowLine) return NoRows(TooLong(line, kLongestRowLine, L"row"));
  bytes += last;
  return {std::move(bytes), {}};
}

}  // namespace

// Just the reader that fits the kind is called, so the other may be empty. The lambda carries the
// kind along, since FirstLine does not pass it to finish.
InputLine ReadInputLine(const InputSource& input) {
  if (input.kind == InputKind::Console) return FirstLine(input.readChars, LineFromConsole);
  return FirstLine(input.readBytes, [&input](std::string_view bytes, bool lineEnded) {
    return LineFromBytes(bytes, lineEnded, input.kind);
  });
}

InputRows ReadInputRows(const InputSource& input) {
  return input.kind == InputKind::Console ? RowsFromConsole(input) : RowsFromBytes(input);
}
