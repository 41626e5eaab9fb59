// The tool on screens of 96, 120, 144 and 192 DPI, each in a prefix of its own. It
// declares itself DPI-aware, so nothing stretches it: the window, its controls and
// their font must be scaled from the design, the frame stays where it was designed
// unless it would leave the screen's work area, and the prompt grows with the DPI.

#include "session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace gui_tests {
namespace {

using gui::Rect;

int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

struct PromptLook {
  Rect frame;
  Rect edit;  // in the dialog's client area
  Rect ok;
};

std::ostream& operator<<(std::ostream& out, const PromptLook& look) {
  return out << "frame " << look.frame << ", edit " << look.edit << ", OK " << look.ok;
}

// The uid prompt of a Write, measured and cancelled.
PromptLook MeasurePrompt(const Session& session) {
  gui::Click(session.WriteButton());
  const gui::Prompt prompt = gui::WaitForPrompt(session.Pid());
  const PromptLook look{gui::WindowRect(prompt.Dialog()), gui::RectInParent(prompt.Edit()),
                        gui::RectInParent(prompt.Ok())};
  prompt.Cancel();
  if (!prompt.WaitClosed()) {
    throw gui::Timeout("prompt still open after Cancel");
  }
  return look;
}

// The prompt at 96 DPI under Wine, as measured by At96.PromptKeepsItsSize.
const PromptLook kPromptAt96{{0, 0, 321, 126}, {14, 33, 287, 20}, {0, 0, 88, 23}};

// Where the frame must be at one DPI: the design's size scaled, placed where it fits the
// 1280x1024 screen of the tests. The controls, the list's items and the font are the
// design scaled by the rule (designed::Scaled). (Wine 8 answers WM_GETFONT from another
// process with 0: the fonts are checked at each DPI by the form layer's own test, Vcl.Dpi.)
struct Look {
  int dpi;
  Rect frame;
};

const Look kLooks[] = {
    {96, {425, 313, 600, 400}},
    {120, {425, 313, 750, 500}},
    // 425 + 900 would pass the right edge by 45: moved left, not shrunk.
    {144, {380, 313, 900, 600}},
    // 1200x800 from 425,313 would pass the right edge by 345 and the bottom by 89.
    {192, {80, 224, 1200, 800}},
};

Rect ScaledRect(const designed::Box& box, int dpi) {
  const designed::Box scaled = designed::Scaled(box, dpi);
  return {scaled.left, scaled.top, scaled.width, scaled.height};
}

const Look& LookAt(int dpi) {
  for (const Look& look : kLooks) {
    if (look.dpi == dpi) {
      return look;
    }
  }
  throw std::runtime_error("no expected look for " + std::to_string(dpi) + " DPI");
}

void ExpectWindow(const Session& session, const Look& look, const Rect& frame) {
  EXPECT_EQ(gui::WindowRect(session.Main()), frame);
  for (const designed::Control& control : designed::kControls) {
    SCOPED_TRACE(gui::Narrow(control.className) + " " + std::to_string(control.id));
    EXPECT_EQ(gui::RectInParent(session.Control(control)), ScaledRect(control.bounds, look.dpi));
  }
  // The list must still fit the client area the larger frame leaves.
  const Rect list = ScaledRect(designed::kList.bounds, look.dpi);
  const Rect client = gui::ClientRect(session.Main());
  EXPECT_LE(list.left + list.width, client.width) << client;
  EXPECT_LE(list.top + list.height, client.height) << client;
  EXPECT_EQ(gui::ListItemHeight(session.List()), designed::Scaled(designed::kListItemHeight, look.dpi));
}

TEST(At96, PromptKeepsItsSize) {
  ASSERT_EQ(ScreenDpi(), 96) << "this test needs the normal prefix";
  Session session({.simulator = true});
  const PromptLook look = MeasurePrompt(session);
  EXPECT_EQ(look.frame.width, kPromptAt96.frame.width) << look;
  EXPECT_EQ(look.frame.height, kPromptAt96.frame.height) << look;
  EXPECT_EQ(look.edit, kPromptAt96.edit) << look;
  EXPECT_EQ(look.ok.width, kPromptAt96.ok.width) << look;
  EXPECT_EQ(look.ok.height, kPromptAt96.ok.height) << look;
}

// Registered once per DPI prefix (120, 144, 192) and once in the normal one.
TEST(Scaled, WindowControlsAndFontFollowTheScreenDpi) {
  const Look& look = LookAt(ScreenDpi());
  Session session({.simulator = true});
  ExpectWindow(session, look, look.frame);
}

TEST(Scaled, PromptGrowsWithTheScreenDpi) {
  const int dpi = ScreenDpi();
  ASSERT_GT(dpi, 96) << "this test needs a prefix of a higher DPI";
  Session session({.simulator = true});
  const PromptLook look = MeasurePrompt(session);
  std::cout << "[          ] prompt at " << dpi << " DPI: " << look << "\n";
  // Its dialog units follow the larger font: the inside grows about with the DPI, the caption less.
  // At least half the growth of the DPI: the font's size in pixels is rounded.
  const int atLeast = 96 + (dpi - 96) / 2;
  EXPECT_GE(look.frame.width * 96, kPromptAt96.frame.width * atLeast) << look;
  EXPECT_GE(look.frame.height * 96, kPromptAt96.frame.height * atLeast) << look;
  EXPECT_GE(look.edit.height * 96, kPromptAt96.edit.height * atLeast) << look;
  EXPECT_GE(look.ok.width * 96, kPromptAt96.ok.width * atLeast) << look;
  EXPECT_GE(look.ok.height * 96, kPromptAt96.ok.height * atLeast) << look;
}

// A 1366x768 laptop screen at 120 DPI with a taskbar of 40 pixels at the bottom: 313 + 500
// would pass the work area by 85, so the window moves up onto it, keeping its size and its
// designed left edge. (The screen's whole height would leave it under the taskbar.)
TEST(SmallScreen, WindowMovesUpOntoTheWorkArea) {
  ASSERT_EQ(ScreenDpi(), 120) << "this test needs the 120-DPI prefix of the small screen";
  ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), 1366);
  ASSERT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  ASSERT_EQ(work.bottom, 728) << "the display's work area is not set (scripts/wine, TESSIK_WINE_WORKAREA)";
  Session session({.simulator = true});
  const Look& look = LookAt(120);
  ExpectWindow(session, look, {425, 228, 750, 500});
  const Rect placed = gui::WindowRect(session.Main());
  EXPECT_LE(placed.top + placed.height, work.bottom);
}

}  // namespace
}  // namespace gui_tests
