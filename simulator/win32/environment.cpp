#include "win32/environment.h"

#include <windows.h>

#include <shlobj.h>

#include "win32/utf8.h"

namespace tessik::sim {

namespace {

std::wstring variable(const wchar_t* name) {
  std::wstring value(256, L'\0');
  for (;;) {
    const DWORD length =
        GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    if (length == 0) return {};
    if (length < value.size()) {
      value.resize(length);
      return value;
    }
    value.resize(length);  // too small: length is the size needed, zero included
  }
}

// %LOCALAPPDATA% first, so that tests can redirect the default location.
std::wstring localAppData() {
  std::wstring folder = variable(L"LOCALAPPDATA");
  if (!folder.empty()) return folder;
  wchar_t* known = nullptr;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &known))) folder = known;
  CoTaskMemFree(known);
  return folder;
}

}  // namespace

std::string statePathFromEnvironment() {
  const std::wstring explicitPath = variable(L"TESSIK_SIM_STATE");
  if (!explicitPath.empty()) return narrow(explicitPath);
  const std::wstring base = localAppData();
  if (base.empty()) return {};
  const std::wstring folder = base + L"\\TessikSimulator";
  // Fails harmlessly when the folder exists; any other failure shows when the file is created.
  CreateDirectoryW(folder.c_str(), nullptr);
  return narrow(folder + L"\\state.txt");
}

std::string journalPathFromEnvironment() { return narrow(variable(L"TESSIK_SIM_LOG")); }

}  // namespace tessik::sim
