#pragma once

#include "model/file_system.h"

namespace tessik::sim {

// FileSystem on the Windows API: wide paths, MoveFileExW for the atomic replace.
class Win32FileSystem : public FileSystem {
 public:
  ReadResult readFile(const std::string& path) override;
  void pause() noexcept override;
  bool writeFile(const std::string& path, std::string_view content, std::string& error) override;
  bool replaceFile(const std::string& from, const std::string& to, std::string& error) override;
  void removeFile(const std::string& path) noexcept override;
  bool appendLine(const std::string& path, std::string_view line) override;
};

}  // namespace tessik::sim
