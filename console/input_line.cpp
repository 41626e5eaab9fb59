#include "console/input_line.h"

#include "console/utf8.h"

namespace {

InputLine NoText(std::wstring problem) { return {std::nullopt, std::move(problem)}; }

const wchar_t* const kEmpty = L"standard input ended before any text; nothing was written";

InputLine Line(std::wstring text) {
  if (!text.empty() && text.back() == L'\r') text.pop_back();
  return {std::move(text), {}};
}

}  // namespace

InputLine LineFromBytes(std::string_view bytes, bool lineEnded) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (bytes.starts_with(kBom)) bytes.remove_prefix(kBom.size());
  if (bytes.empty() && !lineEnded) return NoText(kEmpty);
  auto text = FromUtf8(bytes);
  if (!text) return NoText(L"standard input is not valid UTF-8; nothing was written");
  return Line(*std::move(text));
}

InputLine LineFromConsole(std::wstring_view chars, bool lineEnded) {
  constexpr wchar_t kCtrlZ = L'\x1A';
  if (chars.starts_with(kCtrlZ) || (chars.empty() && !lineEnded)) return NoText(kEmpty);
  return Line(std::wstring(chars));
}

InputLine InputUnreadable(std::wstring_view reason) {
  return NoText(L"standard input can not be read: " + std::wstring(reason) + L"; nothing was written");
}
