// The system's Open and Save dialogs for one file.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

struct FileDialogDesign {
  const wchar_t* title;
  // Pairs of a description and a pattern, each ended by a null, the list by another.
  const wchar_t* filter;
  const wchar_t* defaultExtension;  // without the dot
};

// The file chosen, or nothing when the dialog was cancelled.
std::optional<std::wstring> OpenFileName(HWND owner, const FileDialogDesign& design);
// The Save dialog does not ask before an existing file is chosen: a record is continued, not replaced.
std::optional<std::wstring> SaveFileName(HWND owner, const FileDialogDesign& design);
