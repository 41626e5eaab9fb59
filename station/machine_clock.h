// The station's clock on a real machine: the steady clock, pauses in short steps so that
// Ctrl+C is seen at once, and the time of day in UTC.
#pragma once

#include <chrono>
#include <string>

#include "station/station.h"

class MachineClock final : public StationClock {
 public:
  std::int64_t Milliseconds() override;
  void Pause(std::int64_t milliseconds) override;
  std::string UtcNow() override;
};

// "2026-12-19T10:42:05Z"
std::string UtcText(std::chrono::system_clock::time_point time);
