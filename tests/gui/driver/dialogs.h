#pragma once

#include "wait.h"

#include <windows.h>

#include <optional>
#include <string>

namespace gui {

inline const std::wstring dialog_class = L"#32770";

// What a prompt shows: a dialog with a text, one edit box and OK / Cancel.
struct PromptState {
    std::wstring caption;
    std::wstring label;        // the static text above the edit box
    std::wstring value;        // the edit box's current text
    DWORD selection_start = 0;
    DWORD selection_end = 0;
    size_t limit = 0;          // EM_GETLIMITTEXT
    int default_id = 0;        // DM_GETDEFID: the button Enter presses
    bool has_focus_in_edit = false;
    // Whether the prompt is the active window of its thread: without a window manager a
    // program started while another one is in front may never be activated, and then no
    // control of it has the focus.
    bool active = false;
    bool edit_is_first_tab_stop = false;
};

class Prompt {
public:
    // A dialog of class #32770 with an Edit child and IDOK / IDCANCEL buttons; nullopt otherwise.
    static std::optional<Prompt> from(HWND dialog);

    [[nodiscard]] HWND dialog() const noexcept { return dialog_; }
    [[nodiscard]] HWND edit() const noexcept { return edit_; }
    [[nodiscard]] HWND ok() const noexcept { return ok_; }
    [[nodiscard]] HWND cancel_button() const noexcept { return cancel_; }
    [[nodiscard]] HWND label() const noexcept { return label_; }

    [[nodiscard]] PromptState read() const;
    // Types text into the edit box (WM_SETTEXT) and clicks OK.
    void answer(const std::wstring& value) const;
    void cancel() const;
    // True once the dialog window is destroyed.
    bool wait_closed(milliseconds timeout = default_timeout) const;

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
    static std::optional<MessageBoxWindow> from(HWND dialog);

    [[nodiscard]] HWND dialog() const noexcept { return dialog_; }
    [[nodiscard]] std::wstring title() const;
    [[nodiscard]] std::wstring text() const;
    // Clicks its OK button (or the only button).
    void dismiss() const;
    bool wait_closed(milliseconds timeout = default_timeout) const;

private:
    HWND dialog_ = nullptr;
    HWND text_ = nullptr;
    HWND button_ = nullptr;
};

std::optional<Prompt> find_prompt(DWORD process_id);
Prompt wait_for_prompt(DWORD process_id, milliseconds timeout = default_timeout);
std::optional<MessageBoxWindow> find_message_box(DWORD process_id);
MessageBoxWindow wait_for_message_box(DWORD process_id, milliseconds timeout = default_timeout);

// What came first while a command runs: the log reached a number of lines, a prompt, or a message box.
enum class Seen { log_lines, prompt, message_box };
Seen wait_for_log_or_dialog(DWORD process_id, HWND list, int lines, milliseconds timeout = default_timeout);

} // namespace gui
