// Coverage-guided fuzzing of the standard input's line and of UTF-8: no crash, no
// undefined behaviour; well-formed UTF-8 decodes and encodes back to the same bytes,
// text encodes and decodes back to itself; a line is a text or a problem, never both,
// and its text is the decoded bytes without a BOM and a final carriage return.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "console/input_line.h"
#include "console/utf8.h"

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// The code points the bytes spell as 21-bit numbers, surrogates and all but those left out.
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool lineEnded = (data[0] & 1) != 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  const std::optional<std::wstring> decoded = FromUtf8(bytes);
  if (decoded && ToUtf8(*decoded) != bytes) std::abort();
  const std::wstring text = TextOf(bytes);
  if (FromUtf8(ToUtf8(text)) != text) std::abort();

  const InputLine line = LineFromBytes(bytes, lineEnded);
  if (line.text.has_value() == !line.problem.empty()) std::abort();
  const std::string_view body = bytes.starts_with(kBom) ? bytes.substr(kBom.size()) : bytes;
  if (const std::optional<std::wstring> expected = FromUtf8(body); expected && (!body.empty() || lineEnded)) {
    std::wstring withoutReturn = *expected;
    if (!withoutReturn.empty() && withoutReturn.back() == L'\r') withoutReturn.pop_back();
    if (line.text != withoutReturn) std::abort();
  } else if (line.text) {
    std::abort();
  }

  const std::wstring typed(bytes.begin(), bytes.end());
  const InputLine console = LineFromConsole(typed, lineEnded);
  if (console.text.has_value() == !console.problem.empty()) std::abort();
  if (typed.starts_with(L'\x1A') && console.text) std::abort();
  return 0;
}
