// Fake entry points for the entry table of head.h: one for each entry of the list
// (device/entry_points.h), of its signature and calling convention, that returns the
// scripted result and records every call in one process-wide recorder.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "device/head.h"
#include "tests/entry_points_listed.h"

namespace fake {

// What the fake library answers. Defaults: one dongle found, opened as handle 7,
// every other call succeeds, the block read is empty.
struct Script {
  // Each entry point's result, at its place in the list: script["TSK_Write"] = -3.
  std::array<std::int32_t, listed::kEntryPoints.size()> results = [] {
    std::array<std::int32_t, listed::kEntryPoints.size()> defaults{};
    defaults[listed::Named("TSK_Find").place] = 1;
    defaults[listed::Named("TSK_Open").place] = 7;
    return defaults;
  }();
  // Copied into the caller's buffer by TSK_Read (at most kReadBufferSize bytes).
  std::string readFill;
  std::int32_t hardwareId = 0x1234;

  std::int32_t& operator[](listed::Named entry) { return results[entry.place]; }
  std::int32_t operator[](listed::Named entry) const { return results[entry.place]; }
};

struct Call {
  std::string name;                   // "TSK_Open", ...
  std::vector<std::int32_t> numbers;  // the integer arguments in order
  const void* pointer = nullptr;      // hardwareId, text or buffer
  std::string text;                   // TSK_Write: the bytes up to the terminating zero
  std::int32_t result = 0;
  std::vector<std::string> arguments;  // each described as it came in, by its type (Described)

  // "TSK_Write(7, 0, \"Hi\")", "TSK_Read(7, 0, zeroed buffer)", "TSK_Close(7)", ...
  std::string Describe() const;
};

// An argument as a call's description shows it, by its type: a number in decimal, the
// hardware ID's pointer as "&hardwareId", a text quoted, a read buffer as "zeroed buffer"
// or "dirty buffer" as it came in; a null pointer as "null". A parameter of another type
// does not compile until it is added here.
std::string Described(std::int32_t number);
std::string Described(const std::int32_t* hardwareId);
std::string Described(const char* text);
std::string Described(const std::string& text);
std::string Described(char* buffer);

struct Recorder {
  Script script;
  std::vector<Call> calls;
};

Recorder& Library();

// Empties the entry table and the library handle, and forgets all calls.
void Reset();

// The fakes by the names of the entries they stand for, of their types: fake::TSK_Open, ...
#define TSK_DECLARE_FAKE(result, name, parameters) extern decltype(::name) const name;
TSK_ENTRY_POINTS(TSK_DECLARE_FAKE)
#undef TSK_DECLARE_FAKE

// Stands for the library's module handle; no loader may free it.
inline constexpr const char* kLibraryItself = "Tessik.dll";

// Sets the library handle to a dummy and binds every entry to its fake, except those
// named in missing: export names, or kLibraryItself for the handle. False when a name
// is neither, so a misspelt entry cannot leave a test running against the full table.
bool Install(const std::vector<std::string>& missing = {});

// The open/close balance every run of the commands keeps: each successful TSK_Open is
// closed exactly once with its own handle before anything else is opened, every entry
// that takes a handle is only called on the handle open at the time, and nothing is
// left open at the end.
testing::AssertionResult OpensAndClosesBalance(const std::vector<Call>& calls);

// The name of a fake (fake::TSK_Open: "TSK_Open"); empty for anything else.
template <typename Entry>
std::string_view NameOf(Entry entry) {
#define TSK_FAKE_NAME_OF(result, name, parameters)         \
  if constexpr (std::is_same_v<Entry, decltype(::name)>) { \
    if (entry == name) return #name;                       \
  }
  TSK_ENTRY_POINTS(TSK_FAKE_NAME_OF)
#undef TSK_FAKE_NAME_OF
  return {};
}

// What the commands hand an output parameter left out of an expectation: a hardware ID
// to fill in, a zeroed buffer.
template <typename Parameter>
Parameter Handed() {
  static std::int32_t hardwareId = 0;
  static char buffer[kReadBufferSize] = {};
  if constexpr (std::is_same_v<Parameter, std::int32_t*>) return &hardwareId;
  else if constexpr (std::is_same_v<Parameter, char*>) return buffer;
  else static_assert(std::is_same_v<Parameter, std::int32_t*>, "an expectation gives every number and text");
}

template <typename Parameter, std::size_t I, typename... Given>
std::string DescribedAt(const std::tuple<Given...>& given) {
  if constexpr (I >= sizeof...(Given)) {
    return Described(Handed<Parameter>());
  } else if constexpr (std::is_convertible_v<std::tuple_element_t<I, std::tuple<Given...>>, Parameter>) {
    return Described(static_cast<Parameter>(std::get<I>(given)));
  } else {
    return Described(std::get<I>(given));
  }
}

// The description Call::Describe gives of a call of the fake entry with these arguments,
// each described by its parameter's type, for expectations: Called(fake::TSK_Write, 7, 0,
// "Hi") is "TSK_Write(7, 0, \"Hi\")". Output parameters left out at the end are the ones
// the commands hand over: Called(fake::TSK_Read, 7, 0) is "TSK_Read(7, 0, zeroed buffer)".
template <typename... Parameters, typename... Given>
std::string Called(std::int32_t(TSK_API* entry)(Parameters...), const Given&... given) {
  static_assert(sizeof...(Given) <= sizeof...(Parameters), "more arguments than the entry takes");
  const std::tuple<const Given&...> arguments(given...);
  Call call;
  call.name = NameOf(entry);
  const auto describe = [&]<std::size_t... I>(std::index_sequence<I...>) {
    (call.arguments.push_back(DescribedAt<Parameters, I>(arguments)), ...);
  };
  describe(std::index_sequence_for<Parameters...>{});
  return call.Describe();
}

}  // namespace fake
