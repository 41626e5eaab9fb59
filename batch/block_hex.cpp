#include "batch/block_hex.h"

#include "device/blocks.h"

namespace {

int DigitValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  return -1;
}

}  // namespace

std::wstring HexOf(std::string_view bytes) {
  std::wstring text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    text += L"0123456789ABCDEF"[byte >> 4];
    text += L"0123456789ABCDEF"[byte & 0xF];
  }
  return text;
}

std::wstring HexProblem(std::wstring_view hex) {
  for (std::size_t i = 0; i < hex.size(); ++i) {
    if (DigitValue(hex[i]) < 0)
      return L"'" + std::wstring(1, hex[i]) + L"' at " + std::to_wstring(i + 1) + L" is no hexadecimal digit";
  }
  if (hex.size() % 2 != 0) return L"an odd number of hexadecimal digits: two make a byte";
  constexpr std::size_t kReadableBytes = kReadBufferSize - 1;
  if (hex.size() / 2 > kReadableBytes) {
    return L"the bytes are " + std::to_wstring(hex.size() / 2) + L", more than the " + std::to_wstring(kReadableBytes) +
           L" a block gives back";
  }
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    if (hex[i] == L'0' && hex[i + 1] == L'0') {
      return L"byte " + std::to_wstring(i / 2 + 1) + L" is 00, where a block's text ends";
    }
  }
  return {};
}

std::optional<std::string> BytesOfHex(std::wstring_view hex) {
  if (!HexProblem(hex).empty()) return std::nullopt;
  std::string bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    bytes += static_cast<char>(DigitValue(hex[i]) * 16 + DigitValue(hex[i + 1]));
  }
  return bytes;
}
