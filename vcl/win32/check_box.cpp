#include "vcl/win32/check_box.h"

void TCheckBox::Create(HWND parent, int id, const ButtonDesign& design, bool checked) {
  CreateWindowFor(parent, id, L"Button", design.caption, BS_AUTOCHECKBOX, design.bounds);
  SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool TCheckBox::Checked() const { return SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void TCheckBox::Command(WORD notification) {
  if (notification == BN_CLICKED && OnClick) OnClick();
}
