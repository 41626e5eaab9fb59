// The one way the GUI tests run a command of the list: through the real prompts, each checked on the way.
#pragma once

#include "session.h"

#include "app/commands.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace gui_tests {

using Lines = std::vector<std::wstring>;

// The window's commands as the product lists them: what each asks comes from the list,
// what its prompts and lines look like from these tests.
using Command = CommandId;

// What the prompt is answered with; nullopt clicks Cancel.
using Answer = std::optional<std::wstring>;

inline const std::wstring kFoundLine = L"Find: 1 tessik;";
inline const std::wstring kWriteOkLine = L"Write OK";
inline const std::wstring kReadLabel = L"Data read from the dongle: ";

std::wstring LibraryErrorLine(const char* hex);

// Clicks the command's button and answers the prompts its row of the list names, in
// order (uid, block, data). Each prompt must show its caption, text, proposal, the text limit and be
// modal. Fewer answers than prompts: the rest is not waited for.
// beforeAnswer(i) runs while prompt i is up, before it is answered.
void RunCommand(const Session& session, Command command, const std::vector<Answer>& answers,
                const std::function<void(size_t)>& beforeAnswer = {});

// A whole Write or Read with the default uid, for the tests that check what a command
// ends with: each waits for the command's log lines and returns the whole log.
Lines WriteBlock(const Session& session, int block, const std::wstring& text);
Lines ReadBlock(const Session& session, int block);

// Lets a finished command settle: no dialog left, the window answers, a late extra line
// shows. No throw on a missing line: the caller's comparison shows the whole log.
Lines SettledLog(const Session& session, size_t atLeast, gui::milliseconds timeout = gui::kDefaultTimeout);

}  // namespace gui_tests
