#include "batch/console_host.h"

#include <utility>

ConsoleHost::ConsoleHost(PromptAnswers answers, LogSink log) : answers_(std::move(answers)), log_(std::move(log)) {}

void ConsoleHost::AddLogLine(std::wstring_view line) {
  if (log_) log_(line);
}

// The answers were held to the limit when the command line and the batch file were read.
std::optional<std::wstring> ConsoleHost::InputQuery(Question question, std::wstring_view, std::wstring_view,
                                                    std::wstring_view, std::size_t) {
  switch (question) {
    case Question::Uid: return answers_.uid;
    case Question::Block: return answers_.block;
    case Question::Data: return answers_.text;
  }
  return std::nullopt;
}
