// The journal: one line per call and event, for tests of other components to read.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/file_system.h"

namespace tessik::sim {

// Appends one line per event to the file named by TESSIK_SIM_LOG:
//   <event> pid=<process ID> <fields>
// Tests of other components grep it; the format is documented in simulator/README.md.
class Journal {
 public:
  // How long a call's line waits for its turn among the journal's writers.
  static constexpr std::chrono::milliseconds kCallWait{1000};
  // Bounded: waits at most kCallWait. Never: from DllMain, under the loader lock.
  enum class Wait { Bounded, Never };

  Journal(FileSystem& files, std::uint32_t processId);

  // Empty path: journaling is off.
  void SetPath(std::string path);

  // Never fails the caller: a journal that cannot be written is skipped. A line that
  // gets no turn is dropped and counted; the next line written is preceded by a note
  // with the count.
  void Record(std::string_view event, std::string_view fields, Wait wait = Wait::Bounded) noexcept;
  // Free text, e.g. why the state file was rejected; line breaks become spaces.
  void Note(std::string_view message) noexcept;

 private:
  FileSystem& files_;
  std::uint32_t processId_;
  std::string path_;
  std::atomic<std::uint64_t> dropped_{0};
};

}  // namespace tessik::sim
