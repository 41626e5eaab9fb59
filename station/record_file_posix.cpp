#include "station/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "batch/utf8.h"

namespace {

std::wstring Reason(int error) {
  const std::string text = std::strerror(error);
  return std::wstring(text.begin(), text.end());
}

int Descriptor(void* handle) { return static_cast<int>(reinterpret_cast<std::intptr_t>(handle)); }

constexpr const wchar_t* kDevice = L"it names a device, not a file";

bool IsFile(int file) {
  struct stat status {};
  return fstat(file, &status) == 0 && S_ISREG(status.st_mode);
}

// Writes all of bytes: 0, or the errno that stopped it (ENOSPC when the disk took nothing).
int WriteAll(int file, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t done = write(file, bytes.data(), bytes.size());
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) return errno;
    if (done == 0) return ENOSPC;
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
  return 0;
}

}  // namespace

std::optional<std::string> ReadRecordFile(const std::wstring& path, std::wstring& whyNot) {
  const int file = open(ToUtf8(path).c_str(), O_RDONLY);
  if (file < 0) {
    if (errno == ENOENT) return std::string();
    whyNot = Reason(errno);
    return std::nullopt;
  }
  if (!IsFile(file)) {
    whyNot = kDevice;
    close(file);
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

std::optional<std::wstring> KeepAside(const std::wstring& path, std::string_view bytes, std::wstring& whyNot) {
  for (int number = 1; number <= 999; ++number) {
    const std::wstring name = path + L".cut-off-" + std::to_wstring(number);
    const int file = open(ToUtf8(name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (file < 0 && errno == EEXIST) continue;
    if (file < 0) {
      whyNot = Reason(errno);
      return std::nullopt;
    }
    int error = WriteAll(file, bytes);
    if (error == 0 && fsync(file) != 0) error = errno;
    close(file);
    if (error == 0) return name;
    whyNot = Reason(error);
    return std::nullopt;
  }
  whyNot = L"there are 999 files of cut-off lines beside it already";
  return std::nullopt;
}

std::unique_ptr<RecordFile> RecordFile::Open(const std::wstring& path, std::wstring& whyNot) {
  const int file = open(ToUtf8(path).c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
  if (file < 0) {
    whyNot = Reason(errno);
    return nullptr;
  }
  if (!IsFile(file)) {
    whyNot = kDevice;
    close(file);
    return nullptr;
  }
  return std::unique_ptr<RecordFile>(new RecordFile(reinterpret_cast<void*>(static_cast<std::intptr_t>(file))));
}

RecordFile::~RecordFile() { close(Descriptor(handle_)); }

std::wstring RecordFile::Append(std::string_view bytes) {
  const int file = Descriptor(handle_);
  struct stat before {};
  if (fstat(file, &before) != 0) return Reason(errno);
  if (const int error = WriteAll(file, bytes); error != 0) {
    const std::wstring cut = CutTo(static_cast<std::uint64_t>(before.st_size));
    return Reason(error) + (cut.empty() ? L"" : L"; the part written could not be cut off again: " + cut);
  }
  if (fsync(file) != 0) return Reason(errno);
  return {};
}

std::wstring RecordFile::CutTo(std::uint64_t length) {
  const int file = Descriptor(handle_);
  if (ftruncate(file, static_cast<off_t>(length)) != 0 || fsync(file) != 0) return Reason(errno);
  return {};
}
