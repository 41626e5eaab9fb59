// tessik-sim's commands on the state file, without Windows: its main hands over the arguments.
#pragma once

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "model/file_system.h"

namespace tessik::sim {

// Exit codes of tessik-sim, as simulator/README.md lists them.
enum ToolExit : int {
  kToolDone = 0,
  kToolRefused = 1,        // the UID or hardware ID is attached already, or no dongle has that hardware ID
  kToolUsage = 2,          // the command line is wrong
  kToolStateUnusable = 3,  // the state file cannot be locked, read, parsed or saved; it is unchanged
};

inline constexpr int kMaxHoldSeconds = 3600;

// arguments: without the program's name. Every command takes the state file's lock
// first and lets go of it before it returns, as the library's calls do.
int RunTool(const std::vector<std::string>& arguments, FileSystem& files, const std::string& statePath,
            std::ostream& out, std::ostream& err, const std::function<void(std::chrono::milliseconds)>& sleep);

}  // namespace tessik::sim
