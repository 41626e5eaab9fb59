// The record's file on the disk: read whole when the station starts, then appended to
// line by line, each line on the disk before Append returns, so that a station killed at
// any moment leaves every line it showed. Win32 and POSIX twins.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/station.h"

// The file's bytes; empty when there is no such file yet; nothing and why when it cannot be read.
std::optional<std::string> ReadRecordFile(const std::wstring& path, std::wstring& whyNot);

class RecordFile final : public RecordSink {
 public:
  // Opens the file for appending, creating it when needed: nothing and why when it cannot.
  static std::unique_ptr<RecordFile> Open(const std::wstring& path, std::wstring& whyNot);
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  std::wstring Append(std::string_view bytes) override;

 private:
  explicit RecordFile(void* handle) : handle_(handle) {}
  void* handle_;  // a HANDLE, or a file descriptor's number
};
