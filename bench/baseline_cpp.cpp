// The floor for a C++ tool of this shape: the baseline+look program (manifest,
// icon, InitCommonControlsEx, the same window, list box, buttons and font) written
// the way a small C++20 program would be: std::wstring for its texts, and errors
// thrown as exceptions and caught at the window procedure, with the static runtime.
#include <windows.h>
#include <commctrl.h>

#include <stdexcept>
#include <string>

namespace {

HFONT font = nullptr;

HWND Child(HWND parent, const std::wstring& className, const std::wstring& text, DWORD style, int id, int x, int y,
           int w, int h) {
  HWND child =
      CreateWindowExW(0, className.c_str(), text.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, x, y, w, h,
                      parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  if (child == nullptr) throw std::runtime_error("CreateWindowExW failed");
  SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return child;
}

// A button logs its name, so that a click goes through std::wstring and the throwing path.
void Log(HWND window, int id) {
  const std::wstring line = (id == 2 ? std::wstring(L"Write") : std::wstring(L"Read")) + L" clicked";
  if (SendDlgItemMessageW(window, 1, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str())) < 0) {
    throw std::runtime_error("LB_ADDSTRING failed");
  }
}

LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"MS Sans Serif");
      SendMessageW(Child(window, L"ListBox", L"", WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY, 1, 5, 10,
                         580, 303),
                   LB_SETITEMHEIGHT, 0, 13);
      Child(window, L"Button", L"Write", BS_PUSHBUTTON, 2, 240, 328, 75, 25);
      Child(window, L"Button", L"Read", BS_PUSHBUTTON, 3, 456, 328, 75, 25);
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == 2 || LOWORD(wParam) == 3) Log(window, LOWORD(wParam));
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
  const std::wstring title = L"Init TESSIK";
  HWND window = CreateWindowExW(0, className.c_str(), title.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 425, 313,
                                600, 400, nullptr, nullptr, instance, nullptr);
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
