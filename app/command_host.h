// What the block commands need from their window: the log, the input prompt,
// and the edge where the window's UTF-16 text meets the library's code page.
// The main window implements it; native tests implement it with scripted answers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class CommandHost {
 public:
  // Appends one line at the end of the log.
  virtual void AddLogLine(std::wstring_view line) = 0;

  // Modal prompt: the edited text on OK (possibly empty), nothing on Cancel.
  virtual std::optional<std::wstring> InputQuery(std::wstring_view caption, std::wstring_view prompt,
                                                 std::wstring_view initialText) = 0;

  // Text in the system's single-byte code page. Throws EEncodingError when a
  // character cannot be held, rather than storing a substitute.
  virtual std::string ToLibraryText(std::wstring_view text) = 0;

  // Bytes from the library in the system's single-byte code page.
  virtual std::wstring FromLibraryText(std::string_view bytes) = 0;

 protected:
  ~CommandHost() = default;
};
