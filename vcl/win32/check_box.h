// A check box that keeps its own state.
#pragma once

#include <functional>

#include "vcl/core/design.h"
#include "vcl/win32/controls.h"

class TCheckBox : public TControl {
 public:
  std::function<void()> OnClick;

  void Create(HWND parent, int id, const ButtonDesign& design, bool checked);
  bool Checked() const;
  void Command(WORD notification) override;
};
