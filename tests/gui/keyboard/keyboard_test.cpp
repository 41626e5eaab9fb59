// Keys and the clipboard, as a user types them. Keys are posted to the control that has
// the focus, so they pass the tool's own loops (the main loop's IsDialogMessageW, the
// prompt's dialog loop, the popup menu's loop). Ctrl+C goes through SendInput with the
// tool in the foreground, because a posted Ctrl is not seen by GetKeyState under Wine.
// The clipboard is read from this process, which shares the tool's Wine desktop.

#include "command_steps.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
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

HWND focus_of(HWND main)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &info)) {
        return nullptr;
    }
    return info.hwndFocus;
}

std::string describe_focus(HWND main)
{
    const HWND focus = focus_of(main);
    return focus == nullptr ? "nothing" : focus == main ? "the main window itself" : gui::describe(focus);
}

// Joins the tool's input state for as long as it lives, so that SetForegroundWindow and
// SetFocus from here act on the tool's windows.
class AttachedInput {
public:
    explicit AttachedInput(HWND main) : tool_(GetWindowThreadProcessId(main, nullptr))
    {
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // AttachThreadInput needs a queue here
        if (!AttachThreadInput(GetCurrentThreadId(), tool_, TRUE)) {
            throw std::runtime_error(gui::last_error_message("AttachThreadInput"));
        }
    }
    ~AttachedInput() { AttachThreadInput(GetCurrentThreadId(), tool_, FALSE); }
    AttachedInput(const AttachedInput&) = delete;
    AttachedInput& operator=(const AttachedInput&) = delete;

private:
    DWORD tool_;
};

// Other tests start windows meanwhile, which take the foreground from the tool; a user's
// keys only ever reach the window in front, so the tool is brought there first. Where its
// focus then goes is the tool's own doing.
void bring_to_front(HWND main)
{
    {
        const AttachedInput attached(main);
        SetForegroundWindow(main);
    }
    gui::sync(main);
}

// Waits until the focus is on expected; a failure names where it is instead. Brought to
// the front again while waiting: a window of another prefix on the same X display can
// take the activation away, and the tool must then put the focus back itself.
void expect_focus(HWND main, HWND expected, const char* when)
{
    EXPECT_TRUE(gui::poll(
        [&] {
            bring_to_front(main);
            return focus_of(main) == expected;
        },
        gui::milliseconds{2000}))
        << when << ": the focus is on " << describe_focus(main) << ", not on " << gui::describe(expected);
}

