// The client library Tessik.dll as the tool sees it: the entry points it calls,
// the process-wide entry table they are resolved into, binding and the readiness check.
// The file name is kept as designed.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "device/blocks.h"
#include "device/loader.h"

#if defined(_WIN32)
#define TSK_API __stdcall
#else
#define TSK_API
#endif

// Every operation returns a library result: negative is an error code.
using TSK_FindProc = std::int32_t(TSK_API*)();
using TSK_OpenProc = std::int32_t(TSK_API*)(std::int32_t mode, std::int32_t uid, std::int32_t* hardwareId);
using TSK_WriteProc = std::int32_t(TSK_API*)(std::int32_t handle, std::int32_t block, const char* text);
using TSK_ReadProc = std::int32_t(TSK_API*)(std::int32_t handle, std::int32_t block, char* buffer);
using TSK_CloseProc = std::int32_t(TSK_API*)(std::int32_t handle);

inline constexpr const char* kClientLibraryFileName = "Tessik.dll";

// The entry table: null until bound, and null for any export the library lacks.
inline TSK_FindProc TSK_Find = nullptr;
inline TSK_OpenProc TSK_Open = nullptr;
inline TSK_WriteProc TSK_Write = nullptr;
inline TSK_ReadProc TSK_Read = nullptr;
inline TSK_CloseProc TSK_Close = nullptr;

// The one list of the entry table: calls visit(entry, exportName) for each entry, in
// the order a command uses them. Binding, the readiness check and the tests' fakes
// are built on it, so another entry point is one more line here.
template <typename Visit>
void ForEachEntry(Visit&& visit) {
  visit(TSK_Find, "TSK_Find");
  visit(TSK_Open, "TSK_Open");
  visit(TSK_Write, "TSK_Write");
  visit(TSK_Read, "TSK_Read");
  visit(TSK_Close, "TSK_Close");
}

// Null when loading failed.
inline LibraryModule LibraryHandle = nullptr;

using LogLineSink = std::function<void(std::wstring_view line)>;

// Loads the client library and resolves the entry table. Logs one line when the
// library cannot be loaded, and a second one saying why when the file is there;
// a missing export is left null without a word.
void Bind(const LogLineSink& addLogLine);

// Frees the library (nothing when it never loaded) and empties the entry table.
void Unbind();

// Why a command that calls the given entries cannot run: the library is not loaded,
// or the empty ones among them, named in the table's order. Empty when it can run.
std::wstring MissingEntries(std::initializer_list<const void*> needed);

// True when the library is loaded and every one of the given entries is bound;
// otherwise logs the one line that says what is missing.
template <typename... Entries>
bool EntriesReady(const LogLineSink& addLogLine, const Entries&... needed) {
  const std::wstring missing = MissingEntries({static_cast<const void*>(&needed)...});
  if (missing.empty()) return true;
  addLogLine(L"Can not run the command: " + missing);
  return false;
}
