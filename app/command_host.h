// What the block commands need from their window: the log and the input prompt.
// The main window implements it; the console program and native tests answer from a script.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Which question a prompt asks, so that a host answers it without reading its text.
enum class Question { Uid, Block, Data };

class CommandHost {
 public:
  // Appends one line at the end of the log.
  virtual void AddLogLine(std::wstring_view line) = 0;

  // Modal prompt: the edited text on OK (possibly empty), nothing on Cancel. The answer
  // takes at most maxLength characters.
  virtual std::optional<std::wstring> InputQuery(Question question, std::wstring_view caption, std::wstring_view prompt,
                                                 std::wstring_view initialText, std::size_t maxLength) = 0;

 protected:
  ~CommandHost() = default;
};
