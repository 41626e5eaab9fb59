// The command buttons' row: the window's buttons where the tests' own statement of the
// design has them, and the rule that places one more without coordinates of its own.
#include <gtest/gtest.h>

#include <string>

#include "app/main_form.h"
#include "tests/designed_window.h"

namespace {

TEST(ButtonRow, PlacesTheWindowsButtonsWhereTheDesignHasThem) {
  ASSERT_EQ(kCommandButtons.size(), designed::kButtons.size());
  for (std::size_t i = 0; i < kCommandButtons.size(); ++i) {
    const CommandButton& button = kCommandButtons[i];
    const designed::Control& control = designed::kButtons[i];
    SCOPED_TRACE(testing::PrintToString(std::wstring(control.caption)));
    EXPECT_EQ(button.id, control.id);
    EXPECT_EQ(std::wstring(button.design.caption), control.caption);
    const Bounds& bounds = button.design.bounds;
    EXPECT_EQ(bounds.left, control.bounds.left);
    EXPECT_EQ(bounds.top, control.bounds.top);
    EXPECT_EQ(bounds.width, control.bounds.width);
    EXPECT_EQ(bounds.height, control.bounds.height);
  }
}

// One button more stands between the row's ends, the gaps equal, none overlapping.
TEST(ButtonRow, PlacesAThirdButtonBetweenTheOthersWithEqualGaps) {
  const Bounds first = PlaceInRow(kButtonRow, 0, 3);
  const Bounds middle = PlaceInRow(kButtonRow, 1, 3);
  const Bounds last = PlaceInRow(kButtonRow, 2, 3);
  EXPECT_EQ(first.left, kButtonRow.left);
  EXPECT_EQ(last.left + last.width, kButtonRow.right);
  const int gap = middle.left - (first.left + first.width);
  EXPECT_GT(gap, 0);
  EXPECT_EQ(last.left - (middle.left + middle.width), gap);
  for (const Bounds& bounds : {first, middle, last}) {
    EXPECT_EQ(bounds.top, kButtonRow.top);
    EXPECT_EQ(bounds.width, kButtonRow.buttonWidth);
    EXPECT_EQ(bounds.height, kButtonRow.buttonHeight);
  }
}

// The window's rule and the tests' own agree for a row of any length that fits, so a button
// more needs a caption in the tests' design and no place of its own.
TEST(ButtonRow, PlacesEveryButtonOfALongerRowWhereTheTestsRuleDoes) {
  for (int count = 1; RowHolds(kButtonRow, count); ++count) {
    for (int place = 0; place < count; ++place) {
      SCOPED_TRACE(std::to_string(place) + " of " + std::to_string(count));
      const Bounds bounds = PlaceInRow(kButtonRow, place, count);
      const designed::Box expected =
          designed::ButtonInRow(static_cast<std::size_t>(place), static_cast<std::size_t>(count));
      EXPECT_EQ(bounds.left, expected.left);
      EXPECT_EQ(bounds.top, expected.top);
      EXPECT_EQ(bounds.width, expected.width);
      EXPECT_EQ(bounds.height, expected.height);
    }
  }
}

TEST(ButtonRow, HoldsOnlyAsManyButtonsAsFitSideBySide) {
  const ButtonRowDesign row{.left = 10, .top = 0, .right = 160, .buttonWidth = 50, .buttonHeight = 20};
  EXPECT_TRUE(RowHolds(row, 1));
  EXPECT_TRUE(RowHolds(row, 3));  // touching, not overlapping
  EXPECT_FALSE(RowHolds(row, 4));
  const Bounds alone = PlaceInRow(row, 0, 1);
  EXPECT_EQ(alone.left, row.left);
}

}  // namespace
