// A progress bar over a count of steps.
#pragma once

#include "vcl/core/design.h"
#include "vcl/win32/controls.h"

class TProgressBar : public TControl {
 public:
  void Create(HWND parent, int id, const Bounds& bounds);
  void SetPosition(int done, int total);
};
