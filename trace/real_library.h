// The maker's library behind the tracing one, loaded at DLL_PROCESS_ATTACH.
#pragma once

#include <cstdint>

namespace tessik::trace {

using FindEntry = std::int32_t(__stdcall*)();
using OpenEntry = std::int32_t(__stdcall*)(std::int32_t, std::int32_t, std::int32_t*);
using CloseEntry = std::int32_t(__stdcall*)(std::int32_t);
using WriteEntry = std::int32_t(__stdcall*)(std::int32_t, std::int32_t, const char*);
using ReadEntry = std::int32_t(__stdcall*)(std::int32_t, std::int32_t, char*);

// Null where the real library lacks the entry. Set before the first call, read only after.
struct RealEntries {
  FindEntry find = nullptr;
  OpenEntry open = nullptr;
  CloseEntry close = nullptr;
  WriteEntry write = nullptr;
  ReadEntry read = nullptr;
};

const RealEntries& Real() noexcept;

// TESSIK_TRACE_REAL (a file name beside the program, or a full path), else
// Tessik.real.dll, with the tool's safe search. False, with a note in the
// journal, when it cannot be loaded or is this library itself.
bool LoadRealLibrary(void* self) noexcept;
// At unload by FreeLibrary: the real library goes after this one's last line.
void FreeRealLibrary() noexcept;

}  // namespace tessik::trace
