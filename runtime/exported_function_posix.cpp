#include <dlfcn.h>

#include "runtime/exported_function.h"

void* ExportAddress(LibraryModule module, const char* name) {
  if (module == nullptr) return nullptr;
  return dlsym(module, name);
}
