#include "controls.h"

void TControl::CreateWindowFor(HWND parent, int id, const wchar_t* className, const wchar_t* text, DWORD style,
                               const Bounds& bounds, HFONT font) {
  handle_ = CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, bounds.left,
                            bounds.top, bounds.width, bounds.height, parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

void TListBox::Create(HWND parent, int id, const ListBoxDesign& design, HFONT font) {
  // Without LBS_NOINTEGRALHEIGHT the list would shrink to whole items and lose its designed height.
  CreateWindowFor(parent, id, L"ListBox", L"", WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY,
                  design.bounds, font);
  // Set explicitly: the substitute font of a system without MS Sans Serif gives another automatic height.
  SendMessageW(Handle(), LB_SETITEMHEIGHT, 0, design.itemHeight);
}

void TListBox::Clear() { SendMessageW(Handle(), LB_RESETCONTENT, 0, 0); }

void TListBox::Add(std::wstring_view line) {
  const std::wstring text(line);
  SendMessageW(Handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void TButton::Create(HWND parent, int id, const ButtonDesign& design, HFONT font) {
  CreateWindowFor(parent, id, L"Button", design.caption, BS_PUSHBUTTON, design.bounds, font);
}
