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
  Operation,  // TSK_Write or TSK_Read was called: its result says how it went
};

struct CommandOutcome {
  CommandStep step = CommandStep::Ready;
  // The library result that decided it: TSK_Find's, TSK_Open's or the operation's.
  std::optional<std::int32_t> result = {};
  // The bytes handed to TSK_Write, or the text TSK_Read gave back (up to its first zero).
  std::string bytes = {};
  // After a read: all bytes of the buffer that can hold text, past the zero too.
  std::string readBuffer = {};

  bool Succeeded() const { return step == CommandStep::Operation && result && *result >= 0; }
};
