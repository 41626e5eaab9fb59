#include "head.h"

TSK_FindProc TSK_Find = nullptr;
TSK_OpenProc TSK_Open = nullptr;
TSK_CloseProc TSK_Close = nullptr;
TSK_WriteProc TSK_Write = nullptr;
TSK_ReadProc TSK_Read = nullptr;

LibraryModule LibraryHandle = nullptr;

namespace {

template <typename Proc>
void Resolve(Proc& entry, const char* name) {
  // Function and object pointers share a representation on every target we build for.
  entry = reinterpret_cast<Proc>(FindExport(LibraryHandle, name));
}

}  // namespace

void Bind(const LogLineSink& addLogLine) {
  LibraryHandle = LoadClientLibrary(kClientLibraryFileName);
  if (LibraryHandle == nullptr) {
    // Asked first: logging could overwrite the loader's last error.
    const std::wstring reason = LoadFailureReason(kClientLibraryFileName);
    addLogLine(L"Can not find Tessik.dll");
    if (!reason.empty()) addLogLine(reason);
    return;
  }
  Resolve(TSK_Find, "TSK_Find");
  Resolve(TSK_Open, "TSK_Open");
  Resolve(TSK_Close, "TSK_Close");
  Resolve(TSK_Write, "TSK_Write");
  Resolve(TSK_Read, "TSK_Read");
}

void Unbind() {
  FreeClientLibrary(LibraryHandle);
  LibraryHandle = nullptr;
  // The addresses pointed into the freed library.
  TSK_Find = nullptr;
  TSK_Open = nullptr;
  TSK_Close = nullptr;
  TSK_Write = nullptr;
  TSK_Read = nullptr;
}
