/*
 * Answers each prompt from the front of a queue and keeps prompts and log lines in order for later
 * comparison.
 */
#include "tests/unit/scripted_host.h"

#include <utility>

ScriptedHost::ScriptedHost(std::vector<PromptAnswer> answers) : answers_(answers.begin(), answers.end()) {}

void ScriptedHost::AddLogLine(std::wstring_view line) { log_.emplace_back(line); }

std::optional<std::wstring> ScriptedHost::InputQuery(Question question, std::wstring_view caption,
                                                     std::wstring_view prompt, std::wstring_view initialText,
                                                     std::size_t maxLength) {
  prompts_.push_back({question, std::wstring(caption), std::wstring(prompt), std::wstring(initialText), maxLength});
  if (answers_.empty()) return std::nullopt;
  // Moved out first, since pop_front destroys the element; a scripted kCancel comes back as
  // nullopt.
  PromptAnswer answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}
