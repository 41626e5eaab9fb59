// Fake entry points for the entry table of head.h: one for each entry of the list
// (device/entry_points.h), of its signature and calling convention, that returns the
// scripted result and records every call in one process-wide recorder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "device/head.h"

namespace fake {

// What the fake library answers. Defaults: one dongle found, opened as handle 7,
// every operation succeeds, the block read is empty.
struct Script {
  std::int32_t find = 1;
  std::int32_t open = 7;
  std::int32_t close = 0;
  std::int32_t write = 0;
  std::int32_t read = 0;
  // Copied into the caller's buffer by TSK_Read (at most kReadBufferSize bytes).
  std::string readFill;
  std::int32_t hardwareId = 0x1234;
};

// Each entry point's field of Script, in the list's order: an entry the list gains, or
// one out of order, does not compile until it has its row here.
struct Answer {
  std::string_view entry;
  std::int32_t Script::*field;
};
inline constexpr Answer kAnswers[] = {{"TSK_Find", &Script::find},
                                      {"TSK_Open", &Script::open},
                                      {"TSK_Close", &Script::close},
                                      {"TSK_Write", &Script::write},
                                      {"TSK_Read", &Script::read}};
constexpr bool AnswersFollowTheList() {
  std::size_t i = 0;
#define TSK_ANSWERED(result, name, parameters) \
  if (i >= std::size(kAnswers) || kAnswers[i++].entry != #name) return false;
  TSK_ENTRY_POINTS(TSK_ANSWERED)
#undef TSK_ANSWERED
  return i == std::size(kAnswers);
}
static_assert(AnswersFollowTheList(), "kAnswers needs one row per entry point, in the list's order");

// The field of script that holds what the entry point of that name answers; nullptr
// for a name that is no entry point.
inline std::int32_t* ResultFor(Script& script, std::string_view entry) {
  for (const Answer& answer : kAnswers) {
    if (answer.entry == entry) return &(script.*answer.field);
  }
  return nullptr;
}

struct Call {
  std::string name;                   // "TSK_Open", ...
  std::vector<std::int32_t> numbers;  // the integer arguments in order
  const void* pointer = nullptr;      // hardwareId, text or buffer
  std::string text;                   // TSK_Write: the bytes up to the terminating zero
  bool bufferZeroed = false;          // TSK_Read: all kReadBufferSize bytes zero on entry
  std::int32_t result = 0;

  // "TSK_Write(7, 0, \"Hi\")", "TSK_Read(7, 0, zeroed buffer)", "TSK_Close(7)", ...
  std::string Describe() const;
};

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

// The descriptions Call::Describe gives, for writing expectations.
std::string FindCall();
std::string OpenCall(std::int32_t uid);
std::string CloseCall(std::int32_t handle);
std::string WriteCall(std::int32_t handle, std::int32_t block, const std::string& text);
std::string ReadCall(std::int32_t handle, std::int32_t block);

}  // namespace fake
