// The tool under Windows set to other languages: the system code page follows the
// locale Wine runs with (a prefix each), and the text of that language must reach
// the library in that code page's bytes, read back unchanged, and a character the
// code page cannot hold must be refused with a message that names the code page.

#include "command_steps.h"
#include "session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gui_tests {
namespace {

struct CodePage {
    unsigned number;
    std::wstring text;        // of that language
    std::string text_bytes;   // as hex, in that code page
    wchar_t wide_character;   // two bytes where the code page has such, one otherwise
    std::string wide_bytes;
};

// Thai is in none of them.
const wchar_t outside = L'\u0E01';

const CodePage code_pages[] = {
    {932, L"\u65E5\u672C\u8A9E\u30C6\u30AD\u30B9\u30C8", "93FA967B8CEA8365834C83588367", L'\u65E5', "93FA"},
    {936, L"\u4E2D\u6587\u6587\u672C", "D6D0CEC4CEC4B1BE", L'\u4E2D', "D6D0"},
    {1251, L"\u041F\u0440\u0438\u0432\u0435\u0442", "CFF0E8E2E5F2", L'\u0416', "C6"},
};

const CodePage& system_code_page()
{
    for (const CodePage& page : code_pages) {
        if (page.number == GetACP()) {
            return page;
        }
    }
    throw std::runtime_error("no cases for the code page " + std::to_string(GetACP())
        + ": is TESSIK_WINE_LOCALE set?");
}

std::string repeat(const std::string& text, size_t times)
{
    std::string result;
    for (size_t i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

// The text= and length= of the session's last TSK_Write.
std::string last_write(const Session& session)
{
    std::string found;
    for (const JournalEntry& entry : session.journal()) {
        if (entry.event == "TSK_Write") {
            found = entry.line;
        }
    }
    const size_t text = found.find(" text=");
    const size_t end = found.find(" ->");
    return text == std::string::npos || end == std::string::npos ? found : found.substr(text + 1, end - text - 1);
}

void answer(const Session& session, const std::wstring& value)
{
    const gui::Prompt prompt = gui::wait_for_prompt(session.pid());
    prompt.answer(value);
    ASSERT_TRUE(prompt.wait_closed());
}

TEST(CodePage, TextOfTheLanguageIsWrittenInItsBytesAndReadsBack)
{
    const CodePage& page = system_code_page();
    Session session({.simulator = true});
    const std::wstring long_text(255, page.wide_character);
    const struct {
        const char* name;
        int block;
        std::wstring text;
        std::string bytes;
    } cases[] = {
        {"words", 1, page.text, page.text_bytes},
        // The prompt's limit is 255 characters; in a double-byte code page that is 510 bytes, all of them sent.
        {"at the limit", 2, long_text, repeat(page.wide_bytes, 255)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(write_block(session, c.block, c.text).back(), write_ok_line);
        EXPECT_EQ(last_write(session),
            "text=" + c.bytes + " length=" + std::to_string(c.bytes.size() / 2));
        EXPECT_EQ(read_block(session, c.block).back(), read_label + c.text);
    }
    EXPECT_EQ(session.close(), std::optional<DWORD>(0));
}

TEST(CodePage, ACharacterItCannotHoldIsRefusedNamingTheCodePage)
{
    const CodePage& page = system_code_page();
    Session session({.simulator = true});
    gui::click(session.write_button());
    answer(session, default_uid);
    answer(session, L"0");
    answer(session, page.text + outside);
    const gui::MessageBoxWindow box = gui::wait_for_message_box(session.pid());
    const std::wstring text = box.text();
    EXPECT_NE(text.find(L"code page (" + std::to_wstring(page.number) + L")"), std::wstring::npos)
        << gui::narrow(text);
    EXPECT_NE(text.find(L"nothing was written"), std::wstring::npos) << gui::narrow(text);
    box.dismiss();
    ASSERT_TRUE(box.wait_closed());
    for (const JournalEntry& entry : session.journal()) {
        EXPECT_NE(entry.event, "TSK_Write") << entry.line;
    }
    EXPECT_EQ(session.close(), std::optional<DWORD>(0));
}

} // namespace
} // namespace gui_tests
