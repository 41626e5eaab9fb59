// Replacing a file's content in one step.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/file_system.h"

namespace tessik::sim {

// Writes content to a temporary file beside path, then renames it over path,
// so a crash or a failing write leaves the old file intact, never a half one.
// Call it holding path's lock: the temporary name is the same for every process, so
// one left by a process killed mid-save is simply overwritten by the next save.
// lastWrite, when given, becomes the new file's last-write time.
bool SaveAtomically(FileSystem& files, const std::string& path, std::string_view content, std::string& error,
                    std::optional<std::uint64_t> lastWrite = std::nullopt);

std::string TemporaryPathFor(const std::string& path);

}  // namespace tessik::sim
