// Helper for tessik_simulator_dll_tests: loads Tessik.dll from beside itself,
// opens the default dongle and ends the process without FreeLibrary, so that
// DllMain sees DLL_PROCESS_DETACH for a process exit. Exits with 3 on success.
#include <windows.h>

#include <cstdint>
#include <string>

int main() {
  std::wstring path(MAX_PATH, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  path = path.substr(0, path.find_last_of(L"\\/") + 1) + L"Tessik.dll";
  const HMODULE module = LoadLibraryW(path.c_str());
  if (module == nullptr) return 1;
  using OpenFunction = std::int32_t(__stdcall*)(std::int32_t, std::int32_t, std::int32_t*);
  const auto open = reinterpret_cast<OpenFunction>(reinterpret_cast<void*>(GetProcAddress(module, "TSK_Open")));
  std::int32_t hardwareId = 0;
  if (open == nullptr || open(1, -1163005939, &hardwareId) < 0) return 2;
  return 3;
}
