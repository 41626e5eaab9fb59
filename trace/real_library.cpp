#include "real_library.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "device/loader.h"
#include "trace_journal.h"

namespace tessik::trace {

namespace {

RealEntries entries;
LibraryModule module = nullptr;
INIT_ONCE loadOnce = INIT_ONCE_STATIC_INIT;

// Adds the name to missing when the real library lacks the entry.
template <typename Entry>
void Resolve(Entry& entry, const char* name, std::wstring& missing) {
  entry = FindExport<Entry>(module, name);
  if (entry != nullptr) return;
  if (!missing.empty()) missing += L", ";
  missing.append(name, name + std::strlen(name));
}

constexpr const wchar_t* kEveryCallFails = L"; every call answers -100 (MissingEntry)";

std::wstring RealFileName() {
  wchar_t named[MAX_PATH * 4];
  const DWORD length = GetEnvironmentVariableW(L"TESSIK_TRACE_REAL", named, MAX_PATH * 4);
  if (length == 0 || length >= MAX_PATH * 4) return L"Tessik.real.dll";
  return named;
}

// A bare name is looked up in the safe folders, a full path taken as it is; a
// relative path would depend on the working directory.
bool IsSafeName(const std::wstring& name) {
  const bool fullPath = name.starts_with(L"\\\\") || (name.size() > 2 && name[1] == L':' && name[2] == L'\\');
  return fullPath || name.find_first_of(L"\\/:") == std::wstring::npos;
}

std::wstring ModulePath(HMODULE loaded) {
  wchar_t path[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameW(loaded, path, MAX_PATH * 4);
  return std::wstring(path, length < MAX_PATH * 4 ? length : 0);
}

// This library's module, found by an address inside it; no reference is taken.
HMODULE Self() noexcept {
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&Self), &self);
  return self;
}

// Without a real library every entry stays null, so every call answers MissingEntry.
void LoadRealLibrary() noexcept {
  try {
    const std::wstring name = RealFileName();
    if (!IsSafeName(name)) {
      WriteNote(L"TESSIK_TRACE_REAL must be a file name beside the program or a full path, not " + name +
                kEveryCallFails);
      return;
    }
    module = LoadClientLibrary(name);
    if (module == nullptr) {
      const DWORD error = GetLastError();
      WriteNote(L"cannot load the real library " + name + L": Windows error " + std::to_wstring(error) +
                kEveryCallFails);
      return;
    }
    if (module == Self()) {
      // Loading ourselves again would forward every call to itself.
      FreeClientLibrary(module);
      module = nullptr;
      WriteNote(L"the real library " + name + L" is this tracing library itself" + kEveryCallFails);
      return;
    }
    std::wstring missing;
#define TSK_RESOLVE_ENTRY(result, name, parameters) Resolve(entries.name, #name, missing);
    TSK_ENTRY_POINTS(TSK_RESOLVE_ENTRY)
#undef TSK_RESOLVE_ENTRY
    WriteNote(L"real library " + ModulePath(static_cast<HMODULE>(module)) +
              (missing.empty() ? L"" : L"; it lacks " + missing));
  } catch (...) {
    // Out of memory while loading: no real library rather than a half-loaded one.
    FreeRealLibrary();
  }
}

BOOL CALLBACK LoadOnce(INIT_ONCE*, void*, void**) noexcept {
  LoadRealLibrary();
  return TRUE;  // done also without a library: it is tried once per process
}

}  // namespace

const RealEntries& Real() noexcept {
  InitOnceExecuteOnce(&loadOnce, LoadOnce, nullptr, nullptr);
  return entries;
}

void FreeRealLibrary() noexcept {
  if (module == nullptr) return;
  entries = {};
  FreeClientLibrary(module);
  module = nullptr;
}

}  // namespace tessik::trace
