/*
 * Asks for one line of text in a modal dialog built in memory. InputQuery lays out the template in
 * dialog units and passes a PromptState on its own stack to the dialog procedure, which keeps the
 * pointer in DWLP_USER. WM_INITDIALOG fills the controls and FitPrompt enlarges the dialog for a
 * wrapped prompt; IDOK copies the edit text into the state before ending the dialog. Exceptions
 * stop in PromptProc and end the dialog as cancelled.
 */
#include "vcl/win32/input_query.h"

#include <windows.h>

#include <algorithm>

#include "vcl/core/screen_fit.h"
#include "vcl/win32/application.h"
#include "vcl/win32/dialog_template.h"
#include "vcl/win32/dpi.h"
#include "vcl/win32/gdi_handles.h"

namespace {

// These ids share the low word of WM_COMMAND with IDOK and IDCANCEL (1 and 2), so they must differ
// from them.
constexpr WORD kPromptId = 100;
constexpr WORD kEditId = 101;

// Layout in dialog units; the prompt grows downwards when its text wraps.
constexpr short kWidth = 180;
constexpr short kMargin = 8;
// One line of text: a vertical dialog unit is an eighth of the dialog font's height.
constexpr short kPromptLineHeight = 8;
constexpr short kEditHeight = 12;
constexpr short kButtonWidth = 50;
constexpr short kButtonHeight = 14;
constexpr short kGap = 6;
constexpr WORD kFontPoints = 8;

// The views are not copied: the caller's strings must last until the modal call returns, which
// InputQuery's own parameters ensure.
struct PromptState {
  std::wstring_view prompt;
  std::wstring_view initialText;
  std::size_t maxLength;
  std::wstring answer;
};

// Moves the edit box and the buttons down by the extra height a wrapped prompt needs.
void FitPrompt(HWND dialog) {
  HWND prompt = GetDlgItem(dialog, kPromptId);
  RECT promptRect;
  GetWindowRect(prompt, &promptRect);
  MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&promptRect), 2);

  // One more character makes room for the terminator; the resize then cuts the string to the
  // length really read.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(prompt)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(prompt, text.data(), static_cast<int>(text.size()))));
  RECT needed = {0, 0, promptRect.right - promptRect.left, 0};
  {
    // The screen measures text as the control draws it.
    const WindowDc screen;
    // Declared after screen, so the old font is selected back before the device context is
    // released.
    const SelectedObject font(screen.Get(), reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
    // DT_CALCRECT draws nothing and only extends needed.bottom at the fixed width. DT_NOPREFIX
    // matches the control's SS_NOPREFIX, so an ampersand is measured as a visible character.
    DrawTextW(screen.Get(), text.c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  }

  // Pixels, never negative: a prompt needing 39 in a control 13 high gives 26, and a shorter one
  // leaves the layout as it is.
  const int extra = std::max(0L, (needed.bottom - needed.top) - (promptRect.bottom - promptRect.top));
  if (extra == 0) return;
  SetWindowPos(prompt, nullptr, 0, 0, promptRect.right - promptRect.left, promptRect.bottom - promptRect.top + extra,
               SWP_NOMOVE | SWP_NOZORDER);
  for (int id : {static_cast<int>(kEditId), IDOK, IDCANCEL}) {
    HWND item = GetDlgItem(dialog, id);
    RECT rect;
    GetWindowRect(item, &rect);
    MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&rect), 2);
    SetWindowPos(item, nullptr, rect.left, rect.top + extra, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  RECT frame;
  GetWindowRect(dialog, &frame);
  Bounds grown{frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top + extra};
  // Centred again where DS_CENTER put it: on the work area of the owner's monitor.
  HWND owner = GetWindow(dialog, GW_OWNER);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (GetMonitorInfoW(MonitorFromWindow(owner != nullptr ? owner : dialog, MONITOR_DEFAULTTONEAREST), &monitor)) {
    const RECT& work = monitor.rcWork;
    grown = CentreIn(grown, {work.left, work.top, work.right - work.left, work.bottom - work.top});
  }
  SetWindowPos(dialog, nullptr, grown.left, grown.top, grown.width, grown.height, SWP_NOZORDER);
}

INT_PTR HandlePromptMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      // Later messages do not carry this pointer, so IDOK fetches it from here.
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      const auto& state = *reinterpret_cast<PromptState*>(lParam);
      // A string_view need not end in a null, hence the temporary string. The text must be set
      // before FitPrompt, which reads it back from the control.
      SetDlgItemTextW(dialog, kPromptId, std::wstring(state.prompt).c_str());
      HWND edit = GetDlgItem(dialog, kEditId);
      SendMessageW(edit, EM_LIMITTEXT, state.maxLength, 0);
      SetWindowTextW(edit, std::wstring(state.initialText).c_str());
      FitPrompt(dialog);
      SetFocus(edit);
      SendMessageW(edit, EM_SETSEL, 0, -1);
      return FALSE;  // the focus is set
    }
    // Esc and the close box arrive here as IDCANCEL too, and Enter as IDOK through the default
    // button.
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        auto& state = *reinterpret_cast<PromptState*>(GetWindowLongPtrW(dialog, DWLP_USER));
        HWND edit = GetDlgItem(dialog, kEditId);
        state.answer.assign(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
        state.answer.resize(
            static_cast<std::size_t>(GetWindowTextW(edit, state.answer.data(), static_cast<int>(state.answer.size()))));
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

INT_PTR CALLBACK PromptProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    return HandlePromptMessage(dialog, message, wParam, lParam);
  } catch (...) {
    // Nothing may unwind through the dialog manager; the prompt counts as cancelled.
    EndDialog(dialog, IDCANCEL);
    Application.HandleException();
    return TRUE;
  }
}

}  // namespace

