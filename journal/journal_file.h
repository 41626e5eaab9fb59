// A journal file that any number of threads and processes append whole lines to at
// once, without a lock. Win32 only.
#pragma once

#include <windows.h>

#include <string_view>

#include "runtime/unique_handle.h"

namespace tessik::journal {

// Each line is one write at a place of its own: every writer of the file takes its
// line's bytes from the file's shared end (kept in memory named after the file's
// identity, shared by every process that has it open) with one interlocked add, then
// writes there. Under Wine two appends to one file can land at the same end and one
// line overwrites the other; reserved places cannot. Nothing here waits or allocates.
class JournalFile {
 public:
  JournalFile() = default;
  // Creates the file when it is missing; IsOpen() says whether that worked.
  explicit JournalFile(const wchar_t* path) noexcept;
  JournalFile(const JournalFile&) = delete;
  JournalFile& operator=(const JournalFile&) = delete;
  ~JournalFile();

  bool IsOpen() const noexcept { return file_.Valid(); }
  // The line with its line break, in one write. False: it was lost (a full disk).
  bool Append(std::string_view line) noexcept;

 private:
  UniqueHandle file_;
  bool onDisk_ = false;
  UniqueHandle mapping_;
  // One more than the offset of the next line; 0 until the first writer measures the file.
  volatile LONG64* end_ = nullptr;
};

}  // namespace tessik::journal
