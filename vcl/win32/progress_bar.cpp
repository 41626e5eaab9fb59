#include "vcl/win32/progress_bar.h"

#include <commctrl.h>

void TProgressBar::Create(HWND parent, int id, const Bounds& bounds) {
  const INITCOMMONCONTROLSEX classes{sizeof classes, ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&classes);
  CreateWindowFor(parent, id, PROGRESS_CLASSW, L"", 0, bounds);
  // Not a tab stop: it takes no input.
  SetWindowLongPtrW(Handle(), GWL_STYLE, GetWindowLongPtrW(Handle(), GWL_STYLE) & ~WS_TABSTOP);
}

void TProgressBar::SetPosition(int done, int total) {
  SendMessageW(Handle(), PBM_SETRANGE32, 0, total > 0 ? total : 1);
  SendMessageW(Handle(), PBM_SETPOS, static_cast<WPARAM>(done), 0);
}
