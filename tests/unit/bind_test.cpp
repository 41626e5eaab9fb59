// Binding against real libraries through the native loader: each fixture is a
// file named Tessik.dll in a folder of its own, and records each call it gets.
#include "device/head.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The tests share one path: the fixture sets two environment variables, BindFrom fills the global
// entry table from the folder named in the first, and the bound library appends its calls to the
// file named in the second. A test then compares the table, the collected log lines and that file.
// Since the table, LibraryHandle and the environment belong to the whole process, TearDown has to
// undo all of them before the next test starts.
class BindTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name together keep apart tests that run at the same time. A file
    // left by an earlier process with the same id is removed below.
    callLog_ = std::filesystem::temp_directory_path() /
               ("tessik-bind-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name() + ".log");
    std::filesystem::remove(callLog_);
    setenv("TESSIK_FIXTURE_LOG", callLog_.c_str(), 1);
  }
  void BindFrom(const std::string& folder) {
    setenv("TESSIK_LIBRARY_DIR", folder.c_str(), 1);
    // Lines add up over a test: a second BindFrom appends to the same log.
    Bind([this](std::wstring_view line) { log.emplace_back(line); });
  }
  // What reached the library since the last look.
  Lines Calls() {
    // Removing the file after reading makes the next look start empty. If nothing was recorded
    // there is no file, the stream fails to open and the result is an empty list.
    Lines lines;
    std::ifstream file(callLog_);
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    file.close();
    std::filesystem::remove(callLog_);
    return lines;
  }
  void TearDown() override {
    // This also runs when an ASSERT has ended the test early.
    Unbind();
    unsetenv("TESSIK_LIBRARY_DIR");
    unsetenv("TESSIK_FIXTURE_LOG");
    std::filesystem::remove(callLog_);
  }

  std::vector<std::wstring> log;

 private:
  std::filesystem::path callLog_;
};

const std::string kFixtures = TESSIK_FIXTURES_DIR;

void ExpectAllEntriesEmpty() {
  // The lambda is generic because the entries are function pointers of different types.
  ForEachEntry([](const auto& entry, const char* name) { EXPECT_EQ(entry, nullptr) << name; });
}

TEST_F(BindTest, EachEntryReachesItsOwnExport) {
  BindFrom(kFixtures + "/full");
  EXPECT_TRUE(log.empty());
  ASSERT_NE(LibraryHandle, nullptr);
  // An ASSERT inside the lambda would leave just the lambda, so the flag carries the result out
  // and stops the test before a null entry is called.
  bool allBound = true;
  ForEachEntry([&allBound](const auto& entry, const char* name) {
    EXPECT_NE(entry, nullptr) << name;
    allBound = allBound && entry != nullptr;
  });
  ASSERT_TRUE(allBound);

  std::int32_t hardwareId = 0;
  EXPECT_EQ(TSK_Find(), 1);
  EXPECT_EQ(TSK_Open(1, 5, &hardwareId), 7);
  EXPECT_EQ(hardwareId, 0x1234);
  // Writable, so an entry bound to the Read export records instead of crashing.
  char text[kReadBufferSize] = "written";
  EXPECT_EQ(TSK_Write(7, 3, text), 0);
  char buffer[kReadBufferSize] = {};
  EXPECT_EQ(TSK_Read(7, 4, buffer), 0);
  EXPECT_STREQ(buffer, "fixture");
  EXPECT_EQ(TSK_Close(7), 0);
  EXPECT_EQ(Calls(), (Lines{"TSK_Find", "TSK_Open mode=1 uid=5", "TSK_Write handle=7 block=3 text=written",
                            "TSK_Read handle=7 block=4", "TSK_Close handle=7"}));
}

TEST_F(BindTest, LeavesMissingExportsEmptyAndSaysNothing) {
  BindFrom(kFixtures + "/partial");
  EXPECT_TRUE(log.empty());
  EXPECT_NE(LibraryHandle, nullptr);
  // The fixture exports TSK_Find and TSK_Open only.
  ForEachEntry([](const auto& entry, const char* name) {
    const bool exported = std::string_view(name) == "TSK_Find" || std::string_view(name) == "TSK_Open";
    EXPECT_EQ(entry != nullptr, exported) << name;
  });
  ASSERT_NE(TSK_Find, nullptr);
  ASSERT_NE(TSK_Open, nullptr);
  std::int32_t hardwareId = 0;
  TSK_Open(1, 5, &hardwareId);
  TSK_Find();
  EXPECT_EQ(Calls(), (Lines{"TSK_Open", "TSK_Find"}));
}

TEST_F(BindTest, LibraryWithoutEntriesBindsNothingAndSaysNothing) {
  // Its exports only resemble the entry names.
  BindFrom(kFixtures + "/none");
  EXPECT_TRUE(log.empty());
  EXPECT_NE(LibraryHandle, nullptr);
  ExpectAllEntriesEmpty();
}

TEST_F(BindTest, MissingLibraryLogsOneLineAndLeavesTheTableEmpty) {
  BindFrom(kFixtures + "/does-not-exist");
  EXPECT_EQ(log, std::vector<std::wstring>{L"Can not find Tessik.dll"});
  EXPECT_EQ(LibraryHandle, nullptr);
  ExpectAllEntriesEmpty();
}

TEST_F(BindTest, UnbindEmptiesTheTableAndIsHarmlessAfterAFailedLoad) {
  BindFrom(kFixtures + "/full");
  Unbind();
  EXPECT_EQ(LibraryHandle, nullptr);
  ExpectAllEntriesEmpty();

  BindFrom(kFixtures + "/does-not-exist");
  Unbind();  // freeing a library that never loaded does nothing
  EXPECT_EQ(LibraryHandle, nullptr);
}

}  // namespace
