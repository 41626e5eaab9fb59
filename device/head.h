// The client library Tessik.dll as the tool sees it: the entry points it calls,
// the process-wide entry table they are resolved into, and binding/unbinding.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "loader.h"

#if defined(_WIN32)
#define TSK_API __stdcall
#else
#define TSK_API
#endif

// Every operation returns a library result: negative is an error code.
using TSK_FindProc = std::int32_t(TSK_API*)();
using TSK_OpenProc = std::int32_t(TSK_API*)(std::int32_t mode, std::int32_t uid, std::int32_t* hardwareId);
using TSK_CloseProc = std::int32_t(TSK_API*)(std::int32_t handle);
using TSK_WriteProc = std::int32_t(TSK_API*)(std::int32_t handle, std::int32_t block, const char* text);
using TSK_ReadProc = std::int32_t(TSK_API*)(std::int32_t handle, std::int32_t block, char* buffer);

inline constexpr const char* kClientLibraryFileName = "Tessik.dll";
// TSK_Read fills a buffer of this many bytes with a zero-terminated string.
inline constexpr std::size_t kReadBufferSize = 513;

// The entry table: null until bound, and null for any export the library lacks.
extern TSK_FindProc TSK_Find;
extern TSK_OpenProc TSK_Open;
extern TSK_CloseProc TSK_Close;
extern TSK_WriteProc TSK_Write;
extern TSK_ReadProc TSK_Read;

// Null when loading failed.
extern LibraryModule LibraryHandle;

using LogLineSink = std::function<void(std::wstring_view line)>;

// Loads the client library and resolves the entry table. Logs one line when the
// library cannot be loaded, and a second one saying why when the file is there;
// a missing export is left null without a word.
void Bind(const LogLineSink& addLogLine);

// Frees the library (nothing when it never loaded) and empties the entry table.
void Unbind();
