// The journal: one line per call and event, for tests of other components to read.
#pragma once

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
  Journal(FileSystem& files, std::uint32_t processId);

  // Empty path: journaling is off.
  void SetPath(std::string path);

  // Never fails the caller, never waits (also not under the loader lock): a journal
  // that cannot be written is skipped.
  void Record(std::string_view event, std::string_view fields) noexcept;
  // Free text, e.g. why the state file was rejected; line breaks become spaces.
  void Note(std::string_view message) noexcept;

 private:
  FileSystem& files_;
  std::uint32_t processId_;
  std::string path_;
};

}  // namespace tessik::sim
