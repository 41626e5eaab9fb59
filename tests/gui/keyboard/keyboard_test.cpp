// Keys and the clipboard. Keys are posted to the control they are meant for: the tool's
// loops (the prompt's dialog loop, the popup menu's loop) must turn them into commands.
// The clipboard is read from this process, which shares the tool's Wine desktop.

#include "block_steps.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace gui_tests {
namespace {

void press(HWND window, UINT key)
{
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16;
    const LPARAM released = (LPARAM{1} << 30) | static_cast<LPARAM>(0x80000000u);
    gui::post(window, WM_KEYDOWN, key, 1 | scan);
    gui::post(window, WM_KEYUP, key, 1 | scan | released);
}

std::string hex(const std::string& bytes)
{
    std::string result;
    for (const unsigned char c : bytes) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", c);
        result += digits;
    }
    return result;
}

size_t count_starting(const std::vector<std::string>& lines, const std::string& start)
{
    size_t count = 0;
    for (const std::string& line : lines) {
        count += line.rfind(start, 0) == 0 ? 1 : 0;
    }
    return count;
}

// --- Enter and Esc in the prompts ---------------------------------------------------

struct PromptKeyCase {
    const char* name;
    int esc_at;  // the prompt (1 to 3) where Esc is pressed; 0: Enter at all three
    Lines log;
};

void PrintTo(const PromptKeyCase& c, std::ostream* out)
{
    *out << c.name;
}

const std::wstring typed_text = L"typed, then Enter";

const PromptKeyCase prompt_key_cases[] = {
    {"EnterAtEachPrompt", 0, {found_line, default_uid, write_ok_line}},
    {"EscAtUid", 1, {found_line}},
    {"EscAtBlock", 2, {found_line, default_uid}},
    {"EscAtData", 3, {found_line, default_uid}},
};

class PromptKeyTest : public ::testing::TestWithParam<PromptKeyCase> {};

// Each prompt gets a text typed in first, so Enter must submit what the box holds.
TEST_P(PromptKeyTest, EnterSubmitsAndEscStopsTheWrite)
{
    const PromptKeyCase& c = GetParam();
    Session session({.simulator = true});
    gui::click(session.write_button());
    const std::wstring typed[] = {default_uid, L"3", typed_text};
    for (int at = 1; at <= 3; ++at) {
        SCOPED_TRACE(testing::Message() << "prompt " << at);
        const gui::Prompt prompt = gui::wait_for_prompt(session.pid());
        gui::send(prompt.edit(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed[at - 1].c_str()));
        press(prompt.edit(), at == c.esc_at ? VK_ESCAPE : VK_RETURN);
        ASSERT_TRUE(prompt.wait_closed()) << "the prompt ignored the key";
        if (at == c.esc_at) {
            break;
        }
    }
    gui::wait_for_list_count(session.list(), static_cast<int>(c.log.size()));
    // The command has either ended or gone on to a prompt by now.
    Sleep(200);
    gui::sync(session.main());
    EXPECT_EQ(session.log(), c.log);
    EXPECT_FALSE(gui::find_prompt(session.pid())) << "another prompt came up";
    EXPECT_TRUE(IsWindowEnabled(session.main()));

    const auto exit_code = session.close();
    ASSERT_TRUE(exit_code.has_value());
    EXPECT_EQ(*exit_code, 0u);
    const std::vector<std::string> journal = read_lines(session.journal_path());
    const size_t writes = count_starting(journal, "TSK_Write ");
    if (c.esc_at == 0) {
        ASSERT_EQ(writes, 1u);
        for (const std::string& line : journal) {
            if (line.rfind("TSK_Write ", 0) == 0) {
                EXPECT_NE(line.find("block=3 text=" + hex(gui::narrow(typed_text)) + " "), std::string::npos) << line;
            }
        }
    } else {
        EXPECT_EQ(writes, 0u);
    }
    // An open dongle is closed also when the command stops at a later prompt.
    EXPECT_EQ(count_starting(journal, "TSK_Open "), c.esc_at == 1 ? 0u : 1u);
    EXPECT_EQ(count_starting(journal, "TSK_Close "), c.esc_at == 1 ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Prompt, PromptKeyTest, ::testing::ValuesIn(prompt_key_cases),
    [](const auto& test) { return std::string(test.param.name); });

// --- Space on a button --------------------------------------------------------------

TEST(Buttons, SpaceStartsTheCommandOfEitherButton)
{
    Session session({.simulator = true});
    for (const int id : {write_id, read_id}) {
        SCOPED_TRACE(testing::Message() << "button " << id);
        const int before = gui::list_count(session.list());
        press(gui::child(session.main(), {.id = id}), VK_SPACE);
        const gui::Prompt prompt = gui::wait_for_prompt(session.pid());
        EXPECT_EQ(gui::text(prompt.label()), L"please input uid : ");
        EXPECT_EQ(gui::list_items(session.list()).back(), found_line);
        EXPECT_EQ(gui::list_count(session.list()), before + 1);
        prompt.cancel();
        ASSERT_TRUE(prompt.wait_closed());
    }
    EXPECT_TRUE(session.close().has_value());
}

// --- Copying the log ----------------------------------------------------------------

const std::wstring sentinel = L"(put here by the test)";

void set_clipboard(const std::wstring& text)
{
    if (!OpenClipboard(nullptr)) {
        throw std::runtime_error(gui::last_error_message("OpenClipboard"));
    }
    EmptyClipboard();
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (memory != nullptr) {
        std::memcpy(GlobalLock(memory), text.c_str(), bytes);
        GlobalUnlock(memory);
        if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) {
            GlobalFree(memory);
        }
    }
    CloseClipboard();
}

