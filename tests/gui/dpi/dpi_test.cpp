// The tool on screens of 96 and 144 DPI. It declares itself DPI-aware, so nothing
// stretches it: at 144 DPI the window and controls must be 1.5 times their design
// (rounded either way), the frame stays where it was designed, and the prompt grows.

#include "session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace gui_tests {
namespace {

using gui::Rect;

int screen_dpi()
{
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

// Bounds allowed to differ by rounding: each field within tolerance of the expected one.
bool within(const Rect& actual, const Rect& expected, int tolerance)
{
    return std::abs(actual.left - expected.left) <= tolerance && std::abs(actual.top - expected.top) <= tolerance
        && std::abs(actual.width - expected.width) <= tolerance
        && std::abs(actual.height - expected.height) <= tolerance;
}

struct PromptLook {
    Rect frame;
    Rect edit;  // in the dialog's client area
    Rect ok;
};

std::ostream& operator<<(std::ostream& out, const PromptLook& look)
{
    return out << "frame " << look.frame << ", edit " << look.edit << ", OK " << look.ok;
}

// The uid prompt of a Write, measured and cancelled.
PromptLook measure_prompt(const Session& session)
{
    gui::click(session.write_button());
    const gui::Prompt prompt = gui::wait_for_prompt(session.pid());
    const PromptLook look{gui::window_rect(prompt.dialog()), gui::rect_in_parent(prompt.edit()),
        gui::rect_in_parent(prompt.ok())};
    prompt.cancel();
    if (!prompt.wait_closed()) {
        throw gui::Timeout("prompt still open after Cancel");
    }
    return look;
}

// The prompt at 96 DPI under Wine, as measured by At96.PromptKeepsItsSize.
const PromptLook prompt_at_96{{0, 0, 321, 126}, {14, 33, 287, 20}, {0, 0, 88, 23}};

void expect_prompt_size(const PromptLook& actual, const PromptLook& expected)
{
    EXPECT_EQ(actual.frame.width, expected.frame.width) << actual;
    EXPECT_EQ(actual.frame.height, expected.frame.height) << actual;
    EXPECT_EQ(actual.edit, expected.edit) << actual;
    EXPECT_EQ(actual.ok.width, expected.ok.width) << actual;
    EXPECT_EQ(actual.ok.height, expected.ok.height) << actual;
}

TEST(At96, PromptKeepsItsSize)
{
    ASSERT_EQ(screen_dpi(), 96) << "this test needs the normal prefix";
    Session session({.simulator = true});
    expect_prompt_size(measure_prompt(session), prompt_at_96);
}

struct Control {
    const char* name;
    int id;
    Rect at_144;
};

// 1.5 times the design: list {5,10 580x303}, buttons {240|456,328 75x25}.
const Control scaled_controls[] = {
    {"list", list_id, {8, 15, 870, 455}},
    {"Write", write_id, {360, 492, 113, 38}},
    {"Read", read_id, {684, 492, 113, 38}},
};

TEST(At144, WindowAndControlsAreOneAndAHalfTimesTheDesign)
{
    ASSERT_EQ(screen_dpi(), 144) << "TESSIK_WINE_DPI=144 did not give a 144-DPI prefix";
    Session session({.simulator = true});
    const Rect frame = gui::window_rect(session.main());
    // Only the size scales; the designed position is kept.
    EXPECT_EQ(frame.left, 425);
    EXPECT_EQ(frame.top, 313);
    EXPECT_TRUE(within(frame, {425, 313, 900, 600}, 2)) << frame;
    for (const Control& control : scaled_controls) {
        const Rect bounds = gui::rect_in_parent(gui::child(session.main(), {.id = control.id}));
        EXPECT_TRUE(within(bounds, control.at_144, 2)) << control.name << " " << bounds;
    }
    // The list must still fit the client area the larger frame leaves.
    const Rect client = gui::client_rect(session.main());
    EXPECT_LE(scaled_controls[0].at_144.left + scaled_controls[0].at_144.width, client.width) << client;
    EXPECT_LE(scaled_controls[0].at_144.top + scaled_controls[0].at_144.height, client.height) << client;
    const int item_height = gui::list_item_height(session.list());
    EXPECT_TRUE(item_height == 19 || item_height == 20) << item_height;
}

TEST(At144, PromptIsLargerThanAt96)
{
    ASSERT_EQ(screen_dpi(), 144) << "TESSIK_WINE_DPI=144 did not give a 144-DPI prefix";
    Session session({.simulator = true});
    const PromptLook look = measure_prompt(session);
    std::cout << "[          ] prompt at 144 DPI: " << look << "\n";
    // Its dialog units follow the larger font: the inside grows by about 1.5, the caption less.
    EXPECT_GE(look.frame.width, prompt_at_96.frame.width * 13 / 10) << look;
    EXPECT_GE(look.frame.height, prompt_at_96.frame.height * 13 / 10) << look;
    EXPECT_GE(look.edit.height, prompt_at_96.edit.height * 13 / 10) << look;
    EXPECT_GE(look.ok.width, prompt_at_96.ok.width * 13 / 10) << look;
    EXPECT_GE(look.ok.height, prompt_at_96.ok.height * 13 / 10) << look;
}

} // namespace
} // namespace gui_tests
