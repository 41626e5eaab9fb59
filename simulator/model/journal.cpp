#include "model/journal.h"

#include <utility>

#include "journal/journal_line.h"

namespace tessik::sim {

Journal::Journal(FileSystem& files, std::uint32_t processId) : files_(files), processId_(processId) {}

void Journal::SetPath(std::string path) { path_ = std::move(path); }

void Journal::Record(std::string_view event, std::string_view fields, Wait wait) noexcept {
  if (path_.empty()) return;
  try {
    std::string lines;
    const std::uint64_t dropped = dropped_.exchange(0);
    if (dropped > 0) {
      journal::JournalLine note;
      note.Add("note pid=").AddNumber(processId_);
      journal::AddDroppedMessage(note, dropped);
      lines = std::string(note.View()) + '\n';
    }
    lines += event;
    lines += " pid=" + std::to_string(processId_);
    if (!fields.empty()) {
      lines += ' ';
      lines += fields;
    }
    const auto appended =
        files_.AppendLine(path_, lines, wait == Wait::Never ? std::chrono::milliseconds(0) : kCallWait);
    // Busy: neither the note nor the line went in. Failed (a full disk): both are lost.
    if (appended == FileSystem::Appended::Busy) dropped_ += dropped + 1;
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
