// The frame is moved onto the work area, never shrunk.
#include <gtest/gtest.h>

#include "vcl/core/screen_fit.h"

// Found by argument lookup, so beside Bounds.
static bool operator==(const Bounds& a, const Bounds& b) {
  return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

[[maybe_unused]] static void PrintTo(const Bounds& b, std::ostream* out) {
  *out << b.left << "," << b.top << " " << b.width << "x" << b.height;
}

namespace {

struct FitCase {
  const char* name;
  Bounds window;
  Bounds area;
  Bounds expected;
};

const FitCase kCases[] = {
    {"FitsAsDesigned", {425, 313, 600, 400}, {0, 0, 1280, 1024}, {425, 313, 600, 400}},
    {"TouchesTheEdgesExactly", {680, 624, 600, 400}, {0, 0, 1280, 1024}, {680, 624, 600, 400}},
    // 192 DPI on the tests' screen: 1200x800 reaches past the right and the bottom.
    {"MovedLeftAndUp", {425, 313, 1200, 800}, {0, 0, 1280, 1024}, {80, 224, 1200, 800}},
    // 120 DPI on a laptop whose taskbar takes the bottom 40 pixels.
    {"MovedUpAboveTheTaskbar", {425, 313, 750, 500}, {0, 0, 1366, 728}, {425, 228, 750, 500}},
    {"LargerThanTheArea", {425, 313, 1800, 1200}, {0, 0, 1280, 1024}, {0, 0, 1800, 1200}},
    {"AreaNotAtTheOrigin", {10, 10, 300, 200}, {1280, -100, 1024, 768}, {1280, 10, 300, 200}},
    {"AboveTheArea", {1300, -300, 300, 200}, {1280, -100, 1024, 768}, {1300, -100, 300, 200}},
    {"TaskbarOnTheLeft", {0, 0, 300, 200}, {60, 0, 1220, 1024}, {60, 0, 300, 200}},
};

TEST(ScreenFit, MovesTheWindowJustEnoughToLieInTheWorkArea) {
  for (const FitCase& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MoveInto(c.window, c.area), c.expected);
  }
}

struct CentreCase {
  const char* name;
  Bounds window;  // only its size counts
  Bounds area;
  Bounds expected;
};

const CentreCase kCentreCases[] = {
    {"PrimaryMonitor", {0, 0, 400, 200}, {0, 0, 1280, 1024}, {440, 412, 400, 200}},
    // The owner on a second monitor right of a 1280x1024 primary: not the primary's middle.
    {"SecondMonitor", {440, 412, 400, 200}, {1280, 0, 1920, 1080}, {2040, 440, 400, 200}},
    {"MonitorLeftOfThePrimary", {0, 0, 400, 200}, {-1024, 0, 1024, 768}, {-712, 284, 400, 200}},
    // A taskbar on top takes 40 pixels: centred in what is left.
    {"WorkAreaBelowATopTaskbar", {0, 0, 400, 200}, {0, 40, 1280, 984}, {440, 432, 400, 200}},
    // Taller than the area: the caption stays on it.
    {"TallerThanTheArea", {0, 0, 400, 900}, {0, 0, 1366, 728}, {483, 0, 400, 900}},
};

TEST(ScreenFit, CentresTheWindowOnTheGivenArea) {
  for (const CentreCase& c : kCentreCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CentreIn(c.window, c.area), c.expected);
  }
}

}  // namespace
