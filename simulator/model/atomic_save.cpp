#include "model/atomic_save.h"

namespace tessik::sim {

std::string TemporaryPathFor(const std::string& path) { return path + ".tmp"; }

bool SaveAtomically(FileSystem& files, const std::string& path, std::string_view content, std::string& error,
                    std::optional<std::uint64_t> lastWrite) {
  const std::string temporary = TemporaryPathFor(path);
  if (!files.WriteAndRename(temporary, path, content, lastWrite, error)) {
    files.RemoveFile(temporary);
    return false;
  }
  return true;
}

}  // namespace tessik::sim
