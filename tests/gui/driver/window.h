#pragma once

#include "wait.h"

#include <windows.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace gui {

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};
std::ostream& operator<<(std::ostream& out, const Rect& rect);

// What a window must be like to match; empty fields match anything.
struct Match {
    std::optional<std::wstring> class_name = std::nullopt;
    std::optional<std::wstring> text = std::nullopt;
    std::optional<int> id = std::nullopt;
};

// Messages sent to another process time out instead of hanging a test.
inline constexpr milliseconds send_timeout{5000};

LRESULT send(HWND window, UINT message, WPARAM wparam = 0, LPARAM lparam = 0);
void post(HWND window, UINT message, WPARAM wparam = 0, LPARAM lparam = 0);
// A round trip through the window's thread: everything posted before has been handled.
void sync(HWND window);
// Posted, because a click that opens a modal dialog would block a SendMessage until it closes.
void click(HWND button);

std::wstring class_name(HWND window);
// WM_GETTEXT: for another process's edit box GetWindowText only sees the creation text.
std::wstring text(HWND window);
int control_id(HWND window);
LONG_PTR style(HWND window);
bool matches(HWND window, const Match& match);

// All top-level windows of a process (visible or not), in z-order.
std::vector<HWND> top_level_windows(DWORD process_id);
// The first visible top-level window of the process that matches; nullptr if none.
HWND find_top_level(DWORD process_id, const Match& match);
HWND wait_for_top_level(DWORD process_id, const Match& match, milliseconds timeout = default_timeout);

// Direct children in z-order (GW_CHILD, then GW_HWNDNEXT), which for controls is creation and tab order.
std::vector<HWND> children(HWND parent);
HWND find_child(HWND parent, const Match& match);
// As find_child, but missing is an error.
HWND child(HWND parent, const Match& match);

Rect window_rect(HWND window);
Rect client_rect(HWND window);
// The outer bounds of a child in its parent's client coordinates.
Rect rect_in_parent(HWND child);

// List box contents, read across processes.
int list_count(HWND list);
std::vector<std::wstring> list_items(HWND list);
int list_item_height(HWND list);
std::vector<std::wstring> wait_for_list_count(HWND list, int count, milliseconds timeout = default_timeout);

// Readable text for failure messages: class, id and text of a window.
std::string describe(HWND window);

} // namespace gui
