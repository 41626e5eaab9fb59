// Native twin of the Win32 loader, so binding can be tested on Linux. The folder
// of the running program stands for the exe's folder; TESSIK_LIBRARY_DIR, when
// set, replaces it so that each test can pick its own fixture library.
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

#include "loader.h"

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

void* FindExport(LibraryModule module, const char* name) {
  if (module == nullptr) return nullptr;
  return dlsym(module, name);
}

void FreeClientLibrary(LibraryModule module) {
  if (module != nullptr) dlclose(module);
}
