// The block commands report a library result only as a log line. While the
// console program runs one, recorders sit in front of the entry table so that
// it learns each result as a number (for the exit code and --json) and the
// whole read buffer (for --hex). The commands still call through the table.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "exit_code.h"
#include "head.h"

struct LibraryCalls {
  std::optional<std::int32_t> find;
  std::optional<std::int32_t> open;
  std::optional<std::int32_t> write;
  std::optional<std::int32_t> read;
  std::array<char, kReadBufferSize> readBuffer{};
};

// Installs the recorders for every entry that is bound (an empty one stays
// empty) and puts the real entries back on destruction.
class RecordedCalls {
 public:
  RecordedCalls();
  RecordedCalls(const RecordedCalls&) = delete;
  RecordedCalls& operator=(const RecordedCalls&) = delete;
  ~RecordedCalls();

  const LibraryCalls& Calls() const;
};

enum class BlockOperation { Write, Read };

// What ended a block command that raised no error, judged from its calls.
Failure FailureOf(const LibraryCalls& calls, BlockOperation operation);

// The library result that decided the outcome, for --json: the failing one, or the operation's.
std::optional<std::int32_t> DecidingResult(const LibraryCalls& calls, BlockOperation operation);
