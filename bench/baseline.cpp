// The floor the tool is measured against: the same window, list box, buttons,
// font and message loop (as the tests state the design), written straight on Win32
// with nothing else.
// Variants add what the tool adds on top, so that their costs can be told apart:
// BENCH_COMMON_CONTROLS imports comctl32 and calls InitCommonControlsEx, BENCH_ICON
// takes the icon from the resources (the target's .rc adds the tool's icon and manifest).
#include <windows.h>
#ifdef BENCH_COMMON_CONTROLS
#include <commctrl.h>
#endif

#include "tests/designed_window.h"

namespace {

HFONT font = nullptr;

HWND Child(HWND parent, const designed::Control& control, DWORD style) {
  const designed::Box& box = control.bounds;
  HWND child =
      CreateWindowExW(0, control.className, control.caption, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, box.left,
                      box.top, box.width, box.height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id)),
                      GetModuleHandleW(nullptr), nullptr);
  SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return child;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      font = CreateFontW(designed::kFontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                         designed::kFontName);
      SendMessageW(Child(window, designed::kList, WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY),
                   LB_SETITEMHEIGHT, 0, designed::kListItemHeight);
      for (const designed::Control& button : designed::kButtons) Child(window, button, BS_PUSHBUTTON);
      return 0;
    case WM_DESTROY:
      DeleteObject(font);
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
#ifdef BENCH_COMMON_CONTROLS
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
#endif
#ifdef BENCH_ICON
  HICON icon = LoadIconW(instance, MAKEINTRESOURCEW(1));
#else
  HICON icon = LoadIconW(nullptr, IDI_APPLICATION);
#endif
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = icon;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = L"TBaseline";
  RegisterClassExW(&windowClass);
  const designed::Box& frame = designed::kBounds;
  HWND window = CreateWindowExW(0, L"TBaseline", designed::kCaption, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, frame.left,
                                frame.top, frame.width, frame.height, nullptr, nullptr, instance, nullptr);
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
