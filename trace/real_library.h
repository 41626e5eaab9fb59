// The maker's library behind the tracing one, loaded at the first call.
#pragma once

#include "device/entry_points.h"

namespace tessik::trace {

// Named as the entries: TSK_Open is the real library's. Null where the real
// library lacks the entry; all null when it could not be loaded.
struct RealEntries {
#define TSK_REAL_ENTRY(result, name, parameters) result(TSK_API* name) parameters = nullptr;
  TSK_ENTRY_POINTS(TSK_REAL_ENTRY)
#undef TSK_REAL_ENTRY
};

// The first call loads TESSIK_TRACE_REAL (a file name beside the program, or a
// full path), else Tessik.real.dll, with the tool's safe search, and journals
// what it loaded or why it could not; other threads wait for it. Later calls
// only read. Never from DllMain: loading a library there is not allowed.
const RealEntries& Real() noexcept;
// At unload by FreeLibrary, after this library's last line; nothing when none was loaded.
void FreeRealLibrary() noexcept;

}  // namespace tessik::trace
