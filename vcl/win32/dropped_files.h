// The files dropped on a window, read from WM_DROPFILES; the drop's handle is given back
// on every path.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

std::vector<std::wstring> DroppedFiles(HDROP drop);
