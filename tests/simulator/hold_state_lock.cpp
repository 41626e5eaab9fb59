// Helper for tessik_simulator_journal_dll_tests: takes the mutex named on its command line,
// signals the inherited event whose handle value follows, and waits to be killed.
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 1;
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, argv[1]);
  if (mutex == nullptr || WaitForSingleObject(mutex, 10000) != WAIT_OBJECT_0) return 2;
  const auto held = reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(std::wcstoull(argv[2], nullptr, 10)));
  SetEvent(held);
  Sleep(60000);
  return 3;
}
