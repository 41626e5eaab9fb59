#include "console/json.h"

namespace {

wchar_t HexDigit(unsigned value) { return L"0123456789ABCDEF"[value & 0xF]; }

std::wstring UnicodeEscape(unsigned c) {
  return std::wstring(L"\\u") + HexDigit(c >> 12) + HexDigit(c >> 8) + HexDigit(c >> 4) + HexDigit(c);
}

}  // namespace

std::wstring JsonString(std::wstring_view text) {
  std::wstring result = L"\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    const auto code = static_cast<unsigned>(c);
    switch (c) {
      case L'"': result += L"\\\""; continue;
      case L'\\': result += L"\\\\"; continue;
      case L'\b': result += L"\\b"; continue;
      case L'\f': result += L"\\f"; continue;
      case L'\n': result += L"\\n"; continue;
      case L'\r': result += L"\\r"; continue;
      case L'\t': result += L"\\t"; continue;
      default: break;
    }
    if (code < 0x20) {
      result += UnicodeEscape(code);
    } else if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() &&
               static_cast<unsigned>(text[i + 1]) >= 0xDC00 && static_cast<unsigned>(text[i + 1]) <= 0xDFFF) {
      result += c;  // a pair stays as it is
      result += text[++i];
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      result += UnicodeEscape(code);
    } else {
      result += c;
    }
  }
  return result + L'"';
}

JsonObject& JsonObject::Key(std::wstring_view key) {
  if (text_.size() > 1) text_ += L',';
  text_ += JsonString(key) + L':';
  return *this;
}

JsonObject& JsonObject::Add(std::wstring_view key, std::wstring_view text) {
  Key(key).text_ += JsonString(text);
  return *this;
}

JsonObject& JsonObject::Add(std::wstring_view key, std::optional<std::int64_t> number) {
  Key(key).text_ += number ? std::to_wstring(*number) : L"null";
  return *this;
}

JsonObject& JsonObject::Add(std::wstring_view key, bool value) {
  Key(key).text_ += value ? L"true" : L"false";
  return *this;
}
