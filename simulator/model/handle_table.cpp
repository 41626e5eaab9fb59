#include "model/handle_table.h"

#include <limits>

namespace tessik::sim {

std::int32_t HandleTable::Open(std::int32_t uid) {
  while (open_.contains(next_)) Advance();
  const std::int32_t handle = next_;
  open_.emplace(handle, uid);
  Advance();
  return handle;
}

bool HandleTable::Close(std::int32_t handle) { return open_.erase(handle) == 1; }

std::optional<std::int32_t> HandleTable::UidOf(std::int32_t handle) const {
  const auto found = open_.find(handle);
  if (found == open_.end()) return std::nullopt;
  return found->second;
}

void HandleTable::Advance() noexcept { next_ = next_ == std::numeric_limits<std::int32_t>::max() ? 1 : next_ + 1; }

}  // namespace tessik::sim
