#include "model/state.h"

#include <utility>

namespace tessik::sim {

Dongle* State::findDongle(std::int32_t uid) {
  return const_cast<Dongle*>(std::as_const(*this).findDongle(uid));
}

const Dongle* State::findDongle(std::int32_t uid) const {
  for (const Dongle& dongle : dongles) {
    if (dongle.uid == uid) return &dongle;
  }
  return nullptr;
}

std::optional<std::int32_t> State::forcedResult(Operation operation) const {
  return forced[static_cast<std::size_t>(operation)];
}

std::optional<std::int32_t> State::forcedResult(Operation operation, std::optional<std::int32_t> uid) const {
  if (const auto all = forcedResult(operation)) return all;
  if (!uid) return std::nullopt;
  for (const DongleForce& force : dongleForced) {
    if (force.operation == operation && force.uid == *uid) return force.result;
  }
  return std::nullopt;
}

State defaultState() {
  State state;
  Dongle dongle;
  dongle.uid = defaultUid;
  dongle.hardwareId = defaultHardwareId;
  state.dongles.push_back(dongle);
  return state;
}

}  // namespace tessik::sim
