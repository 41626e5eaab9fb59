#include <windows.h>

#include "win32/process.h"

// Journals load and unload. At DLL_PROCESS_DETACH a null reserved pointer means
// FreeLibrary; otherwise the process is exiting.
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      DisableThreadLibraryCalls(module);
      tessik::sim::OnProcessAttach();
      break;
    case DLL_PROCESS_DETACH: tessik::sim::OnProcessDetach(reserved == nullptr); break;
    default: break;
  }
  return TRUE;
}
