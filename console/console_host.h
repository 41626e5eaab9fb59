// The block commands' host in the console program: the prompts are answered
// from the command line (or a batch row), the log lines go to a sink.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "command_host.h"

// What the prompts are answered with, as typed.
struct PromptAnswers {
  std::wstring uid;
  std::wstring block;
  std::wstring text;
};

// The system's single-byte code page (Win32), or a stand-in in native tests.
class TextCodec {
 public:
  // Nothing when a character has no exact counterpart.
  virtual std::optional<std::string> ToLibrary(std::wstring_view text) = 0;
  virtual std::wstring FromLibrary(std::string_view bytes) = 0;
  virtual unsigned CodePage() const = 0;

 protected:
  ~TextCodec() = default;
};

using LogSink = std::function<void(std::wstring_view line)>;

class ConsoleHost final : public CommandHost {
 public:
  ConsoleHost(PromptAnswers answers, TextCodec& codec, LogSink log);

  void AddLogLine(std::wstring_view line) override;
  // A prompt it has no answer for is cancelled.
  std::optional<std::wstring> InputQuery(std::wstring_view caption, std::wstring_view prompt,
                                         std::wstring_view initialText) override;
  std::string ToLibraryText(std::wstring_view text) override;
  std::wstring FromLibraryText(std::string_view bytes) override;

  const std::optional<std::wstring>& LastLogLine() const { return lastLogLine_; }
  // The bytes handed to TSK_Write and those TSK_Read gave back, for verifying.
  const std::optional<std::string>& BytesWritten() const { return bytesWritten_; }
  const std::optional<std::string>& BytesRead() const { return bytesRead_; }
  const std::optional<std::wstring>& TextRead() const { return textRead_; }

 private:
  PromptAnswers answers_;
  TextCodec& codec_;
  LogSink log_;
  std::optional<std::wstring> lastLogLine_;
  std::optional<std::string> bytesWritten_;
  std::optional<std::string> bytesRead_;
  std::optional<std::wstring> textRead_;
};
