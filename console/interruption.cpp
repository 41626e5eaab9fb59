#include "console/interruption.h"

#include <atomic>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

std::atomic<bool> stopRequested{false};

#if defined(_WIN32)
BOOL WINAPI OnControlEvent(DWORD event) {
  RequestStop();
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
#endif
