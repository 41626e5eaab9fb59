// Replacing a file's content in one step.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/file_system.h"

namespace tessik::sim {

// Writes content to a temporary file beside path, then renames it over path,
// so a crash or a failing write leaves the old file intact, never a half one.
// The temporary name carries the process ID so that two processes never share it.
bool SaveAtomically(FileSystem& files, const std::string& path, std::string_view content, std::uint32_t processId,
                    std::string& error);

std::string TemporaryPathFor(const std::string& path, std::uint32_t processId);

}  // namespace tessik::sim