// A key typed into the tool: posted to the control with the focus, which must be one of its controls.
void type(HWND main, UINT key)
{
    bring_to_front(main);
    const HWND focus = focus_of(main);
    if (focus == nullptr || !IsChild(main, focus)) {
        throw std::runtime_error("no control of the tool has the focus, but " + describe_focus(main));
    }
    press(focus, key);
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

// --- Enter and Esc on the idle window --------------------------------------------------

enum class Starts { nothing, write, read };

struct IdleKeyCase {
    const char* name;
    int tabs;  // Tab presses from the log: 0 log, 1 Write, 2 Read
    UINT key;
    Starts starts;
};

void PrintTo(const IdleKeyCase& c, std::ostream* out)
{
    *out << c.name;
}

const IdleKeyCase idle_key_cases[] = {
    {"EscOnLog", 0, VK_ESCAPE, Starts::nothing},
    {"EnterOnLog", 0, VK_RETURN, Starts::nothing},
    {"EscOnWrite", 1, VK_ESCAPE, Starts::nothing},
    {"EnterOnWrite", 1, VK_RETURN, Starts::write},
    {"EscOnRead", 2, VK_ESCAPE, Starts::nothing},
    {"EnterOnRead", 2, VK_RETURN, Starts::read},
};

class IdleKeyTest : public ::testing::TestWithParam<IdleKeyCase> {};

// Esc never starts anything; Enter presses a focused button, as in a dialog, and nothing else.
TEST_P(IdleKeyTest, OnlyEnterOnAButtonRunsItsCommand)
{
    const IdleKeyCase& c = GetParam();
    Session session({.simulator = true});
    const HWND main = session.main();
    const HWND order[] = {session.list(), session.write_button(), session.read_button()};
    expect_focus(main, order[0], "at start");
    for (int tab = 1; tab <= c.tabs; ++tab) {
        type(main, VK_TAB);
        expect_focus(main, order[tab], "after Tab");
    }
    ASSERT_FALSE(HasFailure());

    if (c.starts == Starts::nothing) {
        // Once more and again: each press must be as harmless as the first.
        for (int i = 0; i < 3; ++i) {
            type(main, c.key);
            Sleep(100);
            gui::sync(main);
            ASSERT_FALSE(gui::find_prompt(session.pid())) << "the key opened a prompt";
        }
        EXPECT_EQ(count_starting(read_lines(session.journal_path()), "TSK_Find "), 0u);
        EXPECT_TRUE(session.log().empty());
        expect_focus(main, order[c.tabs], "after the keys");
    } else {
        type(main, c.key);
        const std::vector<std::wstring> answers = {default_uid, L"4", L"by Enter"};
        const size_t prompts = c.starts == Starts::write ? 3 : 2;
        for (size_t i = 0; i < prompts; ++i) {
            const gui::Prompt prompt = gui::wait_for_prompt(session.pid());
            prompt.answer(answers[i]);
            ASSERT_TRUE(prompt.wait_closed());
        }
        const Lines expected = c.starts == Starts::write ? Lines{found_line, default_uid, write_ok_line}
                                                         : Lines{found_line, read_label};
        EXPECT_EQ(gui::wait_for_list_count(session.list(), static_cast<int>(expected.size())), expected);
        const std::vector<std::string> journal = read_lines(session.journal_path());
        EXPECT_EQ(count_starting(journal, "TSK_Find "), 1u);
        EXPECT_EQ(count_starting(journal, "TSK_Write "), c.starts == Starts::write ? 1u : 0u);
        EXPECT_EQ(count_starting(journal, "TSK_Read "), c.starts == Starts::read ? 1u : 0u);
    }
    const auto exit_code = session.close();
    ASSERT_TRUE(exit_code.has_value());
    EXPECT_EQ(*exit_code, 0u);
}

INSTANTIATE_TEST_SUITE_P(Idle, IdleKeyTest, ::testing::ValuesIn(idle_key_cases),
    [](const auto& test) { return std::string(test.param.name); });

// --- The focus after prompts and boxes ------------------------------------------------

// Tab and Space only, each sent to whatever has the focus: the sequence gets through only
// if the focus comes back to its control after every prompt and box.
TEST(Focus, ReturnsToItsControlAfterPromptsAndErrorBox)
{
    Session session({.simulator = true});
    const HWND main = session.main();
    const HWND list = session.list();
    const HWND write = session.write_button();
    const HWND read = session.read_button();

    expect_focus(main, list, "at start");
    type(main, VK_TAB);
    expect_focus(main, write, "after Tab");
    type(main, VK_SPACE);
    {
        const gui::Prompt prompt = gui::wait_for_prompt(session.pid());
        EXPECT_EQ(gui::text(prompt.label()), L"please input uid : ");
        press(prompt.edit(), VK_ESCAPE);
        ASSERT_TRUE(prompt.wait_closed());
    }
    expect_focus(main, write, "after a cancelled prompt");

    type(main, VK_TAB);
    expect_focus(main, read, "after Tab");
    type(main, VK_SPACE);
    for (const std::wstring& answer : {default_uid, std::wstring(L"0")}) {
        const gui::Prompt prompt = gui::wait_for_prompt(session.pid());
        prompt.answer(answer);
        ASSERT_TRUE(prompt.wait_closed());
    }
    EXPECT_EQ(gui::wait_for_list_count(session.list(), 2).back(), read_label);
    expect_focus(main, read, "after a finished command");

    type(main, VK_TAB);
    expect_focus(main, list, "after Tab from the last control");
    type(main, VK_TAB);
    expect_focus(main, write, "after Tab");
    type(main, VK_SPACE);
    for (const std::wstring& answer : {default_uid, std::wstring(L"12x")}) {
        const gui::Prompt prompt = gui::wait_for_prompt(session.pid());
        prompt.answer(answer);
        ASSERT_TRUE(prompt.wait_closed());
    }
    const gui::MessageBoxWindow box = gui::wait_for_message_box(session.pid());
    EXPECT_EQ(box.text(), L"'12x' is not a valid integer value.");
    box.dismiss();
    ASSERT_TRUE(box.wait_closed());
    expect_focus(main, write, "after the error box");
    type(main, VK_SPACE);
    const gui::Prompt prompt = gui::wait_for_prompt(session.pid());
    prompt.cancel();
    ASSERT_TRUE(prompt.wait_closed());

    const auto exit_code = session.close();
    ASSERT_TRUE(exit_code.has_value());
    EXPECT_EQ(*exit_code, 0u);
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

void send_keys(std::initializer_list<std::pair<WORD, bool>> keys)  // key, released
{
    std::vector<INPUT> inputs;
    for (const auto& [key, released] : keys) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
        input.ki.dwFlags = released ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(input);
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// Ctrl+C typed into the log while the tool is in front with the log focused, then Down:
// once Down has moved the selection, the Ctrl+C before it has been handled as well.
void type_ctrl_c_then_down(HWND main, HWND list)
{
    const AttachedInput attached(main);
    SetForegroundWindow(main);
    SetFocus(list);
    send_keys({{VK_CONTROL, false}, {'C', false}, {'C', true}, {VK_CONTROL, true}, {VK_DOWN, false},
        {VK_DOWN, true}});
    const auto before = gui::send(list, LB_GETCURSEL);
    gui::poll([&] { return gui::send(list, LB_GETCURSEL) != before; }, gui::milliseconds{3000});
}

enum class CopyBy { ctrl_c, wm_copy };

// With a line selected it goes to the clipboard, exactly; with none the clipboard keeps
// what the user had there, as an edit box leaves it.
TEST_F(CopyTest, CtrlCAndWmCopyCopyTheSelectedLineOrLeaveTheClipboard)
{
    const HWND list = session_.list();
    for (const CopyBy by : {CopyBy::ctrl_c, CopyBy::wm_copy}) {
        for (int index = -1; index < static_cast<int>(log_.size()) - 1; ++index) {
            SCOPED_TRACE(testing::Message() << (by == CopyBy::ctrl_c ? "Ctrl+C" : "WM_COPY") << ", line " << index);
            set_clipboard(sentinel);
            gui::send(list, LB_SETCURSEL, static_cast<WPARAM>(index));
            if (by == CopyBy::wm_copy) {
                gui::send(list, WM_COPY);
            } else {
                type_ctrl_c_then_down(session_.main(), list);
                ASSERT_EQ(gui::send(list, LB_GETCURSEL), index + 1) << "the typed keys did not reach the log";
            }
            EXPECT_EQ(clipboard_text(), index < 0 ? sentinel : log_[static_cast<size_t>(index)]);
        }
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
