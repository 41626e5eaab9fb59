#include "real_library.h"

#include <atomic>
#include <cstring>
#include <optional>
#include <string>

#include "real_name.h"
#include "trace_journal.h"

namespace tessik::trace {

namespace {

RealEntries entries;
HMODULE self = nullptr;
INIT_ONCE loadOnce = INIT_ONCE_STATIC_INIT;
std::atomic<bool> detached{false};
// ntdll's answer to whether ExitProcess has begun to unload the libraries.
using ShutdownQuery = BOOLEAN(NTAPI*)();
ShutdownQuery shutdownInProgress = nullptr;

constexpr const wchar_t* kEveryCallFails = L"; every call answers -100 (MissingEntry)";

// Adds the name to missing when the real library lacks the entry.
template <typename Entry>
void Resolve(HMODULE module, Entry& entry, const char* name, std::wstring& missing) {
  entry = reinterpret_cast<Entry>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
  if (entry != nullptr) return;
  if (!missing.empty()) missing += L", ";
  missing.append(name, name + std::strlen(name));
}

std::wstring ModulePath(HMODULE module) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) return path.substr(0, length);
    path.resize(path.size() * 2);
  }
}

// Unset or empty: none.
std::optional<std::wstring> RealVariable() {
  const DWORD size = GetEnvironmentVariableW(L"TESSIK_TRACE_REAL", nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(L"TESSIK_TRACE_REAL", value.data(), size);
  if (length == 0 || length >= size) return std::nullopt;
  value.resize(length);
  return value;
}

// The real library's own folder for its dependencies, then the safe default set.
HMODULE LoadFullPath(const std::wstring& path) {
  HMODULE module =
      LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  if (module == nullptr && GetLastError() == ERROR_INVALID_PARAMETER) {
    // A Windows 7 without the safe-search update.
    module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  }
  return module;
}

bool IsFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A bare name from this library's folder, wherever the program keeps it, else from
// the system folder; never from the working directory or PATH.
HMODULE LoadReal(const RealName& real, const std::wstring& name) {
  if (real.kind == RealName::Kind::Full || IsFile(real.path)) return LoadFullPath(real.path);
  wchar_t system[MAX_PATH];
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  return LoadFullPath(std::wstring(system, length) + L"\\" + name);
}

// Without a real library every entry stays null, so every call answers MissingEntry.
void LoadRealLibrary() noexcept {
  try {
    const std::wstring name = RealVariable().value_or(L"Tessik.real.dll");
    const std::wstring selfPath = ModulePath(self);
    const RealName real = ResolveRealName(name, selfPath.substr(0, selfPath.find_last_of(L'\\') + 1));
    if (real.kind == RealName::Kind::Refused) {
      WriteNote(L"TESSIK_TRACE_REAL must be a file name beside this library or a full path, not " + name +
                kEveryCallFails);
      return;
    }
    HMODULE module = LoadReal(real, name);
    if (module == nullptr) {
      const DWORD error = GetLastError();
      WriteNote(L"cannot load the real library " + name + L": Windows error " + std::to_wstring(error) +
                kEveryCallFails);
      return;
    }
    if (module == self) {
      // Loading ourselves again would forward every call to itself.
      FreeLibrary(module);
      WriteNote(L"the real library " + name + L" is this tracing library itself" + kEveryCallFails);
      return;
    }
    // Never unloaded: not by this library's unload, nor by anybody's FreeLibrary.
    HMODULE pinned = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                       reinterpret_cast<LPCWSTR>(module), &pinned);
    std::wstring missing;
#define TSK_RESOLVE_ENTRY(result, entry, parameters) Resolve(module, entries.entry, #entry, missing);
    TSK_ENTRY_POINTS(TSK_RESOLVE_ENTRY)
#undef TSK_RESOLVE_ENTRY
    WriteNote(L"real library " + ModulePath(module) + (missing.empty() ? L"" : L"; it lacks " + missing));
  } catch (...) {
    // Out of memory while loading: no entries rather than some.
    entries = {};
  }
}

BOOL CALLBACK LoadOnce(INIT_ONCE*, void*, void**) noexcept {
  LoadRealLibrary();
  return TRUE;  // done also without a library: it is tried once per process
}

}  // namespace

void PrepareRealLibrary(HMODULE module) noexcept {
  self = module;
  shutdownInProgress = reinterpret_cast<ShutdownQuery>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlDllShutdownInProgress")));
}

const RealEntries* Real() noexcept {
  // Before the load: at the process's end the thread that was loading may have been killed.
  if (detached.load() || (shutdownInProgress != nullptr && shutdownInProgress())) return nullptr;
  InitOnceExecuteOnce(&loadOnce, LoadOnce, nullptr, nullptr);
  return &entries;
}

void EndRealLibrary() noexcept { detached.store(true); }

}  // namespace tessik::trace
