#include "open_dongle.h"

#include <string>
#include <utility>

#include "format.h"
#include "head.h"
#include "str_to_int.h"
#include "texts.h"

OpenedDongle::OpenedDongle(OpenedDongle&& other) noexcept
    : handle_(std::exchange(other.handle_, kMovedFrom)) {}

OpenedDongle::~OpenedDongle() {
  if (handle_ != kMovedFrom && TSK_Close != nullptr) TSK_Close(handle_);
}

bool LibraryReady(CommandHost& host, bool hasOperation, const char* operationName) {
  if (LibraryHandle == nullptr) {
    host.AddLogLine(L"Can not run the command: Tessik.dll is not loaded");
    return false;
  }
  std::string missing;
  const auto check = [&missing](bool present, const char* name) {
    if (present) return;
    if (!missing.empty()) missing += ", ";
    missing += name;
  };
  check(TSK_Find != nullptr, "TSK_Find");
  check(TSK_Open != nullptr, "TSK_Open");
  check(hasOperation, operationName);
  check(TSK_Close != nullptr, "TSK_Close");
  if (missing.empty()) return true;
  host.AddLogLine(L"Can not run the command: Tessik.dll does not export " +
                  std::wstring(missing.begin(), missing.end()));
  return false;
}

void AddLibraryErrorLine(CommandHost& host, std::int32_t code) {
  host.AddLogLine(Format(kLibraryErrorLine, code));
}

std::optional<OpenedDongle> OpenDongle(CommandHost& host, Echo echo) {
  const std::int32_t found = TSK_Find();
  if (found < 0) {
    AddLibraryErrorLine(host, found);
    return std::nullopt;
  }
  if (found == 0) {
    host.AddLogLine(kNoneFoundLine);
    return std::nullopt;
  }
  host.AddLogLine(Format(kFoundLine, found));

  const auto identity = host.InputQuery(kPromptCaption, kUidPrompt, kDefaultUid);
  if (!identity) return std::nullopt;
  if (echo == Echo::On) host.AddLogLine(*identity);
  const std::int32_t uid = StrToInt(*identity);

  std::int32_t hardwareId = 0;  // filled in by the library, not used
  const std::int32_t handle = TSK_Open(1, uid, &hardwareId);
  if (handle < 0) {
    AddLibraryErrorLine(host, handle);
    return std::nullopt;
  }
  return OpenedDongle(handle);
}
