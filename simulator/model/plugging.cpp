#include "model/plugging.h"

#include <algorithm>
#include <limits>

namespace tessik::sim {

namespace {

bool Attached(const State& state, std::int32_t hardwareId) {
  return std::any_of(state.dongles.begin(), state.dongles.end(),
                     [&](const Dongle& dongle) { return dongle.hardwareId == hardwareId; });
}

}  // namespace

PlugResult Plug(State& state, std::int32_t uid, std::optional<std::int32_t> hardwareId) {
  if (const Dongle* present = state.FindDongle(uid)) {
    return {std::nullopt, "UID " + std::to_string(uid) + " is attached already (hardware ID " +
                              std::to_string(present->hardwareId) + "); unplug it first"};
  }
  // Counted in 64 bits: the count ends at the top of the 32-bit range instead of wrapping round.
  std::int64_t next = state.nextHardwareId.value_or(kFirstPluggedHardwareId);
  std::int64_t chosen = next;
  if (hardwareId) {
    if (Attached(state, *hardwareId)) {
      return {std::nullopt, "hardware ID " + std::to_string(*hardwareId) + " is attached already"};
    }
    chosen = *hardwareId;
  } else {
    while (chosen <= std::numeric_limits<std::int32_t>::max() && Attached(state, static_cast<std::int32_t>(chosen))) {
      ++chosen;
    }
    if (chosen > std::numeric_limits<std::int32_t>::max()) {
      return {std::nullopt, "no hardware ID is left above " + std::to_string(next - 1) + "; give one with --hid"};
    }
  }
  // Never below a value handed out before, so a later plug without --hid gets a new one.
  if (chosen >= next && chosen < std::numeric_limits<std::int32_t>::max()) {
    state.nextHardwareId = static_cast<std::int32_t>(chosen + 1);
  }
  Dongle dongle;
  dongle.uid = uid;
  dongle.hardwareId = static_cast<std::int32_t>(chosen);
  state.dongles.push_back(dongle);
  return {dongle, {}};
}

std::vector<Dongle> Unplug(State& state, std::optional<std::int32_t> hardwareId) {
  std::vector<Dongle> removed;
  std::vector<Dongle> kept;
  for (Dongle& dongle : state.dongles) {
    (!hardwareId || dongle.hardwareId == *hardwareId ? removed : kept).push_back(std::move(dongle));
  }
  state.dongles = std::move(kept);
  return removed;
}

}  // namespace tessik::sim
