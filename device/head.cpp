#include "device/head.h"

#include <string>
#include <type_traits>

void Bind(const LogLineSink& addLogLine) {
  LibraryHandle = LoadClientLibrary(kClientLibraryFileName);
  if (LibraryHandle == nullptr) {
    // Asked first: logging could overwrite the loader's last error.
    const std::wstring reason = LoadFailureReason(kClientLibraryFileName);
    addLogLine(L"Can not find Tessik.dll");
    if (!reason.empty()) addLogLine(reason);
    return;
  }
  ForEachEntry([](auto& entry, const char* name) {
    entry = FindExport<std::remove_reference_t<decltype(entry)>>(LibraryHandle, name);
  });
}

void Unbind() {
  FreeClientLibrary(LibraryHandle);
  LibraryHandle = nullptr;
  // The addresses pointed into the freed library.
  ForEachEntry([](auto& entry, const char*) { entry = nullptr; });
}

std::wstring MissingEntries(std::initializer_list<const void*> needed) {
  if (LibraryHandle == nullptr) return L"Tessik.dll is not loaded";
  std::string names;
  for (const void* slot : needed) {
    ForEachEntry([&](const auto& entry, const char* name) {
      if (slot != static_cast<const void*>(&entry) || entry != nullptr) return;
      if (!names.empty()) names += ", ";
      names += name;
    });
  }
  if (names.empty()) return {};
  return L"Tessik.dll does not export " + std::wstring(names.begin(), names.end());
}
