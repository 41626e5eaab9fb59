// What the state file describes: the attached dongles and the forced results.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "device/blocks.h"
#include "device/entry_points.h"

namespace tessik::sim {

inline constexpr std::size_t kBlockCount = kLastBlock + 1;
inline constexpr std::size_t kBlockSize = 512;
// Read's caller buffer: a full block plus the terminating zero.
inline constexpr std::size_t kReadBufferSize = kBlockSize + 1;

// The tool's default identity, offered at its UID prompt (0xBAADF00D).
inline constexpr std::int32_t kDefaultUid = -1163005939;
inline constexpr std::int32_t kDefaultHardwareId = 12648430;  // 0x00C0FFEE

// tessik-sim plug without --hid counts hardware IDs up from here ("next-hid" in the state file).
inline constexpr std::int32_t kFirstPluggedHardwareId = 5001;

// "attach N": dongle i (1..N) gets UID i and hardware ID 1000 + i.
inline constexpr int kMaxGeneratedDongles = 100;
inline constexpr std::int32_t kGeneratedHardwareIdBase = 1000;

// The calls a "force" line can name: one for each entry point, in the list's order.
#define TSK_SIM_OPERATION(result, name, parameters) name,
enum class Operation : std::size_t { TSK_ENTRY_POINTS(TSK_SIM_OPERATION) };
#undef TSK_SIM_OPERATION
#define TSK_SIM_COUNT(result, name, parameters) +1
inline constexpr std::size_t kOperationCount = 0 TSK_ENTRY_POINTS(TSK_SIM_COUNT);
#undef TSK_SIM_COUNT

// The operations whose success changes the state, which they therefore save; every other
// call saves the state file only to create a missing one.
constexpr bool Saves(Operation operation) { return operation == Operation::TSK_Write; }

struct Dongle {
  std::int32_t uid = 0;
  std::int32_t hardwareId = 0;
  // Exactly the bytes written last (0..512 of them); an empty string is an empty block.
  std::array<std::string, kBlockCount> blocks;

  friend bool operator==(const Dongle&, const Dongle&) = default;
};

// What a "force" line names after its result ("uid=<UID>": the calls on that dongle), and what a
// call is about (no UID for Find, nor for a handle that is not open). Matched here field by field.
struct ForceScope {
  std::optional<std::int32_t> uid = std::nullopt;

  // Whether a force of this scope covers the call: each field it names is the call's.
  bool Covers(const ForceScope& call) const { return !uid || uid == call.uid; }

  friend bool operator==(const ForceScope&, const ForceScope&) = default;
};

// A force that names a scope; one that names none is in State::forced.
struct ScopedForce {
  Operation operation = Operation::TSK_Open;
  ForceScope scope;
  std::int32_t result = 0;

  friend bool operator==(const ScopedForce&, const ScopedForce&) = default;
};

// Everything the state file holds: the attached dongles and the forced results.
struct State {
  std::vector<Dongle> dongles;
  std::array<std::optional<std::int32_t>, kOperationCount> forced;
  std::vector<ScopedForce> scopedForces;
  // Where the next plug without --hid starts counting; none: kFirstPluggedHardwareId.
  std::optional<std::int32_t> nextHardwareId;

  Dongle* FindDongle(std::int32_t uid);
  const Dongle* FindDongle(std::int32_t uid) const;
  std::optional<std::int32_t> ForcedResult(Operation operation) const;
  // The force for every call first, then the first scoped one that covers the call.
  std::optional<std::int32_t> ForcedResult(Operation operation, const ForceScope& call) const;

  friend bool operator==(const State&, const State&) = default;
};

// The state a missing state file is created with: one dongle with the default UID.
State DefaultState();

}  // namespace tessik::sim
