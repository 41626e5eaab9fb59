#include "vcl/win32/form.h"

#include <utility>

#include "vcl/core/screen_fit.h"
#include "vcl/win32/application.h"
#include "vcl/win32/dpi.h"

namespace {

void RegisterFormClass(const FormDesign& design, WNDPROC windowProc) {
  const wchar_t* className = design.className;
  WNDCLASSEXW windowClass{};
  // A second form with the same class name uses the first registration.
  if (GetClassInfoExW(GetModuleHandleW(nullptr), className, &windowClass)) return;
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(design.icon));
#ifndef BENCH_LEAVE_OUT_SMALL_ICON
  windowClass.hIconSm = static_cast<HICON>(LoadImageW(windowClass.hInstance, MAKEINTRESOURCEW(design.icon), IMAGE_ICON,
                                                      GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
#endif
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = className;
  RegisterClassExW(&windowClass);
}

}  // namespace

// A window that was closed earlier has cleared handle_ in WM_NCDESTROY, so it is not destroyed
// twice. font_ is deleted after this body, when the controls that draw with it are gone.
TForm::~TForm() {
  if (handle_ != nullptr) DestroyWindow(handle_);
}

void TForm::Create() {
  RegisterFormClass(design_, &TForm::WindowProc);
  const Bounds& b = design_.bounds;
  CreateWindowExW(0, design_.className, design_.caption, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, b.left, b.top, b.width,
                  b.height, nullptr, nullptr, GetModuleHandleW(nullptr), this);
#ifndef BENCH_LEAVE_OUT_SCREEN_FIT
  // WM_CREATE has already run inside CreateWindowExW, so dpi_ is set before the frame is scaled by
  // it.
  if (handle_ != nullptr) PlaceOnScreen();
#endif
}

void TForm::PlaceOnScreen() {
  // A DPI-aware window is not stretched by the system: the design is scaled here.
  const Bounds& b = design_.bounds;
  // Only the size is scaled: 400 by 300 at 144 DPI becomes 600 by 450 with the same top left
  // corner.
  const Bounds scaled{b.left, b.top, ScaleToDpi(b.width, dpi_), ScaleToDpi(b.height, dpi_)};
  Bounds placed = scaled;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
#ifndef BENCH_LEAVE_OUT_MONITOR
  if (GetMonitorInfoW(MonitorFromPoint(POINT{b.left, b.top}, MONITOR_DEFAULTTONEAREST), &monitor)) {
    const RECT& work = monitor.rcWork;
    placed = MoveInto(scaled, {work.left, work.top, work.right - work.left, work.bottom - work.top});
  }
#endif
  SetWindowPos(handle_, nullptr, placed.left, placed.top, placed.width, placed.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Reaches only the controls inserted so far, so CreateComponents has to insert them before
// WM_CREATE calls this. Scaling starts from the design each time, so rounding does not add up over
// several DPI changes.
void TForm::Rescale(int dpi) {
  dpi_ = dpi;
  UniqueFont font(CreateFontW(ScaleToDpi(design_.fontHeight, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                              DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                              DEFAULT_PITCH | FF_DONTCARE, design_.fontName));
  for (TControl* control : components_) control->Place(dpi, font.get());
  // Freed only now that no control draws with it any more.
  font_ = std::move(font);
}

void TForm::Show() {
  ShowWindow(handle_, SW_SHOWNORMAL);
  UpdateWindow(handle_);
}

LRESULT CALLBACK TForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* form = static_cast<TForm*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    form->handle_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<TForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Messages sent before WM_NCCREATE, such as WM_GETMINMAXINFO, find no form yet.
  if (form == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  try {
    return form->HandleMessage(message, wParam, lParam);
  } catch (...) {
    // No exception may unwind through the system's code that called us.
    Application.HandleException();
    return 0;
  }
}

LRESULT TForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      CreateComponents();
      // No WM_DPICHANGED comes at creation: the window's own DPI is asked for.
#ifdef BENCH_LEAVE_OUT_DPI
      Rescale(96);
#else
      Rescale(WindowDpi(handle_));
#endif
      if (OnCreate) OnCreate();
      return 0;
    case WM_DPICHANGED: {
      // Moved to a monitor of another DPI: take the suggested frame and scale the inside.
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(handle_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      Rescale(HIWORD(wParam));
      return 0;
    }
    case WM_COMMAND:
      if (lParam == 0 && LOWORD(wParam) == IDCANCEL) {
        if (OnCancel) OnCancel();
        return 0;
      }
      // Only a control's own notification: Enter and Esc arrive as IDOK and IDCANCEL with no control.
      if (TControl* control = ComponentOf(reinterpret_cast<HWND>(lParam))) control->Command(HIWORD(wParam));
      return 0;
    case WM_CTLCOLORSTATIC:
      if (TControl* control = ComponentOf(reinterpret_cast<HWND>(lParam))) {
        if (HBRUSH brush = control->Colour(reinterpret_cast<HDC>(wParam))) return reinterpret_cast<LRESULT>(brush);
      }
      break;
    case DM_GETDEFID: {
      // Enter presses the focused button, as in a dialog; elsewhere there is no default button.
      const TControl* focused = ComponentOf(GetFocus());
      return focused && focused->IsPushButton() ? MAKELRESULT(GetDlgCtrlID(focused->Handle()), DC_HASDEFID) : 0;
    }
#ifndef BENCH_LEAVE_OUT_FOCUS
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(handle_, focus)) focused_ = focus;
      } else if (HIWORD(wParam) == 0) {  // not minimized
        RestoreFocus();
      }
      return 0;
    case WM_SETFOCUS: RestoreFocus(); return 0;
#endif
    case WM_CLOSE:
      if (!CanClose()) return 0;
      if (OnClose) OnClose();
      DestroyWindow(handle_);
      return 0;
    case WM_DESTROY:
      if (Application.IsMainForm(this)) PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY: {
      HWND window = std::exchange(handle_, nullptr);
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      return DefWindowProcW(window, message, wParam, lParam);
    }
  }
  if (HandleOtherMessage(message, wParam, lParam)) return 0;
  return DefWindowProcW(handle_, message, wParam, lParam);
}

TControl* TForm::ComponentOf(HWND window) const {
  // A control without a window has a null Handle() and would otherwise match.
  if (window == nullptr) return nullptr;
  for (TControl* control : components_) {
    if (control->Handle() == window) return control;
  }
  return nullptr;
}

void TForm::RestoreFocus() {
  // IsChild also fails for a control window destroyed since, and the first inserted control then
  // takes over. With no components the focus is left alone.
  if (focused_ == nullptr || !IsChild(handle_, focused_)) {
    focused_ = components_.empty() ? nullptr : components_.front()->Handle();
  }
  if (focused_ != nullptr) SetFocus(focused_);
}
