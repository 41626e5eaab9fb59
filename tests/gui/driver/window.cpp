/*
 * Finds windows of another process, reads their state and sends or posts messages to them. Text
 * and list contents go through Send, which limits the wait and throws on failure. The finders
 * collect handles first and then test each with Matches, so a window can vanish between the two
 * steps. Waiting functions repeat such a look until it succeeds or time runs out, and error texts
 * name windows through Describe.
 */
#include "window.h"

#include "text.h"

#include <stdexcept>

namespace gui {

std::ostream& operator<<(std::ostream& out, const Rect& rect) {
  return out << "{" << rect.left << "," << rect.top << " " << rect.width << "x" << rect.height << "}";
}

namespace {

// RECT stores edges, Rect a size: edges 10,20,110,70 become left 10, top 20, width 100, height 50.
Rect ToRect(const RECT& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

}  // namespace

// Windows copies the buffers of standard messages such as WM_GETTEXT and LB_GETTEXT between
// processes, so a pointer into this process works for them. SMTO_ABORTIFHUNG gives up early on a
// window that has stopped responding.
LRESULT Send(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  DWORD_PTR result = 0;
  // Cleared so that a failure which sets no error is not reported with a stale code.
  SetLastError(0);
  if (!SendMessageTimeoutW(window, message, wparam, lparam, SMTO_ABORTIFHUNG | SMTO_BLOCK,
                           static_cast<UINT>(kSendTimeout.count()), &result)) {
    // Wine 8 fails some messages across processes (WM_GETFONT) without setting an error.
    const DWORD error = GetLastError();
    // The code was saved beforehand because Describe makes system calls that may change it.
    throw std::runtime_error(
        ErrorMessage("SendMessageTimeoutW " + std::to_string(message) + " to " + Describe(window), error));
  }
  return static_cast<LRESULT>(result);
}

// Returns once the message is queued, so success says nothing about whether it has been handled.
void Post(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!PostMessageW(window, message, wparam, lparam)) {
    throw std::runtime_error(LastErrorMessage("PostMessageW " + std::to_string(message) + " to " + Describe(window)));
  }
}

void Sync(HWND window) { Send(window, WM_NULL); }

void Click(HWND button) { Post(button, BM_CLICK); }

std::wstring ClassName(HWND window) {
  wchar_t buffer[256] = {};
  const int length = GetClassNameW(window, buffer, 256);
  // A failed call gives an empty name instead of an exception, so a vanished window simply fails a
  // class match.
  return std::wstring(buffer, static_cast<size_t>(length > 0 ? length : 0));
}

std::wstring Text(HWND window) {
  const auto length = static_cast<size_t>(Send(window, WM_GETTEXTLENGTH));
  std::wstring buffer(length + 1, L'\0');
  const auto copied = static_cast<size_t>(
      Send(window, WM_GETTEXT, static_cast<WPARAM>(buffer.size()), reinterpret_cast<LPARAM>(buffer.data())));
  // The text can change between the two messages. With length 5 the buffer holds 6; if the text
  // has shrunk to "ab" by then, copied is 2 and the result is cut to that.
  buffer.resize(copied < length ? copied : length);
  return buffer;
}

int ControlId(HWND window) { return GetDlgCtrlID(window); }

LONG_PTR Style(HWND window) { return GetWindowLongPtrW(window, GWL_STYLE); }

// The text comes last because it alone needs a message to the other process, which can be slow or
// throw; a wrong class or id avoids it.
bool Matches(HWND window, const Match& match) {
  if (match.className && ClassName(window) != *match.className) {
    return false;
  }
  if (match.id && ControlId(window) != *match.id) {
    return false;
  }
  if (match.text && Text(window) != *match.text) {
    return false;
  }
  return true;
}

namespace {

struct WindowSearch {
  DWORD processId;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM param) {
  auto& search = *reinterpret_cast<WindowSearch*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == search.processId) {
    search.found.push_back(window);
  }
  // Returning FALSE would stop the enumeration at this window.
  return TRUE;
}

}  // namespace

std::vector<HWND> TopLevelWindows(DWORD processId) {
  WindowSearch search{processId, {}};
  // EnumWindows runs the callback for every window before it returns, so passing the address of a
  // local is valid.
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND FindTopLevel(DWORD processId, const Match& match) {
  for (HWND window : TopLevelWindows(processId)) {
    // A window may go away between the enumeration and the look at it.
    try {
      if (IsWindowVisible(window) && Matches(window, match)) {
        return window;
      }
    } catch (const std::runtime_error&) {
      // An error from a window that still exists is a real one and goes to the caller; a window
      // that is gone is skipped.
      if (IsWindow(window)) {
        throw;
      }
    }
  }
  return nullptr;
}

// A null result means "not yet" and is polled again, but an exception from FindTopLevel ends the
// wait at once.
HWND WaitForTopLevel(DWORD processId, const Match& match, milliseconds timeout) {
  return PollOrThrow([&] { return FindTopLevel(processId, match); },
                     "a top-level window of process " + std::to_string(processId) + " with class " +
                         Narrow(match.className.value_or(L"(any)")),
                     timeout);
}

std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> result;
  for (HWND window = GetWindow(parent, GW_CHILD); window != nullptr; window = GetWindow(window, GW_HWNDNEXT)) {
    result.push_back(window);
  }
  return result;
}

