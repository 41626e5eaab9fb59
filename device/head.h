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
#include "device/entry_points.h"
#include "device/loader.h"

inline constexpr const char* kClientLibraryFileName = "Tessik.dll";

// The entry table: null until bound, and null for any export the library lacks.
#define TSK_ENTRY_SLOT(result, name, parameters) inline result(TSK_API* name) parameters = nullptr;
TSK_ENTRY_POINTS(TSK_ENTRY_SLOT)
#undef TSK_ENTRY_SLOT

// Calls visit(entry, exportName) for each entry of the table, in the list's order.
// Binding, the readiness check and the tests' fakes are built on it.
template <typename Visit>
void ForEachEntry(Visit&& visit) {
#define TSK_VISIT_ENTRY(result, name, parameters) visit(name, #name);
  TSK_ENTRY_POINTS(TSK_VISIT_ENTRY)
#undef TSK_VISIT_ENTRY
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
// or the empty ones among them, named in the order given. Empty when it can run.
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
