#include "vcl/win32/file_dialogs.h"

#include <commdlg.h>

namespace {

std::optional<std::wstring> AskFileName(HWND owner, const FileDialogDesign& design, bool save) {
  std::wstring name(32768, L'\0');  // the longest path the system takes
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = design.filter;
  dialog.lpstrFile = name.data();
  dialog.nMaxFile = static_cast<DWORD>(name.size());
  dialog.lpstrTitle = design.title;
  dialog.lpstrDefExt = design.defaultExtension;
  dialog.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | (save ? 0 : OFN_FILEMUSTEXIST);
  const BOOL chosen = save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
  if (!chosen) return std::nullopt;
  name.resize(name.find(L'\0'));
  return name;
}

}  // namespace

std::optional<std::wstring> OpenFileName(HWND owner, const FileDialogDesign& design) {
  return AskFileName(owner, design, false);
}

std::optional<std::wstring> SaveFileName(HWND owner, const FileDialogDesign& design) {
  return AskFileName(owner, design, true);
}
