#include "console/arguments.h"

// Counts UTF-16 units, so a character outside the basic plane counts as two. A text of exactly
// kTextLimit units passes, and so does an empty one.
std::wstring TextProblem(std::wstring_view text) {
  if (text.size() > kTextLimit) {
    return L"the text has " + std::to_wstring(text.size()) + L" characters; at most " + std::to_wstring(kTextLimit) +
           L" fit";
  }
  for (const wchar_t c : text) {
    if (c == L'\r' || c == L'\n') return L"the text holds a line break";
    if (c == L'\0') return L"the text holds a zero character";
  }
  return {};
}
