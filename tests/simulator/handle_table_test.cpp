#include "model/handle_table.h"

#include <gtest/gtest.h>

#include <climits>

namespace tessik::sim {
namespace {

// Handles must stay non-negative: after INT32_MAX counting goes on at 1, not at INT32_MIN.
TEST(HandleTable, AfterTheLargestHandleCountingRestartsAtOne) {
  HandleTable handles(INT32_MAX - 1);
  EXPECT_EQ(handles.Open(10), INT32_MAX - 1);
  EXPECT_EQ(handles.Open(11), INT32_MAX);
  EXPECT_EQ(handles.Open(12), 1);
  EXPECT_EQ(handles.Open(13), 2);
  EXPECT_EQ(handles.UidOf(INT32_MAX), 11);
  EXPECT_EQ(handles.UidOf(1), 12);
  EXPECT_EQ(handles.Size(), 4u);
}

}  // namespace
}  // namespace tessik::sim
