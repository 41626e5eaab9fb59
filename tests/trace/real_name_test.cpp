#include "real_name.h"

#include <gtest/gtest.h>

#include <string>

#include "real_name_cases.h"

namespace tessik::trace {
namespace {

using testing::kFolder;
using testing::kRealNameCases;
using testing::RealNameCase;

class RealNameTest : public ::testing::TestWithParam<RealNameCase> {};

TEST_P(RealNameTest, NamesItsFileOrIsRefused) {
  const RealNameCase& test = GetParam();
  const RealName real = ResolveRealName(test.value, kFolder);
  EXPECT_EQ(static_cast<int>(real.kind), static_cast<int>(test.kind));
  EXPECT_EQ(real.path, test.path);
}

INSTANTIATE_TEST_SUITE_P(Cases, RealNameTest, ::testing::ValuesIn(kRealNameCases));

// The environment cannot hold a zero; one in the value would cut the loaded path short.
TEST(RealName, AZeroInsideIsRefused) {
  EXPECT_EQ(ResolveRealName(std::wstring(L"Tessik.dll\0..\\x", 16), kFolder).kind, RealName::Kind::Refused);
  EXPECT_EQ(ResolveRealName(std::wstring(L"C:\\a\0b", 6), kFolder).kind, RealName::Kind::Refused);
}

}  // namespace
}  // namespace tessik::trace
