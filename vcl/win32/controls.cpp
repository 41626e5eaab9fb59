#include "vcl/win32/controls.h"

#include <commctrl.h>

#include <memory>
#include <type_traits>

#include "vcl/win32/application.h"
#include "vcl/win32/clipboard.h"
#include "vcl/win32/dpi.h"
#include "vcl/win32/gdi_handles.h"

namespace {

struct MenuDeleter {
  void operator()(HMENU menu) const { DestroyMenu(menu); }
};
using UniqueMenu = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDeleter>;

enum MenuCommand : UINT_PTR { kCopy = 1, kCopyAll = 2 };

std::wstring JoinLines(const std::vector<std::wstring>& lines) {
  std::wstring text;
  for (const auto& line : lines) {
    if (!text.empty()) text += L"\r\n";
    text += line;
  }
  return text;
}

// A right-click on the list's own scroll bars: the system's menu for them, not ours.
bool OnScrollBar(HWND list, LPARAM screenPoint) {
  if (screenPoint == -1) return false;
  const LRESULT hit = SendMessageW(list, WM_NCHITTEST, 0, screenPoint);
  return hit == HTVSCROLL || hit == HTHSCROLL;
}

}  // namespace

void TControl::CreateWindowFor(HWND parent, int id, const wchar_t* className, const wchar_t* text, DWORD style,
                               const Bounds& bounds) {
  bounds_ = bounds;
  handle_ = CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, bounds.left, bounds.top,
                            bounds.width, bounds.height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                            GetModuleHandleW(nullptr), nullptr);
}

void TControl::Place(int dpi, HFONT font) {
  SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  MoveWindow(handle_, ScaleToDpi(bounds_.left, dpi), ScaleToDpi(bounds_.top, dpi), ScaleToDpi(bounds_.width, dpi),
             ScaleToDpi(bounds_.height, dpi), TRUE);
}

void TListBox::Create(HWND parent, int id, const ListBoxDesign& design) {
  itemHeight_ = design.itemHeight;
  // Without LBS_NOINTEGRALHEIGHT the list would shrink to whole items and lose its designed height.
#ifdef BENCH_LEAVE_OUT_HSCROLL
  CreateWindowFor(parent, id, L"ListBox", L"", WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY,
                  design.bounds);
#else
  CreateWindowFor(parent, id, L"ListBox", L"", WS_BORDER | WS_VSCROLL | WS_HSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY,
                  design.bounds);
#endif
#ifndef BENCH_LEAVE_OUT_SUBCLASS
  SetWindowSubclass(Handle(), &TListBox::CopyingProc, 0, reinterpret_cast<DWORD_PTR>(this));
#endif
}

void TListBox::Place(int dpi, HFONT font) {
  TControl::Place(dpi, font);
  // Set explicitly: a system without the designed font gives another automatic height.
  SendMessageW(Handle(), LB_SETITEMHEIGHT, 0, ScaleToDpi(itemHeight_, dpi));
  // The new font gives every line another width.
  widest_ = 0;
  for (const auto& line : Lines()) WidenFor(line);
}

void TListBox::Clear() {
  SendMessageW(Handle(), LB_RESETCONTENT, 0, 0);
  widest_ = 0;
  SendMessageW(Handle(), LB_SETHORIZONTALEXTENT, 0, 0);
}

void TListBox::Add(std::wstring_view line) {
  const std::wstring text(line);
  SendMessageW(Handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  WidenFor(text);
}

void TListBox::ShowLast() {
  const LRESULT count = SendMessageW(Handle(), LB_GETCOUNT, 0, 0);
  if (count > 0) SendMessageW(Handle(), LB_SETTOPINDEX, static_cast<WPARAM>(count - 1), 0);
}

void TListBox::WidenFor(const std::wstring& line) {
  SIZE size{};
  {
    const WindowDc dc(Handle());
    if (dc.Get() == nullptr) return;
    const SelectedObject font(dc.Get(), reinterpret_cast<HGDIOBJ>(SendMessageW(Handle(), WM_GETFONT, 0, 0)));
    GetTextExtentPoint32W(dc.Get(), line.c_str(), static_cast<int>(line.size()), &size);
  }
  // A few pixels more than the text, for the item's left margin.
  const int width = size.cx + kTextMargin;
  if (width <= widest_) return;
  widest_ = width;
  // The list shows a horizontal scroll bar only while a line is wider than it.
  SendMessageW(Handle(), LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest_), 0);
}

