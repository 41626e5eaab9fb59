// Native twin of the Win32 loader, so binding can be tested on Linux. The folder
// of the running program stands for the exe's folder; TESSIK_LIBRARY_DIR, when
// set, replaces it so that each test can pick its own fixture library.
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "device/loader.h"

namespace {

std::filesystem::path LibraryFolder() {
  if (const char* folder = std::getenv("TESSIK_LIBRARY_DIR")) return folder;
  return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

}  // namespace

LibraryModule LoadClientLibrary(const char* fileName) {
  const auto path = LibraryFolder() / fileName;
  return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

std::wstring LoadFailureReason(const char* fileName) {
  const char* error = dlerror();
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(LibraryFolder() / fileName, ignored)) return {};
  const std::string reason = error != nullptr ? error : "unknown error";
  // dlerror's text is plain ASCII apart from the path.
  return L"Tessik.dll in the tool's folder can not be loaded: " + std::wstring(reason.begin(), reason.end());
}

void FreeClientLibrary(LibraryModule module) {
  if (module != nullptr) dlclose(module);
}
