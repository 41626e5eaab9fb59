// Coverage-guided fuzzing of what tessik reads from standard input, and of UTF-8: no
// crash, no undefined behaviour; well-formed UTF-8 decodes and encodes back to the same
// bytes, and text encodes and decodes back to itself. From a file or a pipe read in
// chunks of any size, the first line is the text (without a BOM and a final carriage
// return) or a problem, never both, and nothing after it is taken; the rows are every
// byte given, or refused exactly when a line is longer than any row can be or, from a
// pipe, the last line has no line end. From a console the first line is its text unless
// it starts with Ctrl+Z.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "batch/utf8.h"
#include "console/input_line.h"

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// The code points the bytes spell, three bytes each, without surrogates and past U+10FFFF.
std::wstring TextOf(std::string_view bytes) {
  std::wstring text;
  for (std::size_t i = 0; i + 2 < bytes.size(); i += 3) {
    const auto byte = [&bytes](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(bytes[k])); };
    char32_t c = byte(i) | byte(i + 1) << 8 | (byte(i + 2) & 0x1F) << 16;
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) continue;
    if constexpr (sizeof(wchar_t) == 2) {
      if (c >= 0x10000) {
        c -= 0x10000;
        text += static_cast<wchar_t>(0xD800 + (c >> 10));
        text += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
        continue;
      }
    }
    text += static_cast<wchar_t>(c);
  }
  return text;
}

// A source that gives its units chunk at a time and counts what was taken.
template <typename Unit>
struct Chunked {
  std::basic_string<Unit> units;
  std::size_t chunk;
  std::size_t taken = 0;

  ReadSome<Unit> Reader() {
    return [this](Unit* buffer, std::size_t size, std::wstring&) -> std::optional<std::size_t> {
      const std::size_t n = std::min({size, chunk, units.size() - taken});
      std::copy_n(units.begin() + static_cast<std::ptrdiff_t>(taken), n, buffer);
      taken += n;
      return n;
    };
  }
};

bool AnyLineLongerThan(std::string_view bytes, std::size_t longest) {
  for (std::size_t start = 0; start < bytes.size();) {
    const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
    if (end - start > longest) return true;
    start = end + 1;
  }
  return false;
}

void CheckUtf8(std::string_view bytes) {
  const std::optional<std::wstring> decoded = FromUtf8(bytes);
  if (decoded && ToUtf8(*decoded) != bytes) std::abort();
  const std::wstring text = TextOf(bytes);
  if (FromUtf8(ToUtf8(text)) != text) std::abort();
}

void CheckBytes(std::string_view bytes, InputKind kind, std::size_t chunk) {
  Chunked<char> lineSource{std::string(bytes), chunk};
  const InputLine line = ReadInputLine({kind, lineSource.Reader(), nullptr});
  if (line.text.has_value() == !line.problem.empty()) std::abort();
  const std::size_t lineEnd = bytes.find('\n');
  if (lineSource.taken > std::min(lineEnd, bytes.size() - 1) + 1 && !bytes.empty()) std::abort();
  const std::string_view first = bytes.substr(0, lineEnd);
  std::optional<std::wstring> expected = FromUtf8(first.starts_with(kBom) ? first.substr(kBom.size()) : first);
  if (expected && !expected->empty() && expected->back() == L'\r') expected->pop_back();
  if (line.text) {
    if (first.size() > kLongestTextLine || line.text != expected) std::abort();
    if (kind == InputKind::Pipe && lineEnd == std::string_view::npos) std::abort();
  } else if (lineEnd != std::string_view::npos && first.size() <= kLongestTextLine && expected) {
    std::abort();  // a whole, well-formed line of a usable length gives its text
  }

  Chunked<char> rowsSource{std::string(bytes), chunk};
  const InputRows rows = ReadInputRows({kind, rowsSource.Reader(), nullptr});
  if (rows.bytes.has_value() == !rows.problem.empty()) std::abort();
  const bool cutOff = kind == InputKind::Pipe && !bytes.empty() && !bytes.ends_with('\n');
  const bool refused = AnyLineLongerThan(bytes, kLongestRowLine) || cutOff;
  if (rows.bytes.has_value() == refused) std::abort();
  if (rows.bytes && *rows.bytes != bytes) std::abort();
}

void CheckConsole(std::string_view bytes, std::size_t chunk) {
  std::wstring chars;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    chars += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
  }
  Chunked<wchar_t> source{chars, chunk};
  const InputLine line = ReadInputLine({InputKind::Console, nullptr, source.Reader()});
  if (line.text.has_value() == !line.problem.empty()) std::abort();
  if (line.text) {
    std::wstring first = chars.substr(0, chars.find(L'\n'));
    if (first.starts_with(L'\x1A') || first.size() > kLongestTextLine) std::abort();
    if (!first.empty() && first.back() == L'\r') first.pop_back();
    if (*line.text != first) std::abort();
  }
  Chunked<wchar_t> rowsSource{chars, chunk};
  const InputRows rows = ReadInputRows({InputKind::Console, nullptr, rowsSource.Reader()});
  if (rows.bytes.has_value() == !rows.problem.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte: the kind of source and the size of its chunks.
  const auto kind = static_cast<InputKind>(data[0] % 3);
  const std::size_t chunk = 1 + (data[0] >> 2) % 16 * 97;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  CheckUtf8(bytes);
  if (kind == InputKind::Console) {
    CheckConsole(bytes, chunk);
  } else {
    CheckBytes(bytes, kind, chunk);
  }
  return 0;
}
