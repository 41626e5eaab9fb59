#include <windows.h>

#include <string>

#include "loader.h"

namespace {

std::wstring ExeFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return path.substr(0, path.find_last_of(L'\\') + 1);
}

}  // namespace

LibraryModule LoadClientLibrary(const char* fileName) {
  const std::string narrow(fileName);
  const std::wstring wide(narrow.begin(), narrow.end());  // the name is plain ASCII
  // The default safe set: the exe's folder and the system folders. The ordinary
  // search would also take a planted copy from the working directory.
  HMODULE module = LoadLibraryExW(wide.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  if (module == nullptr && GetLastError() == ERROR_INVALID_PARAMETER) {
    // A Windows 7 without the safe-search update: name the exe's folder explicitly.
    const std::wstring folder = ExeFolder();
    if (!folder.empty()) module = LoadLibraryExW((folder + wide).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  }
  return module;
}

void* FindExport(LibraryModule module, const char* name) {
  if (module == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void FreeClientLibrary(LibraryModule module) {
  if (module != nullptr) FreeLibrary(static_cast<HMODULE>(module));
}
