/*
 * Pins the exact text that Format puts at %x and that Decimal returns, comparing whole strings.
 */
#include "runtime/format.h"

#include <gtest/gtest.h>

namespace {

// A negative value shows its two's complement bits: -5 is 2^32 - 5, hence FFFFFFFB.
TEST(FormatHex, RendersTheUnsignedPatternInUpperCaseWithoutLeadingZeros) {
  const struct {
    std::int32_t value;
    const wchar_t* expected;
  } cases[] = {{0, L"[0]"},
               {10, L"[A]"},
               {16, L"[10]"},
               {-1, L"[FFFFFFFF]"},
               {-2, L"[FFFFFFFE]"},
               {-5, L"[FFFFFFFB]"},
               {INT32_MIN, L"[80000000]"},
               {0x7FFFFFFF, L"[7FFFFFFF]"}};
  for (const auto& c : cases) EXPECT_EQ(Format(L"[%x]", c.value), c.expected) << c.value;
}

TEST(FormatHex, FillsThePlaceholderInsideALine) {
  EXPECT_EQ(Format(L"Find: %x tessik;", 16), L"Find: 10 tessik;");
  EXPECT_EQ(Format(L"ERROR: %x; see the guide.", -5), L"ERROR: FFFFFFFB; see the guide.");
}

TEST(FormatDecimal, RendersTheUnsignedValueWithoutLeadingZeros) {
  EXPECT_EQ(Decimal(0), L"0");
  EXPECT_EQ(Decimal(65001), L"65001");
  // The largest 32-bit value: read as signed it would print as -1.
  EXPECT_EQ(Decimal(4294967295u), L"4294967295");
}

}  // namespace
