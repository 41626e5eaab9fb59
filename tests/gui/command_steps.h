#pragma once

// Runs Write and Read through the real prompts, checking each prompt on the way.

#include "session.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace gui_tests {

enum class Command { write, read };

// What the prompt is answered with; nullopt clicks Cancel.
using Answer = std::optional<std::wstring>;

std::wstring library_error_line(const char* hex);

// Clicks the command's button and answers its prompts in order (uid, block, and for
// Write the data). Each prompt must show its caption, text, proposal, 255 limit and be
// modal. Fewer answers than prompts: the rest is not waited for.
// before_answer(i) runs while prompt i is up, before it is answered.
void run_command(const Session& session, Command command, const std::vector<Answer>& answers,
    const std::function<void(size_t)>& before_answer = {});

// Lets a finished command settle: no dialog left, the window answers, a late extra line shows.
std::vector<std::wstring> settled_log(const Session& session, size_t at_least);

} // namespace gui_tests
