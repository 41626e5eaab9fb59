#include "app/open_dongle.h"

#include <string>
#include <utility>

#include "app/texts.h"
#include "device/head.h"
#include "runtime/format.h"
#include "runtime/str_to_int.h"

OpenedDongle::OpenedDongle(OpenedDongle&& other) noexcept : handle_(std::exchange(other.handle_, kMovedFrom)) {}

OpenedDongle::~OpenedDongle() {
  if (handle_ != kMovedFrom && TSK_Close != nullptr) TSK_Close(handle_);
}

std::optional<std::wstring> Ask(CommandHost& host, const PromptText& prompt) {
  return host.InputQuery(kPromptCaption, prompt.question, prompt.initialText);
}

void AddLibraryErrorLine(CommandHost& host, std::int32_t code) { host.AddLogLine(Format(kLibraryErrorLine, code)); }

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

  const auto identity = Ask(host, kUidPrompt);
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
