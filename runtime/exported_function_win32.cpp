#include "runtime/exported_function.h"

#include <windows.h>

void* ExportAddress(LibraryModule module, const char* name) {
  if (module == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}
