#include "batch/interruption.h"

#include <atomic>
#include <mutex>
#include <utility>

#include "batch/exit_code.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

std::atomic<bool> stopRequested{false};

#if defined(_WIN32)
// Held while an EndAtOnceOnStop is made, ended or acted upon.
std::mutex endAtOnceMutex;
std::function<void()> endAtOnce;

BOOL WINAPI OnControlEvent(DWORD event) {
  RequestStop();
  {
    const std::lock_guard<std::mutex> lock(endAtOnceMutex);
    if (endAtOnce) {
      endAtOnce();
      ExitProcess(static_cast<UINT>(ExitCode::Interrupted));
    }
  }
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    // Returning would end the process at once, perhaps with a dongle open.
    Sleep(INFINITE);
  }
  return TRUE;
}
#endif

}  // namespace

bool StopRequested() noexcept { return stopRequested.load(); }

void RequestStop() noexcept { stopRequested.store(true); }

void ForgetStopRequest() noexcept { stopRequested.store(false); }

#if defined(_WIN32)
InterruptionHandler::InterruptionHandler() { SetConsoleCtrlHandler(OnControlEvent, TRUE); }

InterruptionHandler::~InterruptionHandler() { SetConsoleCtrlHandler(OnControlEvent, FALSE); }

EndAtOnceOnStop::EndAtOnceOnStop(std::function<void()> beforeEnding) {
  const std::lock_guard<std::mutex> lock(endAtOnceMutex);
  endAtOnce = std::move(beforeEnding);
}

EndAtOnceOnStop::~EndAtOnceOnStop() {
  const std::lock_guard<std::mutex> lock(endAtOnceMutex);
  endAtOnce = nullptr;
}
#endif
