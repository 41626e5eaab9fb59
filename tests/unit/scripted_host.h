// A CommandHost for native tests: answers prompts from a script, records every
// prompt and log line, and converts text as Latin-1 (each byte is U+0000..U+00FF).
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command_host.h"

struct PromptSeen {
  std::wstring caption;
  std::wstring prompt;
  std::wstring initialText;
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
  std::optional<std::wstring> InputQuery(std::wstring_view caption, std::wstring_view prompt,
                                         std::wstring_view initialText) override;
  // Throws EEncodingError naming the first character above U+00FF.
  std::string ToLibraryText(std::wstring_view text) override;
  std::wstring FromLibraryText(std::string_view bytes) override;

  const std::vector<std::wstring>& Log() const { return log_; }
  const std::vector<PromptSeen>& Prompts() const { return prompts_; }

 private:
  std::deque<PromptAnswer> answers_;
  std::vector<std::wstring> log_;
  std::vector<PromptSeen> prompts_;
};

// The message of the EEncodingError that ToLibraryText raises for c.
std::wstring NotInCodePageMessage(wchar_t c);
