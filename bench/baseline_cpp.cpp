// The floor for a C++ tool of this shape: the baseline+look program (manifest,
// icon, InitCommonControlsEx, the same window, list box, buttons and font) written
// the way a small C++20 program would be: std::wstring for its texts, and errors
// thrown as exceptions and caught at the window procedure, with the static runtime.
#include <windows.h>
#include <commctrl.h>

#include <stdexcept>
#include <string>

#include "tests/designed_window.h"

namespace {

HFONT font = nullptr;

HWND Child(HWND parent, const designed::Control& control, DWORD style) {
  const std::wstring className = control.className;
  const std::wstring text = control.caption;
  const designed::Box& box = control.bounds;
  HWND child =
      CreateWindowExW(0, className.c_str(), text.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, box.left, box.top,
                      box.width, box.height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id)),
                      GetModuleHandleW(nullptr), nullptr);
  if (child == nullptr) throw std::runtime_error("CreateWindowExW failed");
  SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return child;
}

// A button logs its name, so that a click goes through std::wstring and the throwing path.
void Log(HWND window, const designed::Control& button) {
  const std::wstring line = std::wstring(button.caption) + L" clicked";
  if (SendDlgItemMessageW(window, designed::kList.id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str())) < 0) {
    throw std::runtime_error("LB_ADDSTRING failed");
  }
}

LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      font = CreateFontW(designed::kFontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                         designed::kFontName);
      SendMessageW(Child(window, designed::kList, WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY),
                   LB_SETITEMHEIGHT, 0, designed::kListItemHeight);
      for (const designed::Control& button : designed::kButtons) Child(window, button, BS_PUSHBUTTON);
      return 0;
    case WM_COMMAND:
      for (const designed::Control& button : designed::kButtons) {
        if (LOWORD(wParam) == button.id) Log(window, button);
      }
      return 0;
    case WM_DESTROY:
      DeleteObject(font);
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// No exception crosses into the system: it ends in a message box here.
LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    return Handle(window, message, wParam, lParam);
  } catch (const std::exception& error) {
    const std::string what = error.what();
    MessageBoxW(window, std::wstring(what.begin(), what.end()).c_str(), L"Init TESSIK", MB_ICONERROR);
    return message == WM_CREATE ? -1 : 0;
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  const std::wstring className = L"TBaseline";
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = className.c_str();
  RegisterClassExW(&windowClass);
  const std::wstring title = designed::kCaption;
  const designed::Box& frame = designed::kBounds;
  HWND window = CreateWindowExW(0, className.c_str(), title.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, frame.left,
                                frame.top, frame.width, frame.height, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (IsDialogMessageW(window, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
