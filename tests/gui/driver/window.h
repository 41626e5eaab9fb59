// Finding another process's windows and controls, reading them and sending them messages.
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
  std::optional<std::wstring> className = std::nullopt;
  std::optional<std::wstring> text = std::nullopt;
  std::optional<int> id = std::nullopt;
};

// Messages sent to another process time out instead of hanging a test.
inline constexpr milliseconds kSendTimeout{5000};

LRESULT Send(HWND window, UINT message, WPARAM wparam = 0, LPARAM lparam = 0);
void Post(HWND window, UINT message, WPARAM wparam = 0, LPARAM lparam = 0);
// A round trip through the window's thread: everything posted before has been handled.
void Sync(HWND window);
// Posted, because a click that opens a modal dialog would block a SendMessage until it closes.
void Click(HWND button);

std::wstring ClassName(HWND window);
// WM_GETTEXT: for another process's edit box GetWindowText only sees the creation text.
std::wstring Text(HWND window);
int ControlId(HWND window);
LONG_PTR Style(HWND window);
bool Matches(HWND window, const Match& match);

// All top-level windows of a process (visible or not), in z-order.
std::vector<HWND> TopLevelWindows(DWORD processId);
// The first visible top-level window of the process that matches; nullptr if none.
HWND FindTopLevel(DWORD processId, const Match& match);
HWND WaitForTopLevel(DWORD processId, const Match& match, milliseconds timeout = kDefaultTimeout);

// Direct children in z-order (GW_CHILD, then GW_HWNDNEXT), which for controls is creation and tab order.
std::vector<HWND> Children(HWND parent);
HWND FindChild(HWND parent, const Match& match);
// As FindChild, but missing is an error.
HWND Child(HWND parent, const Match& match);

Rect WindowRect(HWND window);
Rect ClientRect(HWND window);
// The outer bounds of a child in its parent's client coordinates.
Rect RectInParent(HWND child);

// List box contents, read across processes.
int ListCount(HWND list);
std::vector<std::wstring> ListItems(HWND list);
int ListItemHeight(HWND list);
std::vector<std::wstring> WaitForListCount(HWND list, int count, milliseconds timeout = kDefaultTimeout);

// Readable text for failure messages: class, id and text of a window.
std::string Describe(HWND window);

}  // namespace gui
