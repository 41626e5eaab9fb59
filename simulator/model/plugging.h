// Attaching and removing dongles in a state, as tessik-sim plug and unplug do.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/state.h"

namespace tessik::sim {

struct PlugResult {
  std::optional<Dongle> plugged;  // empty when refused
  std::string refusal;            // why, when refused
};

// Attaches a dongle with that UID, empty blocks and the hardware ID given, or else
// one that no plug has handed out before in this state file: the dongles one UID
// stands for at a production bench are told apart by their hardware IDs. Refused
// when the UID is attached already (an open by UID must find one dongle) or the
// hardware ID is that of an attached dongle.
PlugResult Plug(State& state, std::int32_t uid, std::optional<std::int32_t> hardwareId);

// Removes the dongles with that hardware ID, or every dongle; returns what it removed.
std::vector<Dongle> Unplug(State& state, std::optional<std::int32_t> hardwareId);

}  // namespace tessik::sim