std::optional<std::wstring> InputQuery(std::wstring_view caption, std::wstring_view prompt,
                                       std::wstring_view initialText, std::size_t maxLength) {
  // Gives editTop 20, buttonTop 40 and height 62, with the buttons at 38 to 88 and 92 to 142,
  // evenly about the middle at 90.
  const short editTop = kMargin + kPromptLineHeight + 4;
  const short buttonTop = editTop + kEditHeight + kGap + 2;
  const short height = buttonTop + kButtonHeight + kMargin;
  const short okLeft = kWidth / 2 - kButtonWidth - 2;
  const short cancelLeft = kWidth / 2 + 2;

  // The dialog manager sizes the font for the owner's DPI where it knows it (per-monitor
  // v2), else for the system DPI; the difference to the form's own DPI is made up here.
  HWND owner = Application.MainWindow();
  // With the form at 144 DPI and its window reported at 96, 8 points become 12; with equal values
  // they stay 8. Dialog units follow the font, so the whole layout grows with it.
  const auto points = static_cast<WORD>(MulDiv(kFontPoints, Application.MainFormDpi(), WindowDpi(owner)));
  DialogTemplate dialog(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, kWidth, height, caption, points,
                        L"MS Sans Serif");
  // The prompt's text stays empty here and is set in WM_INITDIALOG. The order of the items is also
  // the tab order.
  dialog.AddItem(0x0082, kPromptId, SS_LEFT | SS_NOPREFIX, kMargin, kMargin, kWidth - 2 * kMargin, kPromptLineHeight);
  dialog.AddItem(0x0081, kEditId, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, kMargin, editTop, kWidth - 2 * kMargin,
                 kEditHeight);
  dialog.AddItem(0x0080, IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, okLeft, buttonTop, kButtonWidth, kButtonHeight, L"OK");
  dialog.AddItem(0x0080, IDCANCEL, WS_TABSTOP | BS_PUSHBUTTON, cancelLeft, buttonTop, kButtonWidth, kButtonHeight,
                 L"Cancel");

  PromptState state{prompt, initialText, maxLength, {}};
  const INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialog.Get(), owner, &PromptProc,
                                                 reinterpret_cast<LPARAM>(&state));
  // A dialog that could not be created returns 0 or -1 and so counts as cancelled; an empty answer
  // on OK is still a value.
  if (result != IDOK) return std::nullopt;
  return state.answer;
}
