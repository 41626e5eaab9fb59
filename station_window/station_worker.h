// The station on a thread of its own: the library is loaded, called and freed there and
// nowhere else, one call at a time, so that the window's thread never waits on a dongle.
// What the station reports goes to the window as posted notes; the worker never waits
// for the window.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "batch/exit_code.h"
#include "station/station_view.h"
#include "station_window/start_arguments.h"
#include "station_window/status_line.h"

// lParam: a WorkerNote* that the window owns from then on (TakeNote).
inline constexpr UINT kWorkerNoteMessage = WM_APP + 1;

struct WorkerNote {
  enum class Kind { Event, Saying, Finished };
  Kind kind = Kind::Event;
  StationEvent event;           // Event
  std::optional<HeldRow> held;  // Event, a Refused "done": the row the dongle holds
  std::wstring text;            // Saying
  Saying saying = Saying::Status;
  ExitCode end = ExitCode::Success;  // Finished
};

std::unique_ptr<WorkerNote> TakeNote(LPARAM lParam);

class StationWorker {
 public:
  // Starts the station on files; the notes go to window.
  StationWorker(HWND window, StationFiles files);
  // Asks the station to stop and waits for its thread: the step in progress is finished.
  ~StationWorker();
  StationWorker(const StationWorker&) = delete;
  StationWorker& operator=(const StationWorker&) = delete;

 private:
  std::thread thread_;
};
