// Binding against real libraries through the native loader: each fixture is a
// file named Tessik.dll in a folder of its own.
#include "head.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

class BindTest : public testing::Test {
 protected:
  void BindFrom(const std::string& folder) {
    setenv("TESSIK_LIBRARY_DIR", folder.c_str(), 1);
    Bind([this](std::wstring_view line) { log.emplace_back(line); });
  }
  void TearDown() override {
    Unbind();
    unsetenv("TESSIK_LIBRARY_DIR");
  }

  std::vector<std::wstring> log;
};

const std::string kFixtures = TESSIK_FIXTURES_DIR;

TEST_F(BindTest, ResolvesAllFiveEntriesWithoutALogLine) {
  BindFrom(kFixtures + "/full");
  EXPECT_TRUE(log.empty());
  ASSERT_NE(LibraryHandle, nullptr);
  ASSERT_NE(TSK_Find, nullptr);
  ASSERT_NE(TSK_Open, nullptr);
  ASSERT_NE(TSK_Close, nullptr);
  ASSERT_NE(TSK_Write, nullptr);
  ASSERT_NE(TSK_Read, nullptr);
  // The entries are the library's own functions, not some other symbol.
  std::int32_t hardwareId = 0;
  EXPECT_EQ(TSK_Find(), 1);
  EXPECT_EQ(TSK_Open(1, 5, &hardwareId), 7);
  EXPECT_EQ(hardwareId, 0x1234);
}

TEST_F(BindTest, LeavesMissingExportsEmptyAndSaysNothing) {
  BindFrom(kFixtures + "/partial");
  EXPECT_TRUE(log.empty());
  EXPECT_NE(LibraryHandle, nullptr);
  EXPECT_NE(TSK_Find, nullptr);
  EXPECT_NE(TSK_Open, nullptr);
  EXPECT_EQ(TSK_Close, nullptr);
  EXPECT_EQ(TSK_Write, nullptr);
  EXPECT_EQ(TSK_Read, nullptr);
}

TEST_F(BindTest, LibraryWithoutEntriesBindsNothingAndSaysNothing) {
  BindFrom(kFixtures + "/none");
  EXPECT_TRUE(log.empty());
  EXPECT_NE(LibraryHandle, nullptr);
  EXPECT_EQ(TSK_Find, nullptr);
  EXPECT_EQ(TSK_Read, nullptr);
}

TEST_F(BindTest, MissingLibraryLogsOneLineAndLeavesTheTableEmpty) {
  BindFrom(kFixtures + "/does-not-exist");
  EXPECT_EQ(log, std::vector<std::wstring>{L"Can not find Tessik.dll"});
  EXPECT_EQ(LibraryHandle, nullptr);
  EXPECT_EQ(TSK_Find, nullptr);
  EXPECT_EQ(TSK_Open, nullptr);
}

TEST_F(BindTest, UnbindEmptiesTheTableAndIsHarmlessAfterAFailedLoad) {
  BindFrom(kFixtures + "/full");
  Unbind();
  EXPECT_EQ(LibraryHandle, nullptr);
  EXPECT_EQ(TSK_Find, nullptr);
  EXPECT_EQ(TSK_Write, nullptr);

  BindFrom(kFixtures + "/does-not-exist");
  Unbind();  // freeing a library that never loaded does nothing
  EXPECT_EQ(LibraryHandle, nullptr);
}

}  // namespace
