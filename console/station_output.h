// The station as tessik shows it: its sentences on standard error (a status line rewritten
// in place on a console), and with --json one object per event on standard output.
#pragma once

#include "console/operations.h"
#include "station/station_view.h"

class StationOutput final : public StationView {
 public:
  StationOutput(Output& output, bool json, bool quiet) : output_(output), json_(json), quiet_(quiet) {}
  void Event(const StationEvent& event) override;
  void Say(std::wstring_view text, Saying saying) override;

 private:
  Output& output_;
  bool json_;
  bool quiet_;
};

// The word of an event in the JSON: "waiting", "verified", ...; the summary has none.
const wchar_t* EventWord(StationEventKind kind);
