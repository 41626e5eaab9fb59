#include "vcl/win32/label.h"

#include <string>

#include "vcl/win32/dpi.h"

void TLabel::Create(HWND parent, int id, const LabelDesign& design) {
  design_ = design;
  // SS_NOPREFIX: an ampersand in a row's text is shown, not taken for a mnemonic.
  CreateWindowFor(parent, id, L"Static", L"", (design.centred ? SS_CENTER : SS_LEFT) | SS_NOPREFIX, design.bounds);
}

void TLabel::Place(int dpi, HFONT font) {
  if (design_.fontHeight == 0) return TControl::Place(dpi, font);
  LOGFONTW look{};
  GetObjectW(font, sizeof look, &look);
  look.lfHeight = ScaleToDpi(design_.fontHeight, dpi);
  look.lfWidth = 0;
  look.lfWeight = design_.bold ? FW_BOLD : FW_NORMAL;
  UniqueFont own(CreateFontIndirectW(&look));
  TControl::Place(dpi, own ? own.get() : font);
  font_ = std::move(own);
}

void TLabel::SetText(std::wstring_view text) { SetWindowTextW(Handle(), std::wstring(text).c_str()); }

void TLabel::SetColours(COLORREF text, COLORREF background) {
  text_ = text;
  brush_.reset(background == CLR_INVALID ? nullptr : CreateSolidBrush(background));
  InvalidateRect(Handle(), nullptr, TRUE);
}

HBRUSH TLabel::Colour(HDC dc) {
  if (text_ != CLR_INVALID) SetTextColor(dc, text_);
  if (!brush_) return nullptr;
  LOGBRUSH look{};
  GetObjectW(brush_.get(), sizeof look, &look);
  SetBkColor(dc, look.lbColor);
  return brush_.get();
}
