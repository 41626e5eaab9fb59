#include "console/console_host.h"

#include <utility>

#include "app/texts.h"

ConsoleHost::ConsoleHost(PromptAnswers answers, LogSink log) : answers_(std::move(answers)), log_(std::move(log)) {}

void ConsoleHost::AddLogLine(std::wstring_view line) {
  lastLogLine_ = std::wstring(line);
  if (log_) log_(line);
}

std::optional<std::wstring> ConsoleHost::InputQuery(std::wstring_view, std::wstring_view prompt, std::wstring_view) {
  if (prompt == kUidPrompt.question) return answers_.uid;
  if (prompt == kBlockPrompt.question) return answers_.block;
  if (prompt == kDataPrompt.question) return answers_.text;
  return std::nullopt;
}
