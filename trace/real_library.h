// The maker's library behind the tracing one, loaded at the first call.
#pragma once

#include <cstdint>

namespace tessik::trace {

using FindEntry = std::int32_t(__stdcall*)();
using OpenEntry = std::int32_t(__stdcall*)(std::int32_t, std::int32_t, std::int32_t*);
using CloseEntry = std::int32_t(__stdcall*)(std::int32_t);
using WriteEntry = std::int32_t(__stdcall*)(std::int32_t, std::int32_t, const char*);
using ReadEntry = std::int32_t(__stdcall*)(std::int32_t, std::int32_t, char*);

// Null where the real library lacks the entry; all null when it could not be loaded.
struct RealEntries {
  FindEntry find = nullptr;
  OpenEntry open = nullptr;
  CloseEntry close = nullptr;
  WriteEntry write = nullptr;
  ReadEntry read = nullptr;
};

// The first call loads TESSIK_TRACE_REAL (a file name beside the program, or a
// full path), else Tessik.real.dll, with the tool's safe search, and journals
// what it loaded or why it could not; other threads wait for it. Later calls
// only read. Never from DllMain: loading a library there is not allowed.
const RealEntries& Real() noexcept;
// At unload by FreeLibrary, after this library's last line; nothing when none was loaded.
void FreeRealLibrary() noexcept;

}  // namespace tessik::trace
