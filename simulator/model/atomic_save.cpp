#include "model/atomic_save.h"

namespace tessik::sim {

std::string temporaryPathFor(const std::string& path, std::uint32_t processId) {
  return path + ".tmp" + std::to_string(processId);
}

bool saveAtomically(FileSystem& files, const std::string& path, std::string_view content,
                    std::uint32_t processId, std::string& error) {
  const std::string temporary = temporaryPathFor(path, processId);
  if (!files.writeFile(temporary, content, error) ||
      !files.replaceFile(temporary, path, error)) {
    files.removeFile(temporary);
    return false;
  }
  return true;
}

}  // namespace tessik::sim
