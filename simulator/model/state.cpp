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

State defaultState() {
  State state;
  Dongle dongle;
  dongle.uid = defaultUid;
  dongle.hardwareId = defaultHardwareId;
  state.dongles.push_back(dongle);
  return state;
}

}  // namespace tessik::sim
