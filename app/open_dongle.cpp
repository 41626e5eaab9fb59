/*
 * Takes a command from a loaded library to one open dongle. OpenDongle counts the dongles, prompts
 * for a UID and hands it to OpenUid; a step that ends the command notes its place in the shared
 * CommandOutcome and returns nothing. LibraryReady has to pass first, because TSK_Find and
 * TSK_Open are called here without a null check. The OpenedDongle returned points into that
 * outcome, and its destructor stores the close result there.
 */
#include "app/open_dongle.h"

#include <string>
#include <utility>

#include "app/texts.h"
#include "device/blocks.h"
#include "device/head.h"
#include "runtime/format.h"
#include "runtime/str_to_int.h"

// Both objects keep the closed_ pointer, but the source's handle becomes kMovedFrom, so its
// destructor returns early and only the new object closes.
OpenedDongle::OpenedDongle(OpenedDongle&& other) noexcept
    : handle_(std::exchange(other.handle_, kMovedFrom)), closed_(other.closed_) {}

OpenedDongle::~OpenedDongle() {
  // With no TSK_Close entry nothing is called, and the close answer stays empty.
  if (handle_ == kMovedFrom || TSK_Close == nullptr) return;
  const std::int32_t result = TSK_Close(handle_);
  if (closed_ != nullptr) *closed_ = result;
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

std::optional<OpenedDongle> OpenUid(CommandHost& host, std::int32_t uid, CommandOutcome& outcome) {
  std::int32_t hardwareId = 0;
  const std::int32_t handle = TSK_Open(1, uid, &hardwareId);
  outcome.answers.open = handle;
  if (handle < 0) {
    AddLibraryErrorLine(host, handle);
    outcome.step = CommandStep::Open;
    outcome.result = handle;
    return std::nullopt;
  }
  outcome.answers.hardwareId = hardwareId;
  return OpenedDongle(handle, &outcome.answers.close);
}

std::optional<OpenedDongle> OpenDongle(CommandHost& host, Echo echo, CommandOutcome& outcome) {
  const std::int32_t found = FindDongles(host);
  outcome.answers.find = found;
  // Zero ends the command as an error code does, with 0 as the result.
  if (found <= 0) {
    outcome.step = CommandStep::Find;
    outcome.result = found;
    return std::nullopt;
  }

  const auto identity = Ask(host, Question::Uid);
  if (!identity) {
    outcome.step = CommandStep::Uid;
    return std::nullopt;
  }
  if (echo == Echo::On) host.AddLogLine(*identity);
  // StrToInt runs before TSK_Open, so a malformed UID throws while no handle is open.
  return OpenUid(host, StrToInt(*identity), outcome);
}
