#include "win32/process.h"

#include <windows.h>

#include <string>

#include "model/journal.h"
#include "win32/environment.h"
#include "win32/win32_file_system.h"

namespace tessik::sim {

namespace {

// Handles are per process: one simulator for every caller in it.
struct Process {
  Win32FileSystem files;
  Journal journal{files, GetCurrentProcessId()};
  Simulator simulator{files, journal, GetCurrentProcessId()};
  std::mutex mutex;
};

Process& process() {
  static Process instance;
  return instance;
}

}  // namespace

std::mutex& processMutex() { return process().mutex; }

Simulator& preparedSimulator() {
  Process& current = process();
  current.journal.setPath(journalPathFromEnvironment());
  current.simulator.setStatePath(statePathFromEnvironment());
  return current.simulator;
}

void onProcessAttach() noexcept {
  try {
    Process& current = process();
    const std::lock_guard lock(current.mutex);
    current.journal.setPath(journalPathFromEnvironment());
    current.journal.record("DLL_PROCESS_ATTACH", {});
  } catch (...) {
  }
}

void onProcessDetach(bool byFreeLibrary) noexcept {
  try {
    Process& current = process();
    // At process exit other threads were killed, perhaps holding the lock: never wait for it.
    const bool locked = current.mutex.try_lock();
    const std::string handles =
        locked ? std::to_string(current.simulator.openHandleCount()) : std::string("unknown");
    current.journal.setPath(journalPathFromEnvironment());
    current.journal.record("DLL_PROCESS_DETACH",
                           std::string("cause=") + (byFreeLibrary ? "FreeLibrary" : "process-exit") +
                               " openHandles=" + handles);
    if (locked) current.mutex.unlock();
  } catch (...) {
  }
}

}  // namespace tessik::sim