std::wstring TListBox::Line(int index) const {
  const LRESULT length = SendMessageW(Handle(), LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length == LB_ERR) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const LRESULT copied =
      SendMessageW(Handle(), LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(copied == LB_ERR ? 0 : static_cast<std::size_t>(copied));
  return text;
}

std::vector<std::wstring> TListBox::Lines() const {
  std::vector<std::wstring> lines;
  const auto count = static_cast<int>(SendMessageW(Handle(), LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) lines.push_back(Line(i));
  return lines;
}

std::vector<std::wstring> TListBox::SelectedLines() const {
  const auto selected = static_cast<int>(SendMessageW(Handle(), LB_GETCURSEL, 0, 0));
  if (selected == LB_ERR) return {};
  return {Line(selected)};
}

void TListBox::SelectLineAt(POINT screenPoint) {
  POINT at = screenPoint;
  ScreenToClient(Handle(), &at);
  RECT client;
  GetClientRect(Handle(), &client);
  if (!PtInRect(&client, at)) return;
  // Every line has the same height; LB_ITEMFROMPOINT would give only 16 bits of the index.
  const auto height = static_cast<int>(SendMessageW(Handle(), LB_GETITEMHEIGHT, 0, 0));
  if (height <= 0) return;
  const auto line = static_cast<int>(SendMessageW(Handle(), LB_GETTOPINDEX, 0, 0)) + at.y / height;
  // Below the last line the selection stays as it is.
  if (line < SendMessageW(Handle(), LB_GETCOUNT, 0, 0)) SendMessageW(Handle(), LB_SETCURSEL, line, 0);
}

POINT TListBox::KeyboardMenuPoint() const {
  // Under the selected line while it is in view, else at the control's corner.
  POINT at{0, 0};
  const auto selected = static_cast<int>(SendMessageW(Handle(), LB_GETCURSEL, 0, 0));
  RECT line, client;
  GetClientRect(Handle(), &client);
  if (selected != LB_ERR &&
      SendMessageW(Handle(), LB_GETITEMRECT, selected, reinterpret_cast<LPARAM>(&line)) != LB_ERR &&
      line.bottom > client.top && line.bottom <= client.bottom) {
    at = {line.left, line.bottom};
  }
  ClientToScreen(Handle(), &at);
  return at;
}

void TListBox::ShowContextMenu(LPARAM screenPoint) {
  POINT at{static_cast<short>(LOWORD(screenPoint)), static_cast<short>(HIWORD(screenPoint))};
  if (screenPoint == -1) {  // from the keyboard: Shift+F10 or the Menu key
    at = KeyboardMenuPoint();
  } else {
    // As in a file list: the line right-clicked is the one "Copy" copies.
    SelectLineAt(at);
  }
  UniqueMenu menu(CreatePopupMenu());
  if (!menu) return;
  const UINT copyState = SelectedLines().empty() ? MF_GRAYED : MF_ENABLED;
  const UINT copyAllState = SendMessageW(Handle(), LB_GETCOUNT, 0, 0) > 0 ? MF_ENABLED : MF_GRAYED;
  AppendMenuW(menu.get(), MF_STRING | copyState, kCopy, L"Copy");
  AppendMenuW(menu.get(), MF_STRING | copyAllState, kCopyAll, L"Copy all");
  const auto command = static_cast<UINT_PTR>(
      TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, Handle(), nullptr));
  if (command == kCopy) CopyTextToClipboard(Handle(), JoinLines(SelectedLines()));
  if (command == kCopyAll) CopyTextToClipboard(Handle(), JoinLines(Lines()));
}

LRESULT CALLBACK TListBox::CopyingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                       DWORD_PTR self) {
  auto& list = *reinterpret_cast<TListBox*>(self);
  try {
    if (message == WM_KEYDOWN && wParam == 'C' && GetKeyState(VK_CONTROL) < 0) {
      SendMessageW(window, WM_COPY, 0, 0);
      return 0;
    }
    if (message == WM_COPY) {  // as an edit box answers it: the selection goes to the clipboard
      // Nothing selected: the clipboard keeps what the user had there.
      const auto selected = list.SelectedLines();
      if (!selected.empty()) CopyTextToClipboard(window, JoinLines(selected));
      return 0;
    }
    if (message == WM_CONTEXTMENU && !OnScrollBar(window, lParam)) {
      list.ShowContextMenu(lParam);
      return 0;
    }
    if (message == WM_NCDESTROY) RemoveWindowSubclass(window, &TListBox::CopyingProc, 0);
  } catch (...) {
    Application.HandleException();
    return 0;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

void TButton::Create(HWND parent, int id, const ButtonDesign& design) {
  CreateWindowFor(parent, id, L"Button", design.caption, BS_PUSHBUTTON, design.bounds);
}

void TButton::Command(WORD notification) {
  if (notification == BN_CLICKED && OnClick) OnClick();
}
