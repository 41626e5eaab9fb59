// Child controls of a form: thin owners of their window with designer defaults.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

#include "design.h"

class TControl {
 public:
  TControl() = default;
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  HWND Handle() const { return handle_; }

 protected:
  // Creates the control's window as a child of parent with the given id.
  void CreateWindowFor(HWND parent, int id, const wchar_t* className, const wchar_t* text, DWORD style,
                       const Bounds& bounds, HFONT font);

 private:
  HWND handle_ = nullptr;  // destroyed with its parent
};

class TListBox : public TControl {
 public:
  void Create(HWND parent, int id, const ListBoxDesign& design, HFONT font);
  void Clear();
  // Appends without scrolling to the new line.
  void Add(std::wstring_view line);
};

class TButton : public TControl {
 public:
  std::function<void()> OnClick;

  void Create(HWND parent, int id, const ButtonDesign& design, HFONT font);
};
