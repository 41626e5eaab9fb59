// The FileSystem on the real disk. Declared once, defined twice: model/std_file_system.cpp on the standard
// library (the model's tests), win32/win32_file_system.cpp on the Windows API (Tessik.dll).
#pragma once

#include "model/file_system.h"

namespace tessik::sim {

class DiskFileSystem : public FileSystem {
 public:
  LockResult Lock(const std::string& path, std::chrono::milliseconds timeout) override;
  ReadResult ReadFile(const std::string& path) override;
  void Pause() noexcept override;
  bool WriteAndRename(const std::string& temporary, const std::string& path, std::string_view content,
                      std::optional<std::uint64_t> lastWrite, std::string& error) override;
  void RemoveFile(const std::string& path) noexcept override;
  bool AppendLine(const std::string& path, std::string_view line) override;
  std::optional<FileStamp> StampOf(const std::string& path) override;
  std::uint64_t Now() override;
  std::optional<std::uint64_t> SaveCount(const std::string& path) override;
  bool CountSave(const std::string& path) override;
};

}  // namespace tessik::sim
