#include "runtime/ansi_text.h"

#include <windows.h>

namespace {

// WideCharToMultiByte takes different flags for different kinds of code page and
// fails (ERROR_INVALID_FLAGS / ERROR_INVALID_PARAMETER) when given others.
enum class Kind {
  // Single- and double-byte code pages: no best-fit look-alikes, and the
  // default-character flag reports what could not be held.
  Table,
  // UTF-8 and GB18030 hold every character; only an unpaired surrogate can fail,
  // and only WC_ERR_INVALID_CHARS says so. No used-default pointer is allowed.
  Unicode,
  // ISO-2022, HZ, ISCII, UTF-7, symbol: flags must be 0; a loss shows only in a round trip.
  NoFlags,
};

Kind KindOf(unsigned codePage) {
  if (codePage == CP_UTF8 || codePage == 54936) return Kind::Unicode;
  if (codePage == CP_UTF7 || codePage == 42 || (codePage >= 50220 && codePage <= 50229) ||
      (codePage >= 57002 && codePage <= 57011)) {
    return Kind::NoFlags;
  }
  return Kind::Table;
}

// The error of a failed WideCharToMultiByte: 0 for a character that could not be held.
DWORD FailureOfLastCall() {
  const DWORD error = GetLastError();
  return error == ERROR_NO_UNICODE_TRANSLATION ? 0 : error;
}

// The bytes WideCharToMultiByte gives, or nothing if a character was lost or the call failed.
std::optional<std::string> Convert(std::wstring_view text, unsigned codePage, DWORD flags, BOOL* usedDefault,
                                   DWORD& systemError) {
  const int wideLength = static_cast<int>(text.size());
  const int size = WideCharToMultiByte(codePage, flags, text.data(), wideLength, nullptr, 0, nullptr, usedDefault);
  if (size <= 0) systemError = FailureOfLastCall();
  if (size <= 0 || (usedDefault != nullptr && *usedDefault)) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  const int written =
      WideCharToMultiByte(codePage, flags, text.data(), wideLength, bytes.data(), size, nullptr, usedDefault);
  if (written <= 0) systemError = FailureOfLastCall();
  if (written != size || (usedDefault != nullptr && *usedDefault)) return std::nullopt;
  return bytes;
}

std::optional<std::string> ToAnsiOf(std::wstring_view text, unsigned codePage, DWORD& systemError) {
  switch (KindOf(codePage)) {
    case Kind::Table: {
      BOOL usedDefault = FALSE;
      return Convert(text, codePage, WC_NO_BEST_FIT_CHARS, &usedDefault, systemError);
    }
    case Kind::Unicode: return Convert(text, codePage, WC_ERR_INVALID_CHARS, nullptr, systemError);
    case Kind::NoFlags: {
      auto bytes = Convert(text, codePage, 0, nullptr, systemError);
      if (bytes && FromAnsi(*bytes, codePage) != text) return std::nullopt;
      return bytes;
    }
  }
  return std::nullopt;
}

}  // namespace

unsigned AnsiCodePage() { return GetACP(); }

std::optional<std::string> ToAnsi(std::wstring_view text, unsigned codePage, unsigned long* systemError) {
  DWORD error = 0;
  auto bytes = text.empty() ? std::string() : ToAnsiOf(text, codePage, error);
  if (systemError != nullptr) *systemError = error;
  return bytes;
}

std::wstring FromAnsi(std::string_view bytes, unsigned codePage) {
  if (bytes.empty()) return std::wstring();
  // Flags 0 suit every code page; without MB_ERR_INVALID_CHARS a stray byte reads as U+FFFD.
  const int byteLength = static_cast<int>(bytes.size());
  const int size = MultiByteToWideChar(codePage, 0, bytes.data(), byteLength, nullptr, 0);
  if (size <= 0) return std::wstring();
  std::wstring text(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), byteLength, text.data(), size);
  return text;
}
