// The record's file on the disk: read whole when the station starts, then appended to
// line by line, each line on the disk before Append returns, so that a station killed at
// any moment leaves every line it showed. An append that fails leaves the file as it was.
// Win32 and POSIX twins.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "station/station.h"

// The file's bytes; empty when there is no such file yet; nothing and why when it cannot
// be read or is a device (NUL, /dev/null), not a file.
std::optional<std::string> ReadRecordFile(const std::wstring& path, std::wstring& whyNot);

// Writes bytes into a file of its own beside path (path.cut-off-1, -2, ...), on the disk
// before it returns: its name, or nothing and why not.
std::optional<std::wstring> KeepAside(const std::wstring& path, std::string_view bytes, std::wstring& whyNot);

class RecordFile final : public RecordSink {
 public:
  // Opens the file for appending, creating it when needed: nothing and why when it cannot.
  static std::unique_ptr<RecordFile> Open(const std::wstring& path, std::wstring& whyNot);
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // All the bytes, or none: a part written is cut off again. "" or the system's reason.
  std::wstring Append(std::string_view bytes) override;
  // Cuts the file to its first length bytes, on the disk before it returns: "" or why not.
  std::wstring CutTo(std::uint64_t length);

 private:
  explicit RecordFile(void* handle) : handle_(handle) {}
  void* handle_;  // a HANDLE, or a file descriptor's number
};
