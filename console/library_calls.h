// The block commands report a library result only as a log line. While the
// console program runs one, recorders sit in front of the entry table so that
// it learns each result as a number (for the exit code and --json) and the
// whole read buffer (for --hex). The commands still call through the table.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "console/exit_code.h"
#include "device/head.h"

struct LibraryCalls {
  std::optional<std::int32_t> find;
  std::optional<std::int32_t> open;
  std::optional<std::int32_t> write;
  std::optional<std::int32_t> read;
  std::optional<std::string> written;  // the bytes TSK_Write was handed
  std::array<char, kReadBufferSize> readBuffer{};
};

// While it lives, a recorder stands in front of every bound entry whose result
// counts (an empty entry stays empty); the whole table is put back at its end.
class RecordedCalls {
 public:
  RecordedCalls();
  ~RecordedCalls();
  RecordedCalls(const RecordedCalls&) = delete;
  RecordedCalls& operator=(const RecordedCalls&) = delete;

  const LibraryCalls& Calls() const;
};

enum class BlockOperation { Write, Read };

// What ended a block command that raised no error, judged from its calls.
Failure FailureOf(const LibraryCalls& calls, BlockOperation operation);

// The library result that decided the outcome, for --json: the failing one, or the operation's.
std::optional<std::int32_t> DecidingResult(const LibraryCalls& calls, BlockOperation operation);
