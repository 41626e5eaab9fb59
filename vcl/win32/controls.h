// Child controls of a form: thin owners of their window with designer defaults.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/core/design.h"

class TControl {
 public:
  TControl() = default;
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;
  virtual ~TControl() = default;

  HWND Handle() const { return handle_; }

  // Puts the control at its designed bounds scaled to dpi, in the given font.
  virtual void Place(int dpi, HFONT font);

  // A WM_COMMAND notification this control sent its form, e.g. BN_CLICKED.
  virtual void Command(WORD) {}
  // Enter presses it while it has the focus, as a push button in a dialog.
  virtual bool IsPushButton() const { return false; }
  // The brush to draw a static control's background with, its colours set in dc; null: the system's.
  virtual HBRUSH Colour(HDC) { return nullptr; }

 protected:
  // Creates the control's window as a child of parent with the given id.
  void CreateWindowFor(HWND parent, int id, const wchar_t* className, const wchar_t* text, DWORD style,
                       const Bounds& bounds);

 private:
  HWND handle_ = nullptr;  // destroyed with its parent
  Bounds bounds_{};
};

class TListBox : public TControl {
 public:
  void Create(HWND parent, int id, const ListBoxDesign& design);
  void Place(int dpi, HFONT font) override;
  void Clear();
  // Appends without scrolling to the new line.
  void Add(std::wstring_view line);
  // Scrolls so that the last line is in view.
  void ShowLast();

  std::vector<std::wstring> Lines() const;
  std::vector<std::wstring> SelectedLines() const;

 private:
  // Ctrl+C and the context menu copy lines to the clipboard.
  static LRESULT CALLBACK CopyingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                      DWORD_PTR self);
  // The menu at the pointer (a right-click first selects the line under it) or, from
  // the keyboard (-1), under the selected line.
  void ShowContextMenu(LPARAM screenPoint);
  void SelectLineAt(POINT screenPoint);
  POINT KeyboardMenuPoint() const;
  std::wstring Line(int index) const;
  // Keeps the horizontal scroll extent at least as wide as line in the list's font.
  void WidenFor(const std::wstring& line);

  static constexpr int kTextMargin = 6;
  int itemHeight_ = 0;
  int widest_ = 0;  // pixels: the horizontal scroll extent
};

class TButton : public TControl {
 public:
  std::function<void()> OnClick;

  void Create(HWND parent, int id, const ButtonDesign& design);
  // BN_CLICKED runs OnClick.
  void Command(WORD notification) override;
  bool IsPushButton() const override { return true; }
};
