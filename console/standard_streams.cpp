#include "console/standard_streams.h"

#include <windows.h>

#include "batch/interruption.h"
#include "batch/utf8.h"
#include "runtime/system_message.h"
#include "runtime/unique_handle.h"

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
DWORD WriteLine(HANDLE stream, bool console, std::wstring_view line) {
  if (!IsOpen(stream)) return ERROR_INVALID_HANDLE;
  std::wstring text(line);
  text += L'\n';
  if (console) {
    return WriteAll(text.data(), text.size(), [stream](const wchar_t* data, DWORD size, DWORD* done) {
      return WriteConsoleW(stream, data, size, done, nullptr) != 0;
    });
  }
  // Files and pipes get LF alone, as scripts (bash's $(...), jq, grep) take lines.
  const std::string bytes = ToUtf8(text);
  return WriteAll(bytes.data(), bytes.size(), [stream](const char* data, DWORD size, DWORD* done) {
    return WriteFile(stream, data, size, done, nullptr) != 0;
  });
}

constexpr const wchar_t* kInputClosed = L"it is closed";

ReadSome<char> ReadBytesOf(HANDLE stream, bool standardInput = false) {
  return [stream, standardInput](char* buffer, std::size_t size, std::wstring& whyNot) -> std::optional<std::size_t> {
    DWORD done = 0;
    if (ReadFile(stream, buffer, static_cast<DWORD>(size), &done, nullptr)) return done;
    const DWORD error = GetLastError();
    // A pipe whose writer has gone is the end of the input.
    if (error == ERROR_BROKEN_PIPE) return 0;
    // Wine gives a program started with its standard input closed (<&-) a handle that
    // refuses every read so.
    const bool closed = standardInput && (error == ERROR_INVALID_FUNCTION || error == ERROR_INVALID_HANDLE);
    whyNot = closed ? kInputClosed : SystemMessage(error);
    return std::nullopt;
  };
}

}  // namespace

// Asked once: a row of a batch would otherwise ask the system at every line.
StandardStreams::StandardStreams()
    : output_(GetStdHandle(STD_OUTPUT_HANDLE)),
      log_(GetStdHandle(STD_ERROR_HANDLE)),
      outputIsConsole_(IsConsole(output_)),
      logIsConsole_(IsConsole(log_)),
      results_([this](std::wstring_view line) {
        const DWORD error = WriteLine(output_, outputIsConsole_, line);
        return error == ERROR_SUCCESS ? std::wstring() : SystemMessage(error);
      }) {}

void StandardStreams::Result(std::wstring_view line) {
  // The console may show both streams: the status line is blanked first.
  if (progressWidth_ > 0) Progress(L"");
  results_.Add(line);
}

void StandardStreams::Log(std::wstring_view line) {
  if (progressWidth_ > 0) Progress(L"");  // the status line is blanked, and the log line takes its place
  WriteLine(log_, logIsConsole_, line);
}

void StandardStreams::Progress(std::wstring_view line) {
  if (!logIsConsole_) {
    if (!line.empty()) WriteLine(log_, false, line);
    return;
  }
  std::wstring text = L"\r" + std::wstring(line);
  if (line.size() < progressWidth_)
    text += std::wstring(progressWidth_ - line.size(), L' ') + L"\r" + std::wstring(line);
  progressWidth_ = line.size();
  DWORD done = 0;
  WriteConsoleW(log_, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
}

bool StandardStreams::LogIsConsole() const { return logIsConsole_; }

InputSource StandardInput() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (!IsOpen(input)) {
    const ReadSome<char> none = [](char*, std::size_t, std::wstring& whyNot) -> std::optional<std::size_t> {
      whyNot = kInputClosed;
      return std::nullopt;
    };
    return {InputKind::File, none, nullptr};
  }
  if (IsConsole(input)) {
    return {InputKind::Console, nullptr,
            [input](wchar_t* buffer, std::size_t size, std::wstring& whyNot) -> std::optional<std::size_t> {
              DWORD done = 0;
              if (ReadConsoleW(input, buffer, static_cast<DWORD>(size), &done, nullptr)) return done;
              const DWORD error = GetLastError();
              // Ctrl+C broke the read off; the handler may not have run yet.
              if (error == ERROR_OPERATION_ABORTED) {
                RequestStop();
                return 0;
              }
              whyNot = SystemMessage(error);
              return std::nullopt;
            }};
  }
  return {GetFileType(input) == FILE_TYPE_PIPE ? InputKind::Pipe : InputKind::File, ReadBytesOf(input, true), nullptr};
}

std::optional<InputRows> ReadFileRows(const std::wstring& name, std::wstring& whyNot) {
  const UniqueHandle file(CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    whyNot = SystemMessage(GetLastError());
    return std::nullopt;
  }
  // NUL, CON or COM1, also as nul.csv: a device would give no rows or wait for them.
  if (GetFileType(file.Get()) != FILE_TYPE_DISK) {
    whyNot = L"it names a device, not a file";
    return std::nullopt;
  }
  return ReadInputRows({InputKind::File, ReadBytesOf(file.Get()), nullptr});
}
