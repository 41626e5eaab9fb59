#include "model/atomic_save.h"

namespace tessik::sim {

std::string TemporaryPathFor(const std::string& path) { return path + ".tmp"; }

bool SaveAtomically(FileSystem& files, const std::string& path, std::string_view content, std::string& error,
                    std::optional<std::uint64_t> lastWrite) {
  const std::string temporary = TemporaryPathFor(path);
  if (!files.WriteFile(temporary, content, error)) {
    files.RemoveFile(temporary);
    return false;
  }
  // Best effort: without it the file is only read again once more than needed.
  if (lastWrite) files.SetLastWriteTime(temporary, *lastWrite);
  if (!files.RenameFile(temporary, path, error)) {
    files.RemoveFile(temporary);
    return false;
  }
  return true;
}

}  // namespace tessik::sim
