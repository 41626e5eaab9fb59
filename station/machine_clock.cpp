#include "station/machine_clock.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "batch/interruption.h"

std::int64_t MachineClock::Milliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void MachineClock::Pause(std::int64_t milliseconds) {
  constexpr std::int64_t kStep = 50;
  const std::int64_t end = Milliseconds() + milliseconds;
  for (std::int64_t now = Milliseconds(); now < end && !StopRequested(); now = Milliseconds()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(kStep, end - now)));
  }
}

std::string MachineClock::UtcNow() { return UtcText(std::chrono::system_clock::now()); }

std::string UtcText(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  const sys_days day = floor<days>(time);
  const year_month_day date{day};
  const hh_mm_ss clock{floor<seconds>(time - day)};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  return text;
}
