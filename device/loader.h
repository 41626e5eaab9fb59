// The platform's dynamic-library loader, reduced to what binding needs.
// Win32: LoadLibraryExW/FreeLibrary. POSIX twin for native tests: dlopen.
// Exports are looked up with FindExport.
#pragma once

#include <string>

#include "runtime/exported_function.h"

// Loads fileName from the program's own folder or the system folders, never from
// the working directory or PATH. Returns null when it cannot be loaded.
LibraryModule LoadClientLibrary(const char* fileName);
#ifdef _WIN32
// The same for any file name; a full path loads that file, its dependencies found as above.
LibraryModule LoadClientLibrary(const std::wstring& fileName);
#endif

// Call right after LoadClientLibrary failed: why fileName, present in the program's
// own folder, did not load (another bitness, or the system's reason). Empty when
// there is no such file there.
std::wstring LoadFailureReason(const char* fileName);

// Does nothing for a null module.
void FreeClientLibrary(LibraryModule module);
