#include "dialogs.h"

#include "text.h"
#include "window.h"

#include <stdexcept>

namespace gui {

namespace {

bool IsVisibleDialog(HWND window) { return IsWindowVisible(window) && ClassName(window) == kDialogClass; }

bool WaitGone(HWND window, milliseconds timeout) {
  return Poll([&] { return !IsWindow(window) || !IsWindowVisible(window); }, timeout);
}

// The active window and the focus of the dialog's thread, seen between its messages.
// The thread takes the activation in two steps: the dialog becomes the active window,
// then its WM_ACTIVATE gives the focus back to the control that had it. A window of
// another program that comes and goes hands the activation back at any time, so a look
// from outside can fall between the two steps and see an active dialog with no focus.
// A message sent to the dialog is handled between the thread's messages, never inside
// one: a look right after it sees where an activation in progress ended, unless the next
// one has just begun; then a second look, after the thread has handled that one too, does.
std::optional<GUITHREADINFO> SettledThreadInfo(HWND dialog) {
  GUITHREADINFO info = {};
  for (int look = 0; look < 2; ++look) {
    Sync(dialog);
    info = {};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info)) {
      return std::nullopt;
    }
    if (info.hwndActive != dialog || info.hwndFocus != nullptr) {
      break;
    }
  }
  return info;
}

}  // namespace

std::optional<Prompt> Prompt::From(HWND dialog) {
  if (!IsVisibleDialog(dialog)) {
    return std::nullopt;
  }
  Prompt prompt;
  prompt.dialog_ = dialog;
  for (HWND window : Children(dialog)) {
    const std::wstring name = ClassName(window);
    if (name == L"Edit" && prompt.edit_ == nullptr) {
      prompt.edit_ = window;
    } else if (name == L"Button" && ControlId(window) == IDOK) {
      prompt.ok_ = window;
    } else if (name == L"Button" && ControlId(window) == IDCANCEL) {
      prompt.cancel_ = window;
    } else if (name == L"Static" && prompt.label_ == nullptr) {
      prompt.label_ = window;
    }
  }
  if (prompt.edit_ == nullptr || prompt.ok_ == nullptr || prompt.cancel_ == nullptr) {
    return std::nullopt;
  }
  return prompt;
}

PromptState Prompt::Read() const {
  PromptState state;
  state.caption = Text(dialog_);
  state.label = label_ != nullptr ? Text(label_) : std::wstring();
  state.value = Text(edit_);
  // Through the return value: pointers in wParam/lParam would point into our own address space.
  const auto selection = static_cast<DWORD>(Send(edit_, EM_GETSEL));
  state.selectionStart = LOWORD(selection);
  state.selectionEnd = HIWORD(selection);
  state.limit = static_cast<size_t>(Send(edit_, EM_GETLIMITTEXT));
  const auto defaultId = static_cast<DWORD>(Send(dialog_, DM_GETDEFID));
  state.defaultId = HIWORD(defaultId) == DC_HASDEFID ? LOWORD(defaultId) : 0;
  if (const auto info = SettledThreadInfo(dialog_)) {
    state.hasFocusInEdit = info->hwndFocus == edit_;
    state.focus = info->hwndFocus;
    state.active = info->hwndActive == dialog_;
  }
  state.editIsFirstTabStop = GetNextDlgTabItem(dialog_, nullptr, FALSE) == edit_;
  return state;
}

void Prompt::Answer(const std::wstring& value) const {
  Send(edit_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value.c_str()));
  Click(ok_);
}

void Prompt::Cancel() const { Click(cancel_); }

bool Prompt::WaitClosed(milliseconds timeout) const { return WaitGone(dialog_, timeout); }

std::optional<MessageBoxWindow> MessageBoxWindow::From(HWND dialog) {
  if (!IsVisibleDialog(dialog)) {
    return std::nullopt;
  }
  MessageBoxWindow box;
  box.dialog_ = dialog;
  HWND firstButton = nullptr;
  for (HWND window : Children(dialog)) {
    const std::wstring name = ClassName(window);
    if (name == L"Edit") {
      return std::nullopt;
    }
    if (name == L"Button") {
      if (firstButton == nullptr) {
        firstButton = window;
      }
      if (ControlId(window) == IDOK) {
        box.button_ = window;
      }
    } else if (name == L"Static" && (Style(window) & SS_TYPEMASK) != SS_ICON) {
      // The text static; 0xFFFF is its id in message boxes, prefer it when there are several.
      if (box.text_ == nullptr || ControlId(window) == 0xFFFF) {
        box.text_ = window;
      }
    }
  }
  if (box.button_ == nullptr) {
    box.button_ = firstButton;
  }
  if (box.text_ == nullptr || box.button_ == nullptr) {
    return std::nullopt;
  }
  return box;
}

std::wstring MessageBoxWindow::Title() const { return gui::Text(dialog_); }

std::wstring MessageBoxWindow::Text() const { return gui::Text(text_); }

void MessageBoxWindow::Dismiss() const { Click(button_); }

bool MessageBoxWindow::WaitClosed(milliseconds timeout) const { return WaitGone(dialog_, timeout); }

namespace {

// The first top-level window of the process that Dialog::From takes.
template <class Dialog>
std::optional<Dialog> FindDialog(DWORD processId) {
  for (HWND window : TopLevelWindows(processId)) {
    if (auto dialog = Dialog::From(window)) {
      return dialog;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<Prompt> FindPrompt(DWORD processId) { return FindDialog<Prompt>(processId); }

Prompt WaitForPrompt(DWORD processId, milliseconds timeout) {
  return *PollOrThrow([&] { return FindPrompt(processId); }, "a prompt", timeout);
}

std::optional<MessageBoxWindow> FindMessageBox(DWORD processId) { return FindDialog<MessageBoxWindow>(processId); }

MessageBoxWindow WaitForMessageBox(DWORD processId, milliseconds timeout) {
  return *PollOrThrow([&] { return FindMessageBox(processId); }, "a message box", timeout);
}

Seen WaitForLogOrDialog(DWORD processId, HWND list, int lines, milliseconds timeout) {
  std::optional<Seen> seen;
  Poll(
      [&] {
        if (ListCount(list) >= lines) {
          seen = Seen::LogLines;
        } else if (FindPrompt(processId)) {
          seen = Seen::Prompt;
        } else if (FindMessageBox(processId)) {
          seen = Seen::Box;
        }
        return seen.has_value();
      },
      timeout);
  if (!seen) {
    throw Timeout("timed out waiting for " + std::to_string(lines) + " log lines or a dialog; log has " +
                  std::to_string(ListCount(list)));
  }
  return *seen;
}

}  // namespace gui