std::wstring clipboard_text()
{
    if (!OpenClipboard(nullptr)) {
        throw std::runtime_error(gui::last_error_message("OpenClipboard"));
    }
    std::wstring result = L"(no text)";
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
            result = text;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return result;
}

std::wstring joined(const Lines& lines)
{
    std::wstring text;
    for (const std::wstring& line : lines) {
        text += (text.empty() ? L"" : L"\r\n") + line;
    }
    return text;
}

// A tool with a log of five lines: a Write and a Read.
class CopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        write_block(session_, 2, L"copied");
        log_ = read_block(session_, 2);
        ASSERT_EQ(log_.size(), 5u);
        ASSERT_EQ(log_.back(), read_label + L"copied");
    }

    Session session_{{.simulator = true}};
    Lines log_;
};

TEST_F(CopyTest, WmCopyPutsExactlyTheSelectedLine)
{
    const HWND list = session_.list();
    for (int index = 0; index < static_cast<int>(log_.size()); ++index) {
        SCOPED_TRACE(testing::Message() << "line " << index);
        set_clipboard(sentinel);
        ASSERT_EQ(gui::send(list, LB_SETCURSEL, static_cast<WPARAM>(index)), index);
        gui::send(list, WM_COPY);
        EXPECT_EQ(clipboard_text(), log_[static_cast<size_t>(index)]);
    }
}

HWND find_menu(DWORD process_id)
{
    for (HWND window : gui::top_level_windows(process_id)) {
        if (IsWindowVisible(window) && gui::class_name(window) == L"#32768") {
            return window;
        }
    }
    return nullptr;
}

enum class Copied { selected_line, all_lines, nothing };

struct MenuCase {
    const char* name;
    int selected;          // LB_SETCURSEL; -1: none
    bool from_keyboard;    // WM_CONTEXTMENU with -1 (Shift+F10) instead of a point
    std::vector<UINT> keys;  // posted to the menu window
    Copied copied;
};

void PrintTo(const MenuCase& c, std::ostream* out)
{
    *out << c.name;
}

// The first Down highlights "Copy", the second "Copy all".
const MenuCase menu_cases[] = {
    {"CopyAllWithNothingSelected", -1, false, {VK_DOWN, VK_DOWN, VK_RETURN}, Copied::all_lines},
    {"CopyAllWithALineSelected", 1, true, {VK_DOWN, VK_DOWN, VK_RETURN}, Copied::all_lines},
    {"CopySelectedLine", 3, false, {VK_DOWN, VK_RETURN}, Copied::selected_line},
    {"CopySelectedLineFromKeyboardMenu", 4, true, {VK_DOWN, VK_RETURN}, Copied::selected_line},
    {"EscapeCopiesNothing", 2, false, {VK_ESCAPE}, Copied::nothing},
};

class ContextMenuTest : public CopyTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(ContextMenuTest, ChosenItemCopies)
{
    const MenuCase& c = GetParam();
    const HWND list = session_.list();
    set_clipboard(sentinel);
    gui::send(list, LB_SETCURSEL, static_cast<WPARAM>(c.selected));
    const gui::Rect at = gui::window_rect(list);
    const LPARAM point = c.from_keyboard ? -1 : MAKELPARAM(at.left + 20, at.top + 20);
    gui::post(list, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), point);
    const HWND menu = gui::poll_or_throw([&] { return find_menu(session_.pid()); }, "the popup menu");
    for (const UINT key : c.keys) {
        press(menu, key);
    }
    ASSERT_TRUE(gui::poll([&] { return find_menu(session_.pid()) == nullptr; })) << "the menu is still up";
    gui::sync(list);  // the copy happens after the menu loop returns

    const std::wstring expected = c.copied == Copied::all_lines ? joined(log_)
        : c.copied == Copied::selected_line                  ? log_[static_cast<size_t>(c.selected)]
                                                             : sentinel;
    EXPECT_EQ(clipboard_text(), expected);
    // The window goes on working after the menu.
    EXPECT_EQ(read_block(session_, 2).back(), read_label + L"copied");
}

INSTANTIATE_TEST_SUITE_P(Menu, ContextMenuTest, ::testing::ValuesIn(menu_cases),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace gui_tests
