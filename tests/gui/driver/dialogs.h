// Finding, reading and answering the tool's prompts and message boxes from outside.
#pragma once

#include "wait.h"

#include <windows.h>

#include <optional>
#include <string>

namespace gui {

inline const std::wstring kDialogClass = L"#32770";

// What a prompt shows: a dialog with a text, one edit box and OK / Cancel.
struct PromptState {
  std::wstring caption;
  std::wstring label;  // the static text above the edit box
  std::wstring value;  // the edit box's current text
  DWORD selectionStart = 0;
  DWORD selectionEnd = 0;
  size_t limit = 0;   // EM_GETLIMITTEXT
  int defaultId = 0;  // DM_GETDEFID: the button Enter presses
  bool hasFocusInEdit = false;
  HWND focus = nullptr;  // the focus of the prompt's thread, for failure messages
  // Whether the prompt is the active window of its thread: without a window manager a
  // program started while another one is in front may never be activated, and then no
  // control of it has the focus.
  bool active = false;
  bool editIsFirstTabStop = false;
};

class Prompt {
 public:
  // A dialog of class #32770 with an Edit child and IDOK / IDCANCEL buttons; nullopt otherwise.
  static std::optional<Prompt> From(HWND dialog);

  [[nodiscard]] HWND Dialog() const noexcept { return dialog_; }
  [[nodiscard]] HWND Edit() const noexcept { return edit_; }
  [[nodiscard]] HWND Ok() const noexcept { return ok_; }
  [[nodiscard]] HWND CancelButton() const noexcept { return cancel_; }
  [[nodiscard]] HWND Label() const noexcept { return label_; }

  [[nodiscard]] PromptState Read() const;
  // Types text into the edit box (WM_SETTEXT) and clicks OK.
  void Answer(const std::wstring& value) const;
  void Cancel() const;
  // True once the dialog window is destroyed.
  bool WaitClosed(milliseconds timeout = kDefaultTimeout) const;

 private:
  HWND dialog_ = nullptr;
  HWND edit_ = nullptr;
  HWND ok_ = nullptr;
  HWND cancel_ = nullptr;
  HWND label_ = nullptr;
};

// A message box: dialog class, no edit box, a text static and a button.
class MessageBoxWindow {
 public:
  static std::optional<MessageBoxWindow> From(HWND dialog);

  [[nodiscard]] HWND Dialog() const noexcept { return dialog_; }
  [[nodiscard]] std::wstring Title() const;
  [[nodiscard]] std::wstring Text() const;
  // Clicks its OK button (or the only button).
  void Dismiss() const;
  bool WaitClosed(milliseconds timeout = kDefaultTimeout) const;

 private:
  HWND dialog_ = nullptr;
  HWND text_ = nullptr;
  HWND button_ = nullptr;
};

std::optional<Prompt> FindPrompt(DWORD processId);
Prompt WaitForPrompt(DWORD processId, milliseconds timeout = kDefaultTimeout);
std::optional<MessageBoxWindow> FindMessageBox(DWORD processId);
MessageBoxWindow WaitForMessageBox(DWORD processId, milliseconds timeout = kDefaultTimeout);

// What came first while a command runs: the log reached a number of lines, a prompt, or a message box.
enum class Seen { LogLines, Prompt, Box };
Seen WaitForLogOrDialog(DWORD processId, HWND list, int lines, milliseconds timeout = kDefaultTimeout);

}  // namespace gui
