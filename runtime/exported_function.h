// Functions a loaded library exports, looked up at run time by their exact name and
// typed by the pointer they are kept in: the client library's entry table and the
// system functions newer than the oldest Windows we start on are bound the same way.
#pragma once

#include <type_traits>

// A loaded library: an HMODULE on Win32, a dlopen handle natively.
using LibraryModule = void*;

// The address of the export with exactly this name, or null (also for a null module).
void* ExportAddress(LibraryModule module, const char* name);

// The export as a Function, or null when the library lacks it.
template <typename Function>
Function FindExport(LibraryModule module, const char* name) {
  static_assert(std::is_function_v<std::remove_pointer_t<Function>>, "Function must be a function pointer type");
  // Function and object pointers share a representation on every target we build for.
  return reinterpret_cast<Function>(ExportAddress(module, name));
}
