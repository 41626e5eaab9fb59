#pragma once

// Runs Write and Read through the real prompts, checking each prompt on the way:
// the one way the GUI tests drive a command.

#include "session.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace gui_tests {

using Lines = std::vector<std::wstring>;

enum class Command { write, read };

// What the prompt is answered with; nullopt clicks Cancel.
using Answer = std::optional<std::wstring>;

inline const std::wstring found_line = L"Find: 1 tessik;";
inline const std::wstring write_ok_line = L"Write OK";
inline const std::wstring read_label = L"Data read from the dongle: ";

std::wstring library_error_line(const char* hex);

// Clicks the command's button and answers its prompts in order (uid, block, and for
// Write the data). Each prompt must show its caption, text, proposal, 255 limit and be
// modal. Fewer answers than prompts: the rest is not waited for.
// before_answer(i) runs while prompt i is up, before it is answered.
void run_command(const Session& session, Command command, const std::vector<Answer>& answers,
    const std::function<void(size_t)>& before_answer = {});

// A whole Write or Read with the default uid, for the tests that check what a command
// ends with: each waits for the command's log lines and returns the whole log.
Lines write_block(const Session& session, int block, const std::wstring& text);
Lines read_block(const Session& session, int block);

// Lets a finished command settle: no dialog left, the window answers, a late extra line
// shows. No throw on a missing line: the caller's comparison shows the whole log.
Lines settled_log(const Session& session, size_t at_least, gui::milliseconds timeout = gui::default_timeout);

} // namespace gui_tests
