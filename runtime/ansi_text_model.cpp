// Native twin of the Win32 conversion, so the block commands run in native tests:
// it knows ISO 8859-1 only, where every byte is the character of the same number.
#include "runtime/ansi_text.h"

unsigned AnsiCodePage() { return kLatin1CodePage; }

std::optional<std::string> ToAnsi(std::wstring_view text, unsigned codePage, unsigned long* systemError) {
  if (systemError != nullptr) *systemError = 0;
  if (codePage != kLatin1CodePage && !text.empty()) return std::nullopt;
  std::string bytes;
  for (const wchar_t c : text) {
    if (static_cast<unsigned long>(c) > 0xFFu) return std::nullopt;
    bytes.push_back(static_cast<char>(static_cast<unsigned char>(c)));
  }
  return bytes;
}

std::wstring FromAnsi(std::string_view bytes, unsigned codePage) {
  std::wstring text;
  for (const char b : bytes) {
    text.push_back(codePage == kLatin1CodePage ? static_cast<wchar_t>(static_cast<unsigned char>(b)) : L'\uFFFD');
  }
  return text;
}
