// The maker's library behind the tracing one: loaded at the first call, then kept
// to the process's end.
#pragma once

#include <windows.h>

#include "device/entry_points.h"

namespace tessik::trace {

// Named as the entries: TSK_Open is the real library's. Null where the real
// library lacks the entry; all null when it could not be loaded.
struct RealEntries {
#define TSK_REAL_ENTRY(result, name, parameters) result(TSK_API* name) parameters = nullptr;
  TSK_ENTRY_POINTS(TSK_REAL_ENTRY)
#undef TSK_REAL_ENTRY
};

// At DLL_PROCESS_ATTACH, with this library's module. Loads nothing.
void PrepareRealLibrary(HMODULE self) noexcept;

// Null once the process has begun to end, or after this library's DLL_PROCESS_DETACH:
// Windows may then have shut the real library down already (it was loaded after
// the callers' own DLLs, so it is unloaded before them).
// Otherwise the real entries. The first call loads TESSIK_TRACE_REAL (a file name
// in this library's folder or the system folder, or a full path), else
// Tessik.real.dll, and journals what it loaded or why it could not; other threads
// wait for it. Never from DllMain: loading a library there is not allowed.
const RealEntries* Real() noexcept;

// At DLL_PROCESS_DETACH: from now on Real() answers null. The real library itself
// is never freed: a caller's DLL may still call it while it unloads.
void EndRealLibrary() noexcept;

}  // namespace tessik::trace
