#include "model/atomic_save.h"

namespace tessik::sim {

std::string TemporaryPathFor(const std::string& path, std::uint32_t processId) {
  return path + ".tmp" + std::to_string(processId);
}

bool SaveAtomically(FileSystem& files, const std::string& path, std::string_view content, std::uint32_t processId,
                    std::string& error) {
  const std::string temporary = TemporaryPathFor(path, processId);
  if (!files.WriteFile(temporary, content, error) || !files.RenameFile(temporary, path, error)) {
    files.RemoveFile(temporary);
    return false;
  }
  return true;
}

}  // namespace tessik::sim
