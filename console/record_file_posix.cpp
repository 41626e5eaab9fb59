/*
 * Reads the record in one pass and appends to it through a descriptor that a RecordFile owns from
 * Open to its destructor. Failures come back as the text of errno, so an empty string from Append
 * means that the line was written and synced.
 */
#include "console/record_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "console/utf8.h"

namespace {

std::wstring Reason(int error) {
  const std::string text = std::strerror(error);
  return std::wstring(text.begin(), text.end());
}

// Open stores the descriptor's number itself in the pointer, so handle_ must not be dereferenced.
int Descriptor(void* handle) { return static_cast<int>(reinterpret_cast<std::intptr_t>(handle)); }

}  // namespace

std::optional<std::string> ReadRecordFile(const std::wstring& path, std::wstring& whyNot) {
  const int file = open(ToUtf8(path).c_str(), O_RDONLY);
  if (file < 0) {
    // A missing directory gives ENOENT too; Open then reports it when it cannot create the file.
    if (errno == ENOENT) return std::string();
    whyNot = Reason(errno);
    return std::nullopt;
  }
  std::string bytes;
  char chunk[4096];
  for (;;) {
    const ssize_t got = read(file, chunk, sizeof chunk);
    if (got < 0) {
      whyNot = Reason(errno);
      close(file);
      return std::nullopt;
    }
    if (got == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  close(file);
  return bytes;
}

std::unique_ptr<RecordFile> RecordFile::Open(const std::wstring& path, std::wstring& whyNot) {
  const int file = open(ToUtf8(path).c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
  if (file < 0) {
    whyNot = Reason(errno);
    return nullptr;
  }
  return std::unique_ptr<RecordFile>(new RecordFile(reinterpret_cast<void*>(static_cast<std::intptr_t>(file))));
}

RecordFile::~RecordFile() { close(Descriptor(handle_)); }

std::wstring RecordFile::Append(std::string_view bytes) {
  const ssize_t done = write(Descriptor(handle_), bytes.data(), bytes.size());
  if (done < 0) return Reason(errno);
  if (static_cast<std::size_t>(done) != bytes.size()) return L"the disk took only part of the line";
  // After write alone the bytes may still be in the system's cache, where a power cut would lose
  // them.
  if (fsync(Descriptor(handle_)) != 0) return Reason(errno);
  return {};
}
