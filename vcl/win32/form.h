// A top-level form: a window of its own class, bound to this object, whose
// messages are dispatched with every exception stopped at the boundary.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "vcl/core/design.h"
#include "vcl/win32/controls.h"
#include "vcl/win32/gdi_handles.h"

class TForm {
 public:
  std::function<void()> OnCreate;
  std::function<void()> OnClose;
  // Esc, as in a dialog.
  std::function<void()> OnCancel;

  explicit TForm(const FormDesign& design) : design_(design) {}
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;
  virtual ~TForm();

  // Creates the window and its components, then runs OnCreate.
  void Create();
  void Show();
  HWND Handle() const { return handle_; }
  // The DPI the window is laid out for now.
  int Dpi() const { return dpi_; }

 protected:
  // Called while the window is being created, before OnCreate.
  virtual void CreateComponents() = 0;
  // A form may defer a close request, e.g. while a command is running.
  virtual bool CanClose() { return true; }
  // A message the form layer leaves alone (WM_APP and up, WM_DROPFILES): true when handled.
  virtual bool HandleOtherMessage(UINT, WPARAM, LPARAM) { return false; }

  // Takes a created control into the form's layout, font and scaling, and hands it
  // the WM_COMMAND notifications it sends.
  void Insert(TControl& control) { components_.push_back(&control); }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // The inserted control with this window, or null.
  TControl* ComponentOf(HWND window) const;
  // As a dialog does: the focus goes back to the control that had it, or to the first one.
  void RestoreFocus();
  // Scales the font and every component's designed bounds to dpi.
  void Rescale(int dpi);
  // The designed frame scaled to the DPI, moved onto its monitor's work area.
  void PlaceOnScreen();

  FormDesign design_;
  HWND handle_ = nullptr;
  int dpi_ = 96;
  UniqueFont font_;
  std::vector<TControl*> components_;
  HWND focused_ = nullptr;  // the control that had the focus when the form was deactivated
};
