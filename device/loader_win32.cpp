#include <windows.h>

#include <string>

#include "loader.h"

LibraryModule LoadClientLibrary(const char* fileName) {
  const std::string narrow(fileName);
  const std::wstring wide(narrow.begin(), narrow.end());  // the name is plain ASCII
  // The default safe set: the exe's folder and the system folders. The ordinary
  // search would also take a planted copy from the working directory.
  return LoadLibraryExW(wide.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
}

void* FindExport(LibraryModule module, const char* name) {
  if (module == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void FreeClientLibrary(LibraryModule module) {
  if (module != nullptr) FreeLibrary(static_cast<HMODULE>(module));
}
