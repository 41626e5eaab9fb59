// Putting text on the clipboard.
#pragma once

#include <windows.h>

#include <string_view>

// Replaces the clipboard's content with text. False when the clipboard is busy.
bool CopyTextToClipboard(HWND owner, std::wstring_view text);
