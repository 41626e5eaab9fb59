#include "model/journal.h"

#include <utility>

namespace tessik::sim {

Journal::Journal(FileSystem& files, std::uint32_t processId) : files_(files), processId_(processId) {}

void Journal::SetPath(std::string path) { path_ = std::move(path); }

void Journal::Record(std::string_view event, std::string_view fields) noexcept {
  if (path_.empty()) return;
  try {
    std::string line(event);
    line += " pid=" + std::to_string(processId_);
    if (!fields.empty()) {
      line += ' ';
      line += fields;
    }
    // A full disk loses the line.
    files_.AppendLine(path_, line);
  } catch (...) {
    // Journaling is a diagnostic aid; losing a line must not change a call's result.
  }
}

void Journal::Note(std::string_view message) noexcept {
  try {
    std::string text = "message=";
    for (const char c : message) text += (c == '\n' || c == '\r') ? ' ' : c;
    Record("note", text);
  } catch (...) {
  }
}

}  // namespace tessik::sim
