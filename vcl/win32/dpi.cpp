#include "vcl/win32/dpi.h"

#include "runtime/exported_function.h"
#include "vcl/win32/gdi_handles.h"

int SystemDpi() {
  const WindowDc screen;
  const int dpi = GetDeviceCaps(screen.Get(), LOGPIXELSY);
  return dpi > 0 ? dpi : 96;
}

int WindowDpi(HWND window) {
  // Looked up once at run time: older systems lack it, and the exe must still start there.
  static const auto getDpiForWindow =
      FindExport<UINT(WINAPI*)(HWND)>(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow");
  if (getDpiForWindow != nullptr) {
    const UINT dpi = getDpiForWindow(window);
    if (dpi > 0) return static_cast<int>(dpi);
  }
  return SystemDpi();
}
