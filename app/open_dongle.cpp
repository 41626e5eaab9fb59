#include "app/open_dongle.h"

#include <string>
#include <utility>

#include "app/texts.h"
#include "device/blocks.h"
#include "device/head.h"
#include "runtime/format.h"
#include "runtime/str_to_int.h"

OpenedDongle::OpenedDongle(OpenedDongle&& other) noexcept : handle_(std::exchange(other.handle_, kMovedFrom)) {}

OpenedDongle::~OpenedDongle() {
  if (handle_ != kMovedFrom && TSK_Close != nullptr) TSK_Close(handle_);
}

bool LibraryReady(CommandHost& host, const std::array<const void*, 4>& entries) {
  const std::wstring missing = MissingEntries({entries[0], entries[1], entries[2], entries[3]});
  if (missing.empty()) return true;
  host.AddLogLine(L"Can not run the command: " + missing);
  return false;
}

const PromptText& PromptOf(Question question) {
  switch (question) {
    case Question::Uid: return kUidPrompt;
    case Question::Block: return kBlockPrompt;
    case Question::Data: return kDataPrompt;
  }
  return kUidPrompt;
}

std::optional<std::wstring> Ask(CommandHost& host, Question question) {
  const PromptText& prompt = PromptOf(question);
  // Every answer is held to the text limit, the numbers too, as the window's prompts always were.
  return host.InputQuery(question, kPromptCaption, prompt.question, prompt.initialText, kTextLimit);
}

void AddLibraryErrorLine(CommandHost& host, std::int32_t code) { host.AddLogLine(Format(kLibraryErrorLine, code)); }

std::int32_t FindDongles(CommandHost& host) {
  const std::int32_t found = TSK_Find();
  if (found < 0) AddLibraryErrorLine(host, found);
  else if (found == 0) host.AddLogLine(kNoneFoundLine);
  else host.AddLogLine(Format(kFoundLine, found));
  return found;
}

std::optional<OpenedDongle> OpenDongle(CommandHost& host, Echo echo, CommandOutcome& ended) {
  const std::int32_t found = FindDongles(host);
  if (found <= 0) {
    ended = {.step = CommandStep::Find, .result = found};
    return std::nullopt;
  }

  const auto identity = Ask(host, Question::Uid);
  if (!identity) {
    ended = {.step = CommandStep::Uid};
    return std::nullopt;
  }
  if (echo == Echo::On) host.AddLogLine(*identity);
  const std::int32_t uid = StrToInt(*identity);

  std::int32_t hardwareId = 0;  // filled in by the library, not used
  const std::int32_t handle = TSK_Open(1, uid, &hardwareId);
  if (handle < 0) {
    AddLibraryErrorLine(host, handle);
    ended = {.step = CommandStep::Open, .result = handle};
    return std::nullopt;
  }
  return OpenedDongle(handle);
}
