// An Output that keeps what a command printed, for the console tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/operations.h"
#include "station/station_view.h"

class RecordingOutput final : public Output {
 public:
  void Result(std::wstring_view line) override { results.emplace_back(line); }
  void Log(std::wstring_view line) override { log.emplace_back(line); }
  bool LogIsConsole() const override { return false; }
  std::vector<std::wstring> results;
  std::vector<std::wstring> log;
};

// Keeps the station's sentences as it says them, the window's words too, and hands
// everything on to the console's view.
class SayingsSeen final : public StationView {
 public:
  explicit SayingsSeen(StationView& next) : next_(next) {}
  void Event(const StationEvent& event) override { next_.Event(event); }
  void Say(std::wstring_view text, Saying saying) override {
    said.emplace_back(text);
    next_.Say(text, saying);
  }
  std::vector<std::wstring> said;

 private:
  StationView& next_;
};
