#include "scripted_host.h"

#include <utility>

#include "exception.h"

ScriptedHost::ScriptedHost(std::vector<PromptAnswer> answers) : answers_(answers.begin(), answers.end()) {}

void ScriptedHost::AddLogLine(std::wstring_view line) { log_.emplace_back(line); }

std::optional<std::wstring> ScriptedHost::InputQuery(std::wstring_view caption, std::wstring_view prompt,
                                                     std::wstring_view initialText) {
  prompts_.push_back({std::wstring(caption), std::wstring(prompt), std::wstring(initialText)});
  if (answers_.empty()) return std::nullopt;
  PromptAnswer answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

std::string ScriptedHost::ToLibraryText(std::wstring_view text) {
  std::string bytes;
  for (const wchar_t c : text) {
    if (static_cast<unsigned long>(c) > 0xFFu) throw EEncodingError(NotInCodePageMessage(c));
    bytes.push_back(static_cast<char>(static_cast<unsigned char>(c)));
  }
  return bytes;
}

std::wstring ScriptedHost::FromLibraryText(std::string_view bytes) {
  std::wstring text;
  for (const char b : bytes) text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(b)));
  return text;
}

std::wstring NotInCodePageMessage(wchar_t c) {
  std::wstring hex;
  auto value = static_cast<unsigned long>(c);
  for (int i = 0; i < 4; ++i, value /= 16) hex.insert(hex.begin(), L"0123456789ABCDEF"[value % 16]);
  return L"U+" + hex + L" cannot be held by the code page";
}
