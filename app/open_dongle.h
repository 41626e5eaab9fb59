// Opening a dongle for one command, and closing it again on every way out.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "app/command_host.h"
#include "app/command_outcome.h"
#include "app/texts.h"
#include "device/head.h"

enum class Echo { Off, On };

// A dongle opened by TSK_Open. Closed exactly once, when the command that
// opened it ends: after its operation, on a cancelled prompt, or while an
// error unwinds towards the error box.
class OpenedDongle {
 public:
  // closed, when given, receives TSK_Close's result.
  explicit OpenedDongle(std::int32_t handle, std::optional<std::int32_t>* closed = nullptr)
      : handle_(handle), closed_(closed) {}
  OpenedDongle(OpenedDongle&& other) noexcept;
  OpenedDongle(const OpenedDongle&) = delete;
  OpenedDongle& operator=(const OpenedDongle&) = delete;
  OpenedDongle& operator=(OpenedDongle&&) = delete;
  ~OpenedDongle();

  std::int32_t Handle() const { return handle_; }

 private:
  static constexpr std::int32_t kMovedFrom = -1;  // handles are never negative
  std::int32_t handle_;
  std::optional<std::int32_t>* closed_;
};

// Checks that the library is loaded and has every one of a command's entries.
// Otherwise logs what is missing.
bool LibraryReady(CommandHost& host, const std::array<const void*, 4>& entries);

// The text of the input prompt that asks question.
const PromptText& PromptOf(Question question);

// Asks one question in the input prompt: the answer on OK, nothing on Cancel.
std::optional<std::wstring> Ask(CommandHost& host, Question question);

// The find step of every command: counts the attached dongles and logs the count, or
// why there is none. The library's result: the count, or a negative error code.
std::int32_t FindDongles(CommandHost& host);

// Opens the dongle uid, with TSK_Open's result and hardware ID, and later TSK_Close's,
// in outcome, which must outlive the dongle. Nothing when the open failed: then outcome
// ends there and the error line is logged.
std::optional<OpenedDongle> OpenUid(CommandHost& host, std::int32_t uid, CommandOutcome& outcome);

// Finds the attached dongles, asks for the UID (echoing it when asked to) and
// opens that dongle, every answer of the library in outcome. Nothing when the command
// has ended: then outcome says where, and what it had to report is logged. A UID that
// is not an integer raises EConvertError.
std::optional<OpenedDongle> OpenDongle(CommandHost& host, Echo echo, CommandOutcome& outcome);

// The one line that reports a failed library call.
void AddLibraryErrorLine(CommandHost& host, std::int32_t code);
