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
  EndRealLibrary();
  tessik::journal::JournalLine line;
  StartLine(line, "DLL_PROCESS_DETACH");
  line.AddField(byFreeLibrary ? "cause=FreeLibrary" : "cause=process-exit");
  WriteLine(line);
  // At the process's end a DLL unloaded after this one may still call, and its line
  // still goes in; the system closes the file.
  if (byFreeLibrary) CloseJournal();
}

}  // namespace

// Opens the journal and announces it; nothing here loads or frees a library (the
// loader lock is held). The real library comes with the first call and stays.
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  using namespace tessik::trace;
  switch (reason) {
    case DLL_PROCESS_ATTACH: {
      DisableThreadLibraryCalls(module);
      PrepareRealLibrary(module);
      OpenJournal();
      try {
        WriteNote(L"Tessik.dll tracing " + ProgramPath() + L" into " + std::wstring(JournalPath()));
      } catch (...) {
      }
      tessik::journal::JournalLine line;
      StartLine(line, "DLL_PROCESS_ATTACH");
      WriteLine(line);
      break;
    }
    case DLL_PROCESS_DETACH: Detach(reserved == nullptr); break;
    default: break;
  }
  return TRUE;
}