// Unlike FindTopLevel, this also finds hidden windows and lets any error from Matches through.
HWND FindChild(HWND parent, const Match& match) {
  for (HWND window : Children(parent)) {
    if (Matches(window, match)) {
      return window;
    }
  }
  return nullptr;
}

HWND Child(HWND parent, const Match& match) {
  if (HWND window = FindChild(parent, match)) {
    return window;
  }
  std::string wanted = "class " + Narrow(match.className.value_or(L"(any)"));
  if (match.text) {
    wanted += ", text \"" + Narrow(*match.text) + "\"";
  }
  if (match.id) {
    wanted += ", id " + std::to_string(*match.id);
  }
  // Listing the children that do exist shows whether a control is missing or only has another text
  // or id.
  std::string present;
  for (HWND window : Children(parent)) {
    present += "\n  " + Describe(window);
  }
  throw std::runtime_error("no child with " + wanted + " in " + Describe(parent) + "; children:" + present);
}

Rect WindowRect(HWND window) {
  RECT r = {};
  if (!GetWindowRect(window, &r)) {
    throw std::runtime_error(LastErrorMessage("GetWindowRect"));
  }
  return ToRect(r);
}

Rect ClientRect(HWND window) {
  RECT r = {};
  if (!GetClientRect(window, &r)) {
    throw std::runtime_error(LastErrorMessage("GetClientRect"));
  }
  return ToRect(r);
}

Rect RectInParent(HWND childWindow) {
  RECT r = {};
  if (!GetWindowRect(childWindow, &r)) {
    throw std::runtime_error(LastErrorMessage("GetWindowRect"));
  }
  // A null source window means screen coordinates, and a RECT is converted as two points. With the
  // parent's client area starting at 100,200, a child at 110,230 ends up at 10,30.
  MapWindowPoints(nullptr, GetParent(childWindow), reinterpret_cast<POINT*>(&r), 2);
  return ToRect(r);
}

int ListCount(HWND list) {
  const auto count = static_cast<int>(Send(list, LB_GETCOUNT));
  // List boxes report failure as LB_ERR, which is -1.
  if (count < 0) {
    throw std::runtime_error("LB_GETCOUNT failed on " + Describe(list));
  }
  return count;
}

// The count is taken once, so lines added during the loop are left out, while an item removed
// meanwhile makes a later read fail and throw.
std::vector<std::wstring> ListItems(HWND list) {
  std::vector<std::wstring> items;
  const int count = ListCount(list);
  for (int i = 0; i < count; ++i) {
    const auto index = static_cast<WPARAM>(i);
    const auto length = Send(list, LB_GETTEXTLEN, index);
    if (length < 0) {
      throw std::runtime_error("LB_GETTEXTLEN failed for item " + std::to_string(i));
    }
    // LB_GETTEXTLEN leaves out the terminator that LB_GETTEXT writes, hence the extra character.
    std::wstring item(static_cast<size_t>(length) + 1, L'\0');
    const auto copied = Send(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(item.data()));
    if (copied < 0) {
      throw std::runtime_error("LB_GETTEXT failed for item " + std::to_string(i));
    }
    item.resize(static_cast<size_t>(copied));
    items.push_back(std::move(item));
  }
  return items;
}

int ListItemHeight(HWND list) { return static_cast<int>(Send(list, LB_GETITEMHEIGHT, 0)); }

// Waits for at least count lines and then reads the list afresh, so the result can hold more than
// count.
std::vector<std::wstring> WaitForListCount(HWND list, int count, milliseconds timeout) {
  if (!Poll([&] { return ListCount(list) >= count; }, timeout)) {
    std::string lines;
    for (const auto& item : ListItems(list)) {
      lines += "\n  " + Narrow(item);
    }
    throw Timeout("timed out waiting for " + std::to_string(count) + " log lines; have " +
                  std::to_string(ListCount(list)) + ":" + lines);
  }
  return ListItems(list);
}

// Gives, for example, [Button id 7 "OK"]. The caption is cut to 255 characters by the buffer.
std::string Describe(HWND window) {
  if (!IsWindow(window)) {
    return "(gone window)";
  }
  wchar_t caption[256] = {};
  // GetWindowText here: no message is sent, so describing a hung window cannot hang.
  GetWindowTextW(window, caption, 256);
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "literal" + string.
  std::string result("[");
  result.append(Narrow(ClassName(window)));
  result.append(" id ");
  result.append(std::to_string(ControlId(window)));
  result.append(" \"");
  result.append(Narrow(caption));
  result.append("\"]");
  return result;
}

}  // namespace gui
