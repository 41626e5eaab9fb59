// The client library's C interface, stated once: the name and signature of each entry
// point. Apart from head.h and free of variables, so that the simulated and the tracing
// library, which define functions of these very names, can build on it too.
#pragma once

#include <cstdint>

#if defined(_WIN32)
#define TSK_API __stdcall
#else
#define TSK_API
#endif

// X(result, name, parameters) for each entry point, in the order of the .def
// file that CMake writes from this list (cmake/entry_points.cmake). Every
// operation returns a library result: negative is an error code. Each parameter
// is named: the journals name their fields after it (journal/journal_line.h).
#define TSK_ENTRY_POINTS(X)                                                                   \
  X(std::int32_t, TSK_Find, ())                                                               \
  X(std::int32_t, TSK_Open, (std::int32_t mode, std::int32_t uid, std::int32_t * hardwareId)) \
  X(std::int32_t, TSK_Close, (std::int32_t handle))                                           \
  X(std::int32_t, TSK_Write, (std::int32_t handle, std::int32_t block, const char* text))     \
  X(std::int32_t, TSK_Read, (std::int32_t handle, std::int32_t block, char* buffer))

// For TSK_ENTRY_POINTS: declares each entry point as a function of its own name.
#define TSK_DECLARE_ENTRY_POINT(result, name, parameters) result TSK_API name parameters;
