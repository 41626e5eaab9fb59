// The main window as designed: classes, captions, bounds, order; and that resizing moves nothing.

#include "command_steps.h"
#include "session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gui_tests {
namespace {

using gui::Rect;

const Rect main_bounds{425, 313, 600, 400};
const Rect list_bounds{5, 10, 580, 303};
const Rect write_bounds{240, 328, 75, 25};
const Rect read_bounds{456, 328, 75, 25};

struct ChildLook {
    std::wstring class_name;
    int id;
    std::wstring text;
    Rect bounds;
    friend bool operator==(const ChildLook&, const ChildLook&) = default;
};

void PrintTo(const ChildLook& look, std::ostream* out)
{
    *out << gui::narrow(look.class_name) << " id " << look.id << " \"" << gui::narrow(look.text) << "\" "
         << look.bounds;
}

const std::vector<ChildLook> designed_children = {
    {L"ListBox", list_id, L"", list_bounds},
    {L"Button", write_id, L"Write", write_bounds},
    {L"Button", read_id, L"Read", read_bounds},
};

// Children in z-order, which is creation order and the order Tab walks.
std::vector<ChildLook> children_of(HWND main)
{
    std::vector<ChildLook> looks;
    for (HWND window : gui::children(main)) {
        looks.push_back({gui::class_name(window), gui::control_id(window), gui::text(window),
            gui::rect_in_parent(window)});
    }
    return looks;
}

TEST(MainWindow, LooksAsDesigned)
{
    Session session;
    const HWND main = session.main();

    EXPECT_EQ(gui::class_name(main), main_class);
    EXPECT_EQ(gui::text(main), main_caption);
    EXPECT_EQ(gui::window_rect(main), main_bounds);
    EXPECT_EQ(GetParent(main), nullptr);
    EXPECT_EQ(GetWindow(main, GW_OWNER), nullptr);
    EXPECT_EQ(children_of(main), designed_children);

    // The list must fit the client area the frame leaves (592x373 under Wine).
    const Rect client = gui::client_rect(main);
    EXPECT_LE(list_bounds.left + list_bounds.width, client.width) << "client " << client;
    EXPECT_LE(list_bounds.top + list_bounds.height, client.height) << "client " << client;

    const HWND list = session.list();
    EXPECT_EQ(gui::list_item_height(list), 13);
    // Without it the list shrinks to whole items and loses its designed height.
    EXPECT_TRUE(gui::style(list) & LBS_NOINTEGRALHEIGHT);
    // The log must keep the order in which lines are added.
    EXPECT_FALSE(gui::style(list) & LBS_SORT);
}

// The order Windows walks; that a typed Tab walks it is proved in the keyboard suite (Focus.*).
TEST(MainWindow, TabGoesListWriteReadAndAround)
{
    Session session;
    const HWND main = session.main();
    const HWND list = session.list();
    const HWND write = session.write_button();
    const HWND read = session.read_button();

    EXPECT_EQ(GetNextDlgTabItem(main, list, FALSE), write);
    EXPECT_EQ(GetNextDlgTabItem(main, write, FALSE), read);
    EXPECT_EQ(GetNextDlgTabItem(main, read, FALSE), list);
    EXPECT_EQ(GetNextDlgTabItem(main, list, TRUE), read);
}

// The width of text in the designed font, measured here: the same Wine, the same fonts.
int text_width(const std::wstring& text)
{
    HDC screen = GetDC(nullptr);
    HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"MS Sans Serif");
    const HGDIOBJ old = SelectObject(screen, font);
    SIZE size{};
    GetTextExtentPoint32W(screen, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(screen, old);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);
    return size.cx;
}

// A read of 512 characters is wider than the log: it can be scrolled to, and the log
// neither moves nor scrolls by itself.
TEST(MainWindow, TheWidestLineCanBeScrolledTo)
{
    Session session({.library_beside_exe = fixture(Fixture::fill513)});
    const HWND list = session.list();
    run_command(session, Command::read, {default_uid, L"0"});
    ASSERT_FALSE(HasFatalFailure());
    const std::wstring line = L"Data read from the dongle: " + std::wstring(512, L'A');
    EXPECT_EQ(settled_log(session, 2).back(), line);

    const auto extent = static_cast<int>(gui::send(list, LB_GETHORIZONTALEXTENT));
    EXPECT_GE(extent, text_width(line));
    EXPECT_GT(extent, gui::client_rect(list).width) << "no wider than the log: nothing to scroll";
    // The bar is shown (the list sets the style bit while it is).
    EXPECT_TRUE(gui::style(list) & WS_HSCROLL);
    EXPECT_EQ(gui::send(list, LB_GETTOPINDEX), 0);
    EXPECT_EQ(children_of(session.main()), designed_children);
}

TEST(MainWindow, ResizingMovesNothing)
{
    Session session;
    const HWND main = session.main();
    const SIZE sizes[] = {{900, 700}, {300, 200}, {600, 400}, {1200, 150}};
    for (const SIZE size : sizes) {
        SCOPED_TRACE(testing::Message() << "resized to " << size.cx << "x" << size.cy);
        ASSERT_TRUE(SetWindowPos(main, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
        gui::sync(main);
        // The resize must have happened, or the rest proves nothing.
        EXPECT_EQ(gui::window_rect(main), (Rect{main_bounds.left, main_bounds.top, size.cx, size.cy}));
        EXPECT_EQ(children_of(main), designed_children);
    }
}

} // namespace
} // namespace gui_tests
