#include "vcl/win32/dialog_template.h"

namespace {

constexpr std::size_t kItemCountOffset = 4;  // in WORDs, after style and extended style

}  // namespace

DialogTemplate::DialogTemplate(DWORD style, short width, short height, std::wstring_view title, WORD pointSize,
                               std::wstring_view fontName) {
  AddDword(style | DS_SETFONT);
  AddDword(0);  // extended style
  AddWord(0);   // item count, raised by AddItem
  AddWord(0);   // x and y: the dialog is centred
  AddWord(0);
  AddWord(static_cast<WORD>(width));
  AddWord(static_cast<WORD>(height));
  AddWord(0);  // no menu
  AddWord(0);  // the standard dialog class
  AddString(title);
  AddWord(pointSize);
  AddString(fontName);
}

void DialogTemplate::AddItem(WORD className, WORD id, DWORD style, short x, short y, short width, short height,
                             std::wstring_view text) {
  AlignToDword();
  AddDword(style | WS_CHILD | WS_VISIBLE);
  AddDword(0);  // extended style
  AddWord(static_cast<WORD>(x));
  AddWord(static_cast<WORD>(y));
  AddWord(static_cast<WORD>(width));
  AddWord(static_cast<WORD>(height));
  AddWord(id);
  AddWord(0xFFFF);  // the class is given as a predefined atom
  AddWord(className);
  AddString(text);
  AddWord(0);  // no creation data
  ++words_[kItemCountOffset];
}

void DialogTemplate::AddDword(DWORD value) {
  AddWord(LOWORD(value));
  AddWord(HIWORD(value));
}

void DialogTemplate::AddString(std::wstring_view text) {
  for (wchar_t c : text) AddWord(static_cast<WORD>(c));
  AddWord(0);
}

void DialogTemplate::AlignToDword() {
  if (words_.size() % 2 != 0) AddWord(0);
}
