#include "model/state.h"

#include <utility>

namespace tessik::sim {

Dongle* State::FindDongle(std::int32_t uid) { return const_cast<Dongle*>(std::as_const(*this).FindDongle(uid)); }

const Dongle* State::FindDongle(std::int32_t uid) const {
  for (const Dongle& dongle : dongles) {
    if (dongle.uid == uid) return &dongle;
  }
  return nullptr;
}

std::optional<std::int32_t> State::ForcedResult(Operation operation) const {
  return forced[static_cast<std::size_t>(operation)];
}

std::optional<std::int32_t> State::ForcedResult(Operation operation, const ForceScope& call) const {
  if (const auto all = ForcedResult(operation)) return all;
  for (const ScopedForce& force : scopedForces) {
    if (force.operation == operation && force.scope.Covers(call)) return force.result;
  }
  return std::nullopt;
}

State DefaultState() {
  State state;
  Dongle dongle;
  dongle.uid = kDefaultUid;
  dongle.hardwareId = kDefaultHardwareId;
  state.dongles.push_back(dongle);
  return state;
}

}  // namespace tessik::sim
