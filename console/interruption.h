// Ctrl+C, Ctrl+Break or the console window closed while a command runs. The request is
// only noted: a command that takes several steps asks StopRequested() between them, so
// that the step begun is finished (its dongle closed), and then stops and says so.
#pragma once

// Whether a stop was asked for since the program started (or ForgetStopRequest).
bool StopRequested() noexcept;

// What the console's handler does; tests call it, and so does a reader that sees its
// read broken off by Ctrl+C before the handler has run.
void RequestStop() noexcept;

// For tests, which run many commands in one process.
void ForgetStopRequest() noexcept;

#if defined(_WIN32)
// While it lives, the console's control events request a stop instead of ending the
// process. A closed console window ends the process once its handler returns, so the
// handler then returns not at all: the program ends on its own once the step is done
// (Windows ends it after a few seconds if it does not).
class InterruptionHandler {
 public:
  InterruptionHandler();
  ~InterruptionHandler();
  InterruptionHandler(const InterruptionHandler&) = delete;
  InterruptionHandler& operator=(const InterruptionHandler&) = delete;
};
#endif
