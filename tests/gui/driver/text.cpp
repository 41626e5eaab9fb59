/*
 * Converts between UTF-16 and UTF-8 and turns Windows error codes into text for exceptions. Both
 * converters call the system twice, first to learn the size and then to fill a string of that
 * size. LastErrorMessage feeds the thread's current error code to ErrorMessage, which uses Narrow
 * on the system's wording.
 */
#include "text.h"

#include <windows.h>

namespace gui {

std::string Narrow(std::wstring_view text) {
  // The conversion call treats a length of 0 as an error, so empty input returns early.
  if (text.empty()) {
    return {};
  }
  const int length = static_cast<int>(text.size());
  // With an explicit length no terminator is needed or counted: a lone "é" is one UTF-16 unit and
  // gives size 2.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, result.data(), size, nullptr, nullptr);
  return result;
}

std::wstring Widen(std::string_view text) {
  if (text.empty()) {
    return {};
  }
  const int length = static_cast<int>(text.size());
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  std::wstring result(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), length, result.data(), size);
  return result;
}

std::string ErrorMessage(const std::string& what, unsigned long code) {
  wchar_t* buffer = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring message = length != 0 ? std::wstring(buffer, length) : std::wstring();
  // The system allocated this buffer, so LocalFree must release it; after a failed lookup it is
  // null, which LocalFree accepts.
  LocalFree(buffer);
  // System messages end in a line break, which would split the closing bracket from the text.
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
    message.pop_back();
  }
  return what + ": error " + std::to_string(code) + (message.empty() ? "" : " (" + Narrow(message) + ")");
}

std::string LastErrorMessage(const std::string& what) { return ErrorMessage(what, GetLastError()); }

}  // namespace gui
