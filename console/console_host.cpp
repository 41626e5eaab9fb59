#include "console_host.h"

#include <utility>

#include "exception.h"
#include "texts.h"

ConsoleHost::ConsoleHost(PromptAnswers answers, TextCodec& codec, LogSink log)
    : answers_(std::move(answers)), codec_(codec), log_(std::move(log)) {}

void ConsoleHost::AddLogLine(std::wstring_view line) {
  lastLogLine_ = std::wstring(line);
  if (log_) log_(line);
}

std::optional<std::wstring> ConsoleHost::InputQuery(std::wstring_view, std::wstring_view prompt, std::wstring_view) {
  if (prompt == kUidPrompt) return answers_.uid;
  if (prompt == kBlockPrompt) return answers_.block;
  if (prompt == kDataPrompt) return answers_.text;
  return std::nullopt;
}

std::string ConsoleHost::ToLibraryText(std::wstring_view text) {
  auto bytes = codec_.ToLibrary(text);
  if (!bytes) {
    // The window's message for the same refusal.
    throw EEncodingError(L"The text contains characters that the system code page (" +
                         std::to_wstring(codec_.CodePage()) + L") can not hold; nothing was written to the dongle");
  }
  bytesWritten_ = *bytes;
  return *std::move(bytes);
}

std::wstring ConsoleHost::FromLibraryText(std::string_view bytes) {
  bytesRead_ = std::string(bytes);
  textRead_ = codec_.FromLibrary(bytes);
  return *textRead_;
}
