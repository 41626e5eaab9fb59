// Timeouts and polling: how long the driver waits for another process.
#pragma once

#include <windows.h>

#include <chrono>
#include <stdexcept>
#include <string>

namespace gui {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Generous, because a loaded machine under Wine can be slow (seen: several seconds for a
// process start at a load of 60); polling keeps passing tests fast.
inline constexpr milliseconds kDefaultTimeout{30000};
inline constexpr milliseconds kPollInterval{10};

class Timeout : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Calls probe until it returns something truthy or timeout passes; returns the last result.
template <class Probe>
auto Poll(Probe probe, milliseconds timeout = kDefaultTimeout) -> decltype(probe()) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    auto result = probe();
    if (result || Clock::now() >= deadline) {
      return result;
    }
    Sleep(static_cast<DWORD>(kPollInterval.count()));
  }
}

// As Poll, but a timeout is an error described by what.
template <class Probe>
auto PollOrThrow(Probe probe, const std::string& what, milliseconds timeout = kDefaultTimeout) -> decltype(probe()) {
  auto result = Poll(probe, timeout);
  if (!result) {
    throw Timeout("timed out after " + std::to_string(timeout.count()) + " ms waiting for " + what);
  }
  return result;
}

}  // namespace gui
