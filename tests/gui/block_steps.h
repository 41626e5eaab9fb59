#pragma once

// A whole Write or Read through the prompts with the default uid, for the suites that
// check what a command ends with rather than each prompt on the way (command_steps.h).

#include "session.h"

#include <string>
#include <vector>

namespace gui_tests {

using Lines = std::vector<std::wstring>;

inline const std::wstring found_line = L"Find: 1 tessik;";
inline const std::wstring write_ok_line = L"Write OK";
inline const std::wstring read_label = L"Data read from the dongle: ";

// Each waits for the command's log lines and returns the whole log.
Lines write_block(const Session& session, int block, const std::wstring& text);
Lines read_block(const Session& session, int block);

} // namespace gui_tests
