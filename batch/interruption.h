// Ctrl+C, Ctrl+Break or the console window closed while a command runs. The request is
// only noted: a command that takes several steps asks StopRequested() between them, so
// that the step begun is finished (its dongle closed), and then stops and says so.
#pragma once

#include <functional>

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

// While it lives, a stop request ends the program at once with exit code 130, after
// beforeEnding (which says so): for the time a command reads its input and has begun
// nothing, since a read from a console does not return before the next line.
class EndAtOnceOnStop {
 public:
  explicit EndAtOnceOnStop(std::function<void()> beforeEnding);
  ~EndAtOnceOnStop();
  EndAtOnceOnStop(const EndAtOnceOnStop&) = delete;
  EndAtOnceOnStop& operator=(const EndAtOnceOnStop&) = delete;
};
#endif
