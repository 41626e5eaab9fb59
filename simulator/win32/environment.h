// Where the state file and the journal are, as the environment says.
#pragma once

#include <string>

namespace tessik::sim {

// Read at every call, so a test can point a running process at other files.

// TESSIK_SIM_STATE, else %LOCALAPPDATA%\TessikSimulator\state.txt (the folder is
// created); empty when neither can be determined.
std::string StatePathFromEnvironment();

// TESSIK_SIM_LOG; empty (journal off) when unset.
std::string JournalPathFromEnvironment();

}  // namespace tessik::sim
