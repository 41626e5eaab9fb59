// How a block command ended, for a host that needs more than the log: the window
// ignores it, the console program builds its exit code, JSON and verify from it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The steps of a block command in the order they come; the outcome names the one it ended at.
enum class CommandStep {
  Ready,      // the library is not loaded or lacks an entry the command calls: nothing was called
  Find,       // TSK_Find failed, or found no dongle (result 0)
  Uid,        // the UID prompt was cancelled
  Open,       // TSK_Open failed
  Block,      // the block prompt was cancelled
  Data,       // the data prompt was cancelled
  Operation,  // the command's own operation was called: its result says how it went
};

// Everything the library answered, call by call: empty for a call that was not made.
struct LibraryAnswers {
  std::optional<std::int32_t> find;
  std::optional<std::int32_t> open;        // the handle, or an error code
  std::optional<std::int32_t> hardwareId;  // what TSK_Open filled in, when it succeeded
  std::optional<std::int32_t> operation;   // the command's own operation's
  std::optional<std::int32_t> close;

  bool operator==(const LibraryAnswers&) const = default;
};

struct CommandOutcome {
  CommandStep step = CommandStep::Ready;
  // The library result that decided it: TSK_Find's, TSK_Open's or the operation's.
  std::optional<std::int32_t> result = {};
  // The bytes handed to TSK_Write, or the text TSK_Read gave back (up to its first zero);
  // empty for an operation that moves no text.
  std::string bytes = {};
  // After a read: all bytes of the buffer that can hold text, past the zero too.
  std::string readBuffer = {};
  LibraryAnswers answers = {};

  bool Succeeded() const { return step == CommandStep::Operation && result && *result >= 0; }
};
