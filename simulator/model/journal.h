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
  void setPath(std::string path);

  // Never fails the caller: a journal that cannot be written is skipped.
  void record(std::string_view event, std::string_view fields) noexcept;
  // Free text, e.g. why the state file was rejected; line breaks become spaces.
  void note(std::string_view message) noexcept;

 private:
  FileSystem& files_;
  std::uint32_t processId_;
  std::string path_;
};

}  // namespace tessik::sim
