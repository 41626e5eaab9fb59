// The handles open in one process and the UID each one was opened for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>

namespace tessik::sim {

// Handles live in memory only: they die with the process, the data does not.
class HandleTable {
 public:
  // first: the first handle given out; tests start near the top to see the wrap-around.
  explicit HandleTable(std::int32_t first = 1) noexcept : next_(first) {}

  // A new handle, >= 1 and distinct from every open one.
  std::int32_t Open(std::int32_t uid);
  // False (and nothing changes) when the handle is not open.
  bool Close(std::int32_t handle);
  std::optional<std::int32_t> UidOf(std::int32_t handle) const;
  std::size_t Size() const noexcept { return open_.size(); }

 private:
  void Advance() noexcept;

  std::map<std::int32_t, std::int32_t> open_;
  // Counting up rather than reusing the lowest free value makes a stale handle,
  // kept by a caller after Close, fail instead of silently reaching another dongle.
  std::int32_t next_;
};

}  // namespace tessik::sim
