#include "block_steps.h"

namespace gui_tests {

namespace {

// Waits for the next prompt, answers it and waits until it is gone.
void answer_prompt(const Session& session, const std::wstring& value)
{
    const gui::Prompt prompt = gui::wait_for_prompt(session.pid());
    prompt.answer(value);
    if (!prompt.wait_closed()) {
        throw gui::Timeout("prompt still open after OK");
    }
}

} // namespace

Lines write_block(const Session& session, int block, const std::wstring& text)
{
    const int before = gui::list_count(session.list());
    gui::click(session.write_button());
    answer_prompt(session, default_uid);
    answer_prompt(session, std::to_wstring(block));
    answer_prompt(session, text);
    return gui::wait_for_list_count(session.list(), before + 3);
}

Lines read_block(const Session& session, int block)
{
    const int before = gui::list_count(session.list());
    gui::click(session.read_button());
    answer_prompt(session, default_uid);
    answer_prompt(session, std::to_wstring(block));
    return gui::wait_for_list_count(session.list(), before + 2);
}

} // namespace gui_tests
