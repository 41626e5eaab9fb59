#include "window.h"

#include "text.h"

#include <stdexcept>

namespace gui {

std::ostream& operator<<(std::ostream& out, const Rect& rect)
{
    return out << "{" << rect.left << "," << rect.top << " " << rect.width << "x" << rect.height << "}";
}

namespace {

Rect to_rect(const RECT& r)
{
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

} // namespace

LRESULT send(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    DWORD_PTR result = 0;
    SetLastError(0);
    if (!SendMessageTimeoutW(window, message, wparam, lparam, SMTO_ABORTIFHUNG | SMTO_BLOCK,
            static_cast<UINT>(send_timeout.count()), &result)) {
        // Wine 8 fails some messages across processes (WM_GETFONT) without setting an error.
        const DWORD error = GetLastError();
        throw std::runtime_error(error_message("SendMessageTimeoutW " + std::to_string(message) + " to "
            + describe(window), error));
    }
    return static_cast<LRESULT>(result);
}

void post(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (!PostMessageW(window, message, wparam, lparam)) {
        throw std::runtime_error(last_error_message("PostMessageW " + std::to_string(message) + " to "
            + describe(window)));
    }
}

void sync(HWND window)
{
    send(window, WM_NULL);
}

void click(HWND button)
{
    post(button, BM_CLICK);
}

std::wstring class_name(HWND window)
{
    wchar_t buffer[256] = {};
    const int length = GetClassNameW(window, buffer, 256);
    return std::wstring(buffer, static_cast<size_t>(length > 0 ? length : 0));
}

std::wstring text(HWND window)
{
    const auto length = static_cast<size_t>(send(window, WM_GETTEXTLENGTH));
    std::wstring buffer(length + 1, L'\0');
    const auto copied = static_cast<size_t>(
        send(window, WM_GETTEXT, static_cast<WPARAM>(buffer.size()), reinterpret_cast<LPARAM>(buffer.data())));
    buffer.resize(copied < length ? copied : length);
    return buffer;
}

int control_id(HWND window)
{
    return GetDlgCtrlID(window);
}

LONG_PTR style(HWND window)
{
    return GetWindowLongPtrW(window, GWL_STYLE);
}

bool matches(HWND window, const Match& match)
{
    if (match.class_name && class_name(window) != *match.class_name) {
        return false;
    }
    if (match.id && control_id(window) != *match.id) {
        return false;
    }
    if (match.text && text(window) != *match.text) {
        return false;
    }
    return true;
}

namespace {

struct WindowSearch {
    DWORD process_id;
    std::vector<HWND> found;
};

BOOL CALLBACK collect_window(HWND window, LPARAM param)
{
    auto& search = *reinterpret_cast<WindowSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search.process_id) {
        search.found.push_back(window);
    }
    return TRUE;
}

} // namespace

std::vector<HWND> top_level_windows(DWORD process_id)
{
    WindowSearch search{process_id, {}};
    EnumWindows(collect_window, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND find_top_level(DWORD process_id, const Match& match)
{
    for (HWND window : top_level_windows(process_id)) {
        // A window may go away between the enumeration and the look at it.
        try {
            if (IsWindowVisible(window) && matches(window, match)) {
                return window;
            }
        } catch (const std::runtime_error&) {
            if (IsWindow(window)) {
                throw;
            }
        }
    }
    return nullptr;
}

HWND wait_for_top_level(DWORD process_id, const Match& match, milliseconds timeout)
{
    return poll_or_throw([&] { return find_top_level(process_id, match); },
        "a top-level window of process " + std::to_string(process_id) + " with class "
            + narrow(match.class_name.value_or(L"(any)")),
        timeout);
}

std::vector<HWND> children(HWND parent)
{
    std::vector<HWND> result;
    for (HWND window = GetWindow(parent, GW_CHILD); window != nullptr; window = GetWindow(window, GW_HWNDNEXT)) {
        result.push_back(window);
    }
    return result;
}

HWND find_child(HWND parent, const Match& match)
{
    for (HWND window : children(parent)) {
        if (matches(window, match)) {
            return window;
        }
    }
    return nullptr;
}

HWND child(HWND parent, const Match& match)
{
    if (HWND window = find_child(parent, match)) {
        return window;
    }
    std::string wanted = "class " + narrow(match.class_name.value_or(L"(any)"));
    if (match.text) {
        wanted += ", text \"" + narrow(*match.text) + "\"";
    }
    if (match.id) {
        wanted += ", id " + std::to_string(*match.id);
    }
    std::string present;
    for (HWND window : children(parent)) {
        present += "\n  " + describe(window);
    }
    throw std::runtime_error("no child with " + wanted + " in " + describe(parent) + "; children:" + present);
}

Rect window_rect(HWND window)
{
    RECT r = {};
    if (!GetWindowRect(window, &r)) {
        throw std::runtime_error(last_error_message("GetWindowRect"));
    }
    return to_rect(r);
}

Rect client_rect(HWND window)
{
    RECT r = {};
    if (!GetClientRect(window, &r)) {
        throw std::runtime_error(last_error_message("GetClientRect"));
    }
    return to_rect(r);
}

Rect rect_in_parent(HWND child_window)
{
    RECT r = {};
    if (!GetWindowRect(child_window, &r)) {
        throw std::runtime_error(last_error_message("GetWindowRect"));
    }
    MapWindowPoints(nullptr, GetParent(child_window), reinterpret_cast<POINT*>(&r), 2);
    return to_rect(r);
}

int list_count(HWND list)
{
    const auto count = static_cast<int>(send(list, LB_GETCOUNT));
    if (count < 0) {
        throw std::runtime_error("LB_GETCOUNT failed on " + describe(list));
    }
    return count;
}

std::vector<std::wstring> list_items(HWND list)
{
    std::vector<std::wstring> items;
    const int count = list_count(list);
    for (int i = 0; i < count; ++i) {
        const auto index = static_cast<WPARAM>(i);
        const auto length = send(list, LB_GETTEXTLEN, index);
        if (length < 0) {
            throw std::runtime_error("LB_GETTEXTLEN failed for item " + std::to_string(i));
        }
        std::wstring item(static_cast<size_t>(length) + 1, L'\0');
        const auto copied = send(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(item.data()));
        if (copied < 0) {
            throw std::runtime_error("LB_GETTEXT failed for item " + std::to_string(i));
        }
        item.resize(static_cast<size_t>(copied));
        items.push_back(std::move(item));
    }
    return items;
}

int list_item_height(HWND list)
{
    return static_cast<int>(send(list, LB_GETITEMHEIGHT, 0));
}

std::vector<std::wstring> wait_for_list_count(HWND list, int count, milliseconds timeout)
{
    if (!poll([&] { return list_count(list) >= count; }, timeout)) {
        std::string lines;
        for (const auto& item : list_items(list)) {
            lines += "\n  " + narrow(item);
        }
        throw Timeout("timed out waiting for " + std::to_string(count) + " log lines; have "
            + std::to_string(list_count(list)) + ":" + lines);
    }
    return list_items(list);
}

std::string describe(HWND window)
{
    if (!IsWindow(window)) {
        return "(gone window)";
    }
    wchar_t caption[256] = {};
    // GetWindowText here: no message is sent, so describing a hung window cannot hang.
    GetWindowTextW(window, caption, 256);
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "literal" + string.
    std::string result("[");
    result.append(narrow(class_name(window)));
    result.append(" id ");
    result.append(std::to_string(control_id(window)));
    result.append(" \"");
    result.append(narrow(caption));
    result.append("\"]");
    return result;
}

} // namespace gui
