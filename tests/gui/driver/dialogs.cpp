#include "dialogs.h"

#include "text.h"
#include "window.h"

#include <stdexcept>

namespace gui {

namespace {

bool is_visible_dialog(HWND window)
{
    return IsWindowVisible(window) && class_name(window) == dialog_class;
}

bool wait_gone(HWND window, milliseconds timeout)
{
    return poll([&] { return !IsWindow(window) || !IsWindowVisible(window); }, timeout);
}

} // namespace

std::optional<Prompt> Prompt::from(HWND dialog)
{
    if (!is_visible_dialog(dialog)) {
        return std::nullopt;
    }
    Prompt prompt;
    prompt.dialog_ = dialog;
    for (HWND window : children(dialog)) {
        const std::wstring name = class_name(window);
        if (name == L"Edit" && prompt.edit_ == nullptr) {
            prompt.edit_ = window;
        } else if (name == L"Button" && control_id(window) == IDOK) {
            prompt.ok_ = window;
        } else if (name == L"Button" && control_id(window) == IDCANCEL) {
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

PromptState Prompt::read() const
{
    PromptState state;
    state.caption = text(dialog_);
    state.label = label_ != nullptr ? text(label_) : std::wstring();
    state.value = text(edit_);
    // Through the return value: pointers in wParam/lParam would point into our own address space.
    const auto selection = static_cast<DWORD>(send(edit_, EM_GETSEL));
    state.selection_start = LOWORD(selection);
    state.selection_end = HIWORD(selection);
    state.limit = static_cast<size_t>(send(edit_, EM_GETLIMITTEXT));
    const auto default_id = static_cast<DWORD>(send(dialog_, DM_GETDEFID));
    state.default_id = HIWORD(default_id) == DC_HASDEFID ? LOWORD(default_id) : 0;
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (GetGUIThreadInfo(GetWindowThreadProcessId(dialog_, nullptr), &info)) {
        state.has_focus_in_edit = info.hwndFocus == edit_;
        state.active = info.hwndActive == dialog_;
    }
    state.edit_is_first_tab_stop = GetNextDlgTabItem(dialog_, nullptr, FALSE) == edit_;
    return state;
}

void Prompt::answer(const std::wstring& value) const
{
    send(edit_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value.c_str()));
    click(ok_);
}

void Prompt::cancel() const
{
    click(cancel_);
}

bool Prompt::wait_closed(milliseconds timeout) const
{
    return wait_gone(dialog_, timeout);
}

std::optional<MessageBoxWindow> MessageBoxWindow::from(HWND dialog)
{
    if (!is_visible_dialog(dialog)) {
        return std::nullopt;
    }
    MessageBoxWindow box;
    box.dialog_ = dialog;
    HWND first_button = nullptr;
    for (HWND window : children(dialog)) {
        const std::wstring name = class_name(window);
        if (name == L"Edit") {
            return std::nullopt;
        }
        if (name == L"Button") {
            if (first_button == nullptr) {
                first_button = window;
            }
            if (control_id(window) == IDOK) {
                box.button_ = window;
            }
        } else if (name == L"Static" && (style(window) & SS_TYPEMASK) != SS_ICON) {
            // The text static; 0xFFFF is its id in message boxes, prefer it when there are several.
            if (box.text_ == nullptr || control_id(window) == 0xFFFF) {
                box.text_ = window;
            }
        }
    }
    if (box.button_ == nullptr) {
        box.button_ = first_button;
    }
    if (box.text_ == nullptr || box.button_ == nullptr) {
        return std::nullopt;
    }
    return box;
}

std::wstring MessageBoxWindow::title() const
{
    return gui::text(dialog_);
}

std::wstring MessageBoxWindow::text() const
{
    return gui::text(text_);
}

void MessageBoxWindow::dismiss() const
{
    click(button_);
}

bool MessageBoxWindow::wait_closed(milliseconds timeout) const
{
    return wait_gone(dialog_, timeout);
}

std::optional<Prompt> find_prompt(DWORD process_id)
{
    for (HWND window : top_level_windows(process_id)) {
        if (auto prompt = Prompt::from(window)) {
            return prompt;
        }
    }
    return std::nullopt;
}

Prompt wait_for_prompt(DWORD process_id, milliseconds timeout)
{
    return *poll_or_throw([&] { return find_prompt(process_id); }, "a prompt", timeout);
}

std::optional<MessageBoxWindow> find_message_box(DWORD process_id)
{
    for (HWND window : top_level_windows(process_id)) {
        if (auto box = MessageBoxWindow::from(window)) {
            return box;
        }
    }
    return std::nullopt;
}

MessageBoxWindow wait_for_message_box(DWORD process_id, milliseconds timeout)
{
    return *poll_or_throw([&] { return find_message_box(process_id); }, "a message box", timeout);
}

Seen wait_for_log_or_dialog(DWORD process_id, HWND list, int lines, milliseconds timeout)
{
    std::optional<Seen> seen;
    poll(
        [&] {
            if (list_count(list) >= lines) {
                seen = Seen::log_lines;
            } else if (find_prompt(process_id)) {
                seen = Seen::prompt;
            } else if (find_message_box(process_id)) {
                seen = Seen::message_box;
            }
            return seen.has_value();
        },
        timeout);
    if (!seen) {
        throw Timeout("timed out waiting for " + std::to_string(lines) + " log lines or a dialog; log has "
            + std::to_string(list_count(list)));
    }
    return *seen;
}

} // namespace gui
