// A static text in a font of its own size (a status line read from an arm's length),
// in colours of its own that the form asks for when the line is drawn.
#pragma once

#include <windows.h>

#include <string_view>

#include "vcl/core/design.h"
#include "vcl/win32/controls.h"
#include "vcl/win32/gdi_handles.h"

struct LabelDesign {
  Bounds bounds;
  int fontHeight;  // at 96 DPI, negative as in LOGFONT; 0: the form's font
  bool bold = false;
  bool centred = false;
};

class TLabel : public TControl {
 public:
  void Create(HWND parent, int id, const LabelDesign& design);
  void Place(int dpi, HFONT font) override;
  void SetText(std::wstring_view text);
  // Colours for text and background; background CLR_INVALID: the form's own.
  void SetColours(COLORREF text, COLORREF background);
  HBRUSH Colour(HDC dc) override;

 private:
  LabelDesign design_{};
  UniqueFont font_;
  UniqueBrush brush_;
  COLORREF text_ = CLR_INVALID;
};
