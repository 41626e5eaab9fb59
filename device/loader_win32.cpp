#include <windows.h>

#include <memory>
#include <string>
#include <type_traits>

#include "device/loader.h"
#include "runtime/format.h"
#include "runtime/system_message.h"
#include "runtime/unique_handle.h"

namespace {

std::wstring ExeFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return path.substr(0, path.find_last_of(L'\\') + 1);
}

std::wstring Widen(const char* ascii) {
  const std::string narrow(ascii);
  return std::wstring(narrow.begin(), narrow.end());  // our file names are plain ASCII
}

// The machine field of a PE file's header; 0 when it is not a PE file.
WORD PeMachine(const std::wstring& path) {
  HANDLE opened =
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return 0;
  const UniqueHandle owner(opened);
  const auto readAt = [file = owner.Get()](LONG offset, void* buffer, DWORD size) {
    DWORD got = 0;
    return SetFilePointer(file, offset, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
           ReadFile(file, buffer, size, &got, nullptr) && got == size;
  };
  IMAGE_DOS_HEADER dos{};
  DWORD signature = 0;
  IMAGE_FILE_HEADER header{};
  const bool read = readAt(0, &dos, sizeof dos) && dos.e_magic == IMAGE_DOS_SIGNATURE && dos.e_lfanew > 0 &&
                    readAt(dos.e_lfanew, &signature, sizeof signature) && signature == IMAGE_NT_SIGNATURE &&
                    readAt(dos.e_lfanew + static_cast<LONG>(sizeof signature), &header, sizeof header);
  return read ? header.Machine : 0;
}

}  // namespace

LibraryModule LoadClientLibrary(const char* fileName) { return LoadClientLibrary(Widen(fileName)); }

LibraryModule LoadClientLibrary(const std::wstring& fileName) {
  // The default safe set: the exe's folder and the system folders. The ordinary
  // search would also take a planted copy from the working directory.
  HMODULE module = LoadLibraryExW(fileName.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  if (module == nullptr && GetLastError() == ERROR_INVALID_PARAMETER) {
    // A Windows 7 without the safe-search update: name the exe's folder explicitly.
    const bool fullPath = fileName.starts_with(L"\\\\") || (fileName.size() > 2 && fileName[1] == L':');
    const std::wstring folder = fullPath ? std::wstring() : ExeFolder();
    if (fullPath || !folder.empty()) {
      module = LoadLibraryExW((folder + fileName).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    }
  }
  return module;
}

std::wstring LoadFailureReason(const char* fileName) {
  const DWORD error = GetLastError();
  const std::wstring folder = ExeFolder();
  if (folder.empty()) return {};  // a bare name would be looked up in the working directory
  const std::wstring path = folder + Widen(fileName);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return {};

  constexpr bool kIs64Bit = sizeof(void*) == 8;
  const WORD machine = PeMachine(path);
  const bool other32 = kIs64Bit && machine == IMAGE_FILE_MACHINE_I386;
  const bool other64 = !kIs64Bit && machine == IMAGE_FILE_MACHINE_AMD64;
  if (other32) {
    return L"Tessik.dll in the tool's folder is a 32-bit library: it needs the 32-bit (x86) build of the tool, "
           L"this is the 64-bit (x64) build";
  }
  if (other64) {
    return L"Tessik.dll in the tool's folder is a 64-bit library: it needs the 64-bit (x64) build of the tool, "
           L"this is the 32-bit (x86) build";
  }
  return L"Tessik.dll in the tool's folder can not be loaded: " + SystemMessage(error) + L" (error " + Decimal(error) +
         L")";
}

void FreeClientLibrary(LibraryModule module) {
  if (module != nullptr) FreeLibrary(static_cast<HMODULE>(module));
}
