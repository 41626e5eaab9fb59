#include "console/standard_streams.h"

#include <windows.h>

#include "console/utf8.h"
#include "runtime/system_message.h"

namespace {

bool IsOpen(HANDLE stream) { return stream != nullptr && stream != INVALID_HANDLE_VALUE; }

bool IsConsole(HANDLE stream) {
  DWORD mode = 0;
  return IsOpen(stream) && GetConsoleMode(stream, &mode) != 0;
}

// Writes all of it; a pipe or file may take less than it was given at a time.
template <typename Unit, typename WriteSome>
DWORD WriteAll(const Unit* data, std::size_t size, WriteSome writeSome) {
  while (size > 0) {
    DWORD done = 0;
    if (!writeSome(data, static_cast<DWORD>(size), &done)) return GetLastError();
    if (done == 0) return ERROR_WRITE_FAULT;
    data += done;
    size -= done;
  }
  return ERROR_SUCCESS;
}

// ERROR_SUCCESS, or why the line could not be written.
DWORD WriteLine(DWORD which, std::wstring_view line) {
  const HANDLE stream = GetStdHandle(which);
  if (!IsOpen(stream)) return ERROR_INVALID_HANDLE;
  std::wstring text(line);
  text += L'\n';
  if (IsConsole(stream)) {
    return WriteAll(text.data(), text.size(), [stream](const wchar_t* data, DWORD size, DWORD* done) {
      return WriteConsoleW(stream, data, size, done, nullptr) != 0;
    });
  }
  // Windows line ends in files and pipes.
  std::wstring crlf;
  for (const wchar_t c : text) {
    if (c == L'\n') crlf += L'\r';
    crlf += c;
  }
  const std::string bytes = ToUtf8(crlf);
  return WriteAll(bytes.data(), bytes.size(), [stream](const char* data, DWORD size, DWORD* done) {
    return WriteFile(stream, data, size, done, nullptr) != 0;
  });
}

}  // namespace

void StandardStreams::Result(std::wstring_view line) {
  // The console may show both streams: the status line is blanked first.
  if (progressWidth_ > 0) Progress(L"");
  const DWORD error = WriteLine(STD_OUTPUT_HANDLE, line);
  if (error != ERROR_SUCCESS && resultFailure_.empty()) resultFailure_ = SystemMessage(error);
}

void StandardStreams::Log(std::wstring_view line) {
  if (progressWidth_ > 0) Progress(L"");  // the status line is blanked, and the log line takes its place
  WriteLine(STD_ERROR_HANDLE, line);
}

void StandardStreams::Progress(std::wstring_view line) {
  const HANDLE stream = GetStdHandle(STD_ERROR_HANDLE);
  if (!IsConsole(stream)) {
    if (!line.empty()) WriteLine(STD_ERROR_HANDLE, line);
    return;
  }
  std::wstring text = L"\r" + std::wstring(line);
  if (line.size() < progressWidth_)
    text += std::wstring(progressWidth_ - line.size(), L' ') + L"\r" + std::wstring(line);
  progressWidth_ = line.size();
  DWORD done = 0;
  WriteConsoleW(stream, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
}

bool StandardStreams::LogIsConsole() const { return IsConsole(GetStdHandle(STD_ERROR_HANDLE)); }

InputLine ReadInputLine() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (!IsOpen(input)) return InputUnreadable(L"there is no standard input");
  if (IsConsole(input)) {
    std::wstring chars;
    wchar_t c = 0;
    DWORD done = 0;
    for (;;) {
      if (!ReadConsoleW(input, &c, 1, &done, nullptr)) return InputUnreadable(SystemMessage(GetLastError()));
      if (done == 0) return LineFromConsole(chars, false);
      if (c == L'\n') return LineFromConsole(chars, true);
      chars += c;
    }
  }
  // Byte by byte, so nothing after the line is taken from the stream.
  std::string bytes;
  char c = 0;
  DWORD done = 0;
  for (;;) {
    if (!ReadFile(input, &c, 1, &done, nullptr)) {
      const DWORD error = GetLastError();
      // A pipe whose writer has gone is the end of the input.
      if (error == ERROR_BROKEN_PIPE) return LineFromBytes(bytes, false);
      return InputUnreadable(SystemMessage(error));
    }
    if (done == 0) return LineFromBytes(bytes, false);
    if (c == '\n') return LineFromBytes(bytes, true);
    bytes += c;
  }
}

std::optional<std::string> ReadAllInput(std::wstring& whyNot) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (!IsOpen(input)) {
    whyNot = L"there is no standard input";
    return std::nullopt;
  }
  std::string bytes;
  char chunk[4096];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(input, chunk, sizeof chunk, &got, nullptr)) {
      const DWORD error = GetLastError();
      if (error == ERROR_BROKEN_PIPE) return bytes;
      whyNot = SystemMessage(error);
      return std::nullopt;
    }
    if (got == 0) return bytes;
    bytes.append(chunk, got);
  }
}
