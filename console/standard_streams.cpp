#include "console/standard_streams.h"

#include <windows.h>

#include "console/utf8.h"

namespace {

bool IsConsole(HANDLE stream) {
  DWORD mode = 0;
  return stream != nullptr && stream != INVALID_HANDLE_VALUE && GetConsoleMode(stream, &mode) != 0;
}

void WriteLine(DWORD which, std::wstring_view line) {
  const HANDLE stream = GetStdHandle(which);
  if (stream == nullptr || stream == INVALID_HANDLE_VALUE) return;
  std::wstring text(line);
  text += L'\n';
  if (IsConsole(stream)) {
    DWORD done = 0;
    WriteConsoleW(stream, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
    return;
  }
  // Windows line ends in files and pipes.
  std::wstring crlf;
  for (const wchar_t c : text) {
    if (c == L'\n') crlf += L'\r';
    crlf += c;
  }
  const std::string bytes = ToUtf8(crlf);
  DWORD done = 0;
  WriteFile(stream, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
}

}  // namespace

void StandardStreams::Result(std::wstring_view line) { WriteLine(STD_OUTPUT_HANDLE, line); }

void StandardStreams::Log(std::wstring_view line) { WriteLine(STD_ERROR_HANDLE, line); }

bool StandardStreams::LogIsConsole() const { return IsConsole(GetStdHandle(STD_ERROR_HANDLE)); }

std::optional<std::wstring> ReadInputLine() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE) return std::nullopt;
  std::wstring line;
  if (IsConsole(input)) {
    wchar_t c = 0;
    DWORD done = 0;
    while (ReadConsoleW(input, &c, 1, &done, nullptr) && done == 1 && c != L'\n') line += c;
  } else {
    // Byte by byte, so nothing after the line is taken from the stream.
    std::string bytes;
    char c = 0;
    DWORD done = 0;
    while (ReadFile(input, &c, 1, &done, nullptr) && done == 1 && c != '\n') bytes += c;
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
    auto decoded = FromUtf8(bytes);
    if (!decoded) return std::nullopt;
    line = *std::move(decoded);
  }
  if (!line.empty() && line.back() == L'\r') line.pop_back();
  return line;
}
