// The block commands' host in the console program: each prompt is answered by its
// question from the command line (or a batch row), the log lines go to a sink.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/command_host.h"

// What the prompts are answered with, as typed.
struct PromptAnswers {
  std::wstring uid;
  std::wstring block;
  std::wstring text;
};

using LogSink = std::function<void(std::wstring_view line)>;

class ConsoleHost final : public CommandHost {
 public:
  ConsoleHost(PromptAnswers answers, LogSink log);

  void AddLogLine(std::wstring_view line) override;
  std::optional<std::wstring> InputQuery(Question question, std::wstring_view caption, std::wstring_view prompt,
                                         std::wstring_view initialText, std::size_t maxLength) override;

 private:
  PromptAnswers answers_;
  LogSink log_;
};
