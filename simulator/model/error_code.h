// The negative results of the calls, and their names for the journal.
#pragma once

#include <cstdint>
#include <string_view>

namespace tessik::sim {

// The values are what users read off the tool's error line and look up in
// simulator/README.md: never renumber them.
enum class ErrorCode : std::int32_t {
  UnknownUid = -1,       // Open: no attached dongle has this UID
  BadMode = -2,          // Open: mode is not 1
  NullPointer = -3,      // Open/Write/Read: a required pointer is null
  BadHandle = -4,        // Close/Write/Read: handle is not open in this process
  BadBlock = -5,         // Write/Read: block index outside 0..kLastBlock
  TextTooLong = -6,      // Write: text longer than 512 bytes
  DongleRemoved = -7,    // Write/Read: the handle's dongle is no longer attached
  StateUnreadable = -8,  // the state file cannot be read
  StateCorrupt = -9,     // the state file cannot be parsed; it is left unchanged
  StateNotSaved = -10,   // the state file cannot be written; nothing changed
  Internal = -11,        // unexpected failure inside the library (e.g. out of memory)
};

constexpr std::int32_t ToResult(ErrorCode code) noexcept { return static_cast<std::int32_t>(code); }

// The enumerator's name, for the journal; empty for values that are no ErrorCode.
std::string_view ErrorName(std::int32_t result) noexcept;

}  // namespace tessik::sim
