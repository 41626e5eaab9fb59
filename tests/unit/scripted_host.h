// A CommandHost for native tests: answers prompts from a script, and records every
// prompt and log line.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_host.h"

struct PromptSeen {
  Question question;
  std::wstring caption;
  std::wstring prompt;
  std::wstring initialText;
  std::size_t maxLength = 0;
  bool operator==(const PromptSeen&) const = default;
};

// One scripted answer: the text the user leaves in the box and confirms, or
// nothing for Cancel.
using PromptAnswer = std::optional<std::wstring>;
inline const PromptAnswer kCancel = std::nullopt;

class ScriptedHost final : public CommandHost {
 public:
  explicit ScriptedHost(std::vector<PromptAnswer> answers);

  void AddLogLine(std::wstring_view line) override;
  // A prompt beyond the script is recorded and answered with Cancel.
  std::optional<std::wstring> InputQuery(Question question, std::wstring_view caption, std::wstring_view prompt,
                                         std::wstring_view initialText, std::size_t maxLength) override;

  const std::vector<std::wstring>& Log() const { return log_; }
  const std::vector<PromptSeen>& Prompts() const { return prompts_; }

 private:
  std::deque<PromptAnswer> answers_;
  std::vector<std::wstring> log_;
  std::vector<PromptSeen> prompts_;
};
