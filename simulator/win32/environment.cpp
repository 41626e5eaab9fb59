#include "win32/environment.h"

#include <windows.h>

#include <knownfolders.h>

#include "win32/utf8.h"

namespace tessik::sim {

namespace {

std::wstring Variable(const wchar_t* name) {
  std::wstring value(256, L'\0');
  for (;;) {
    const DWORD length = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    if (length == 0) return {};
    if (length < value.size()) {
      value.resize(length);
      return value;
    }
    value.resize(length);  // too small: length is the size needed, zero included
  }
}

// Loaded only when needed: linking them would load shell32 and ole32 (over a
// megabyte) into every process that uses the library, for a rare fallback.
class SystemLibrary {
 public:
  explicit SystemLibrary(const wchar_t* name) : module_(LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {}
  SystemLibrary(const SystemLibrary&) = delete;
  SystemLibrary& operator=(const SystemLibrary&) = delete;
  ~SystemLibrary() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  template <typename Proc>
  Proc Find(const char* name) const {
    return module_ ? reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(module_, name))) : nullptr;
  }

 private:
  HMODULE module_;
};

std::wstring KnownLocalAppData() {
  using GetKnownFolderPath = HRESULT(WINAPI*)(const GUID&, DWORD, HANDLE, PWSTR*);
  using FreeTaskMemory = void(WINAPI*)(LPVOID);
  const SystemLibrary shell32(L"shell32.dll");
  const SystemLibrary ole32(L"ole32.dll");
  const auto getPath = shell32.Find<GetKnownFolderPath>("SHGetKnownFolderPath");
  const auto freeMemory = ole32.Find<FreeTaskMemory>("CoTaskMemFree");
  if (getPath == nullptr || freeMemory == nullptr) return {};
  std::wstring folder;
  wchar_t* known = nullptr;
  if (SUCCEEDED(getPath(FOLDERID_LocalAppData, 0, nullptr, &known))) folder = known;
  freeMemory(known);
  return folder;
}

// %LOCALAPPDATA% first, so that tests can redirect the default location.
std::wstring LocalAppData() {
  std::wstring folder = Variable(L"LOCALAPPDATA");
  if (!folder.empty()) return folder;
  return KnownLocalAppData();
}

}  // namespace

std::string StatePathFromEnvironment() {
  const std::wstring explicitPath = Variable(L"TESSIK_SIM_STATE");
  if (!explicitPath.empty()) return Narrow(explicitPath);
  const std::wstring base = LocalAppData();
  if (base.empty()) return {};
  const std::wstring folder = base + L"\\TessikSimulator";
  // Fails harmlessly when the folder exists; any other failure shows when the file is created.
  CreateDirectoryW(folder.c_str(), nullptr);
  return Narrow(folder + L"\\state.txt");
}

std::string JournalPathFromEnvironment() { return Narrow(Variable(L"TESSIK_SIM_LOG")); }

}  // namespace tessik::sim
