// The DPI a window is laid out for. Designed pixels are at 96 DPI.
#pragma once

#include <windows.h>

// LOGPIXELSY of the screen: what the system scales for when it knows no better.
int SystemDpi();

// The window's own DPI where the system has GetDpiForWindow (Windows 10 1607 and
// later: the monitor's DPI for a per-monitor aware window), the system DPI otherwise.
int WindowDpi(HWND window);

// Designed pixels are at 96 DPI.
inline int ScaleToDpi(int value, int dpi) { return MulDiv(value, dpi, 96); }
