#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>

namespace tessik::sim {

// The handles open in this process and the UID each one was opened for.
// Handles live in memory only: they die with the process, the data does not.
class HandleTable {
 public:
  // first: the first handle given out; tests start near the top to see the wrap-around.
  explicit HandleTable(std::int32_t first = 1) noexcept : next_(first) {}

  // A new handle, >= 1 and distinct from every open one.
  std::int32_t open(std::int32_t uid);
  // False (and nothing changes) when the handle is not open.
  bool close(std::int32_t handle);
  std::optional<std::int32_t> uidOf(std::int32_t handle) const;
  std::size_t size() const noexcept { return open_.size(); }

 private:
  void advance() noexcept;

  std::map<std::int32_t, std::int32_t> open_;
  // Counting up rather than reusing the lowest free value makes a stale handle,
  // kept by a caller after Close, fail instead of silently reaching another dongle.
  std::int32_t next_;
};

}  // namespace tessik::sim
