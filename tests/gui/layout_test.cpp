// The main window as designed: classes, captions, bounds, order; and that resizing moves nothing.

#include "command_steps.h"
#include "session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/blocks.h"

namespace gui_tests {
namespace {

using gui::Rect;

Rect ToRect(const designed::Box& box) { return {box.left, box.top, box.width, box.height}; }

struct ChildLook {
  std::wstring className;
  int id;
  std::wstring text;
  Rect bounds;
  friend bool operator==(const ChildLook&, const ChildLook&) = default;
};

void PrintTo(const ChildLook& look, std::ostream* out) {
  *out << gui::Narrow(look.className) << " id " << look.id << " \"" << gui::Narrow(look.text) << "\" " << look.bounds;
}

const Rect kMainBounds = ToRect(designed::kBounds);
const Rect kListBounds = ToRect(designed::kList.bounds);

const std::vector<ChildLook> kDesignedChildren = [] {
  std::vector<ChildLook> looks;
  for (const designed::Control& control : designed::kControls) {
    looks.push_back({control.className, control.id, control.caption, ToRect(control.bounds)});
  }
  return looks;
}();

// Children in z-order, which is creation order and the order Tab walks.
std::vector<ChildLook> ChildrenOf(HWND main) {
  std::vector<ChildLook> looks;
  for (HWND window : gui::Children(main)) {
    looks.push_back({gui::ClassName(window), gui::ControlId(window), gui::Text(window), gui::RectInParent(window)});
  }
  return looks;
}

TEST(MainWindow, LooksAsDesigned) {
  Session session;
  const HWND main = session.Main();

  EXPECT_EQ(gui::ClassName(main), designed::kClassName);
  EXPECT_EQ(gui::Text(main), designed::kCaption);
  EXPECT_EQ(gui::WindowRect(main), kMainBounds);
  EXPECT_EQ(GetParent(main), nullptr);
  EXPECT_EQ(GetWindow(main, GW_OWNER), nullptr);
  EXPECT_EQ(ChildrenOf(main), kDesignedChildren);

  // The list must fit the client area the frame leaves (592x373 under Wine).
  const Rect client = gui::ClientRect(main);
  EXPECT_LE(kListBounds.left + kListBounds.width, client.width) << "client " << client;
  EXPECT_LE(kListBounds.top + kListBounds.height, client.height) << "client " << client;

  const HWND list = session.List();
  EXPECT_EQ(gui::ListItemHeight(list), designed::kListItemHeight);
  // Without it the list shrinks to whole items and loses its designed height.
  EXPECT_TRUE(gui::Style(list) & LBS_NOINTEGRALHEIGHT);
  // The log must keep the order in which lines are added.
  EXPECT_FALSE(gui::Style(list) & LBS_SORT);
}

// The order Windows walks; that a typed Tab walks it is proved in the keyboard suite (Focus.*).
TEST(MainWindow, TabWalksTheControlsInOrderAndAround) {
  Session session;
  const HWND main = session.Main();
  std::vector<HWND> order;
  for (const designed::Control& control : designed::kControls) order.push_back(session.Control(control));

  for (size_t i = 0; i < order.size(); ++i) {
    SCOPED_TRACE(gui::Describe(order[i]));
    EXPECT_EQ(GetNextDlgTabItem(main, order[i], FALSE), order[(i + 1) % order.size()]);
  }
  EXPECT_EQ(GetNextDlgTabItem(main, order.front(), TRUE), order.back());
}

// The width of text in the designed font, measured here: the same Wine, the same fonts.
int TextWidth(const std::wstring& text) {
  HDC screen = GetDC(nullptr);
  HFONT font =
      CreateFontW(designed::kFontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, designed::kFontName);
  const HGDIOBJ old = SelectObject(screen, font);
  SIZE size{};
  GetTextExtentPoint32W(screen, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(screen, old);
  DeleteObject(font);
  ReleaseDC(nullptr, screen);
  return size.cx;
}

// The longest read (a full buffer) is wider than the log: it can be scrolled to, and the log
// neither moves nor scrolls by itself.
TEST(MainWindow, TheWidestLineCanBeScrolledTo) {
  Session session({.libraryBesideExe = FixturePath(Fixture::Fill513)});
  const HWND list = session.List();
  RunCommand(session, Command::Read, {kDefaultUid, L"0"});
  ASSERT_FALSE(HasFatalFailure());
  const std::wstring line = L"Data read from the dongle: " + std::wstring(kReadBufferSize - 1, L'A');
  EXPECT_EQ(SettledLog(session, 2).back(), line);

  const auto extent = static_cast<int>(gui::Send(list, LB_GETHORIZONTALEXTENT));
  EXPECT_GE(extent, TextWidth(line));
  EXPECT_GT(extent, gui::ClientRect(list).width) << "no wider than the log: nothing to scroll";
  // The bar is shown (the list sets the style bit while it is).
  EXPECT_TRUE(gui::Style(list) & WS_HSCROLL);
  EXPECT_EQ(gui::Send(list, LB_GETTOPINDEX), 0);
  EXPECT_EQ(ChildrenOf(session.Main()), kDesignedChildren);
}

TEST(MainWindow, ResizingMovesNothing) {
  Session session;
  const HWND main = session.Main();
  const SIZE sizes[] = {{900, 700}, {300, 200}, {600, 400}, {1200, 150}};
  for (const SIZE size : sizes) {
    SCOPED_TRACE(testing::Message() << "resized to " << size.cx << "x" << size.cy);
    ASSERT_TRUE(SetWindowPos(main, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
    gui::Sync(main);
    // The resize must have happened, or the rest proves nothing.
    EXPECT_EQ(gui::WindowRect(main), (Rect{kMainBounds.left, kMainBounds.top, size.cx, size.cy}));
    EXPECT_EQ(ChildrenOf(main), kDesignedChildren);
  }
}

}  // namespace
}  // namespace gui_tests
