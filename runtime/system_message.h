// The system's own words for an error code (Win32 only).
#pragma once

#include <string>

// Without the line end and the full stop the system puts after it.
std::wstring SystemMessage(unsigned long code);
