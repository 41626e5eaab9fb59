#include "win32/process.h"

#include <windows.h>

#include <string>

#include "model/disk_file_system.h"
#include "model/journal.h"
#include "win32/environment.h"

namespace tessik::sim {

namespace {

// Handles are per process: one simulator for every caller in it.
struct Process {
  DiskFileSystem files;
  Journal journal{files, GetCurrentProcessId()};
  Simulator simulator{files, journal};
  std::mutex mutex;
};

Process& ThisProcess() {
  static Process instance;
  return instance;
}

}  // namespace

std::mutex& ProcessMutex() { return ThisProcess().mutex; }

Simulator& PreparedSimulator() {
  Process& current = ThisProcess();
  current.journal.SetPath(JournalPathFromEnvironment());
  current.simulator.SetStatePath(StatePathFromEnvironment());
  return current.simulator;
}

void OnProcessAttach() noexcept {
  try {
    Process& current = ThisProcess();
    const std::lock_guard lock(current.mutex);
    current.journal.SetPath(JournalPathFromEnvironment());
    current.journal.Record("DLL_PROCESS_ATTACH", {});
  } catch (...) {
  }
}

void OnProcessDetach(bool byFreeLibrary) noexcept {
  try {
    Process& current = ThisProcess();
    // At process exit other threads were killed, perhaps holding the lock: never wait for it.
    const bool locked = current.mutex.try_lock();
    const std::string handles = locked ? std::to_string(current.simulator.OpenHandleCount()) : std::string("unknown");
    current.journal.SetPath(JournalPathFromEnvironment());
    current.journal.Record(
        "DLL_PROCESS_DETACH",
        std::string("cause=") + (byFreeLibrary ? "FreeLibrary" : "process-exit") + " openHandles=" + handles);
    if (locked) current.mutex.unlock();
  } catch (...) {
  }
}

}  // namespace tessik::sim
