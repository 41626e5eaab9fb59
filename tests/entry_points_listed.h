// What the tests need to know of each entry point, taken from the product's list
// (device/entry_points.h), so that a new entry reaches the fakes and the tables of calls
// without being written into them by hand.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "device/entry_points.h"

namespace listed {

struct EntryPoint {
  std::string_view name;  // "TSK_Open", ...
  // Its first parameter is the handle TSK_Open gave: it may only be called on an open dongle.
  bool takesHandle;
};

#define TSK_LISTED_ENTRY_POINT(result, name, parameters) \
  EntryPoint{#name, std::string_view(#parameters).starts_with("(std::int32_t handle")},
inline constexpr std::array kEntryPoints{TSK_ENTRY_POINTS(TSK_LISTED_ENTRY_POINT)};
#undef TSK_LISTED_ENTRY_POINT

// The place in the list of the entry of that name; the list's size for none.
constexpr std::size_t PlaceOf(std::string_view name) {
  std::size_t place = 0;
  while (place < kEntryPoints.size() && kEntryPoints[place].name != name) ++place;
  return place;
}

// An entry point's name as a test writes it, held to the list there: a misspelt one
// does not compile.
struct Named {
  consteval Named(const char* name) : place(PlaceOf(name)) {
    if (place == kEntryPoints.size()) throw "no entry point of that name";
  }
  std::size_t place;
};

constexpr bool TakesHandle(std::string_view name) {
  for (const EntryPoint& entry : kEntryPoints) {
    if (entry.name == name) return entry.takesHandle;
  }
  return false;
}

}  // namespace listed
