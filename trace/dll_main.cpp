#include <windows.h>

#include <string>

#include "real_library.h"
#include "trace_journal.h"

namespace {

std::wstring ProgramPath() {
  wchar_t path[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  return std::wstring(path, length < MAX_PATH * 4 ? length : 0);
}

void Detach(bool byFreeLibrary) noexcept {
  using namespace tessik::trace;
  tessik::sim::JournalLine line;
  StartLine(line, "DLL_PROCESS_DETACH");
  line.AddField(byFreeLibrary ? "cause=FreeLibrary" : "cause=process-exit");
  WriteLine(line);
  // At process exit the real library gets its own DLL_PROCESS_DETACH, after this one.
  if (byFreeLibrary) FreeRealLibrary();
  CloseJournal();
}

}  // namespace

// Opens the journal and announces it; nothing here loads a library or waits on
// another thread (the loader lock is held). The real library comes with the first call.
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  using namespace tessik::trace;
  switch (reason) {
    case DLL_PROCESS_ATTACH: {
      DisableThreadLibraryCalls(module);
      OpenJournal();
      try {
        WriteNote(L"Tessik.dll tracing " + ProgramPath() + L" into " + std::wstring(JournalPath()));
      } catch (...) {
      }
      tessik::sim::JournalLine line;
      StartLine(line, "DLL_PROCESS_ATTACH");
      WriteLine(line);
      break;
    }
    case DLL_PROCESS_DETACH: Detach(reserved == nullptr); break;
    default: break;
  }
  return TRUE;
}
