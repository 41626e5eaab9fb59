// The record's file on a real file system (POSIX twin): a line appended is flushed to the
// disk before Append returns, an append the file system refuses half-way leaves the file
// as it was and names the real cause, a device is no record, and a cut-off line is kept
// aside under a name of its own.
#include "console/record_file.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The size of each file flushed, at the moment it was flushed.
std::vector<std::pair<ino_t, off_t>> flushed;

}  // namespace

// Takes the place of the C library's fsync for this program, which the record calls.
extern "C" int fsync(int file) {
  struct stat status {};
  if (fstat(file, &status) == 0) flushed.emplace_back(status.st_ino, status.st_size);
  using Fsync = int (*)(int);
  static const auto real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
  return real(file);
}

namespace {

class RecordFileOnDisk : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("tessik-record-" + std::to_string(getpid()) + "-" +
                                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    path_ = dir_ / "made.csv";
    flushed.clear();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  static std::string Contents(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  std::unique_ptr<RecordFile> Open() {
    std::wstring whyNot;
    auto file = RecordFile::Open(path_.wstring(), whyNot);
    EXPECT_TRUE(file) << testing::PrintToString(whyNot);
    return file;
  }

  std::filesystem::path dir_;
  std::filesystem::path path_;
};

TEST_F(RecordFileOnDisk, AnAppendIsFlushedWholeBeforeItReturns) {
  const auto file = Open();
  ASSERT_TRUE(file);
  ASSERT_EQ(file->Append("header\n"), L"");
  ASSERT_EQ(file->Append("2,5,5001\n"), L"");
  struct stat status {};
  ASSERT_EQ(stat(path_.c_str(), &status), 0);
  // Each append flushed the file once it held the whole line.
  const std::vector<std::pair<ino_t, off_t>> expected = {{status.st_ino, 7}, {status.st_ino, 16}};
  EXPECT_EQ(flushed, expected);
  EXPECT_EQ(Contents(path_), "header\n2,5,5001\n");
}

TEST_F(RecordFileOnDisk, AnAppendRefusedHalfWayIsCutBackAndSaysWhy) {
  const auto file = Open();
  ASSERT_TRUE(file);
  ASSERT_EQ(file->Append("header\n"), L"");
  // The file system takes 3 more bytes, then refuses, as a full disk does.
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto ignored = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  small.rlim_cur = 10;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::wstring why = file->Append("2,5,5001,0,SN-1\n");
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, ignored);
  const std::string reason = std::strerror(EFBIG);
  EXPECT_EQ(why, std::wstring(reason.begin(), reason.end()));
  EXPECT_EQ(Contents(path_), "header\n");
  ASSERT_EQ(file->Append("2,5,5001,0,SN-1\n"), L"");
  EXPECT_EQ(Contents(path_), "header\n2,5,5001,0,SN-1\n");
}

TEST_F(RecordFileOnDisk, CutToLeavesTheFirstBytes) {
  const auto file = Open();
  ASSERT_TRUE(file);
  ASSERT_EQ(file->Append("header\n2,5,50"), L"");
  ASSERT_EQ(file->CutTo(7), L"");
  ASSERT_EQ(file->Append("3\n"), L"");
  EXPECT_EQ(Contents(path_), "header\n3\n");
}

TEST_F(RecordFileOnDisk, ADeviceIsNoRecord) {
  std::wstring whyNot;
  EXPECT_FALSE(ReadRecordFile(L"/dev/null", whyNot));
  EXPECT_EQ(whyNot, L"it names a device, not a file");
  whyNot.clear();
  EXPECT_FALSE(RecordFile::Open(L"/dev/null", whyNot));
  EXPECT_EQ(whyNot, L"it names a device, not a file");
  // A record not made yet reads as empty.
  whyNot.clear();
  EXPECT_EQ(ReadRecordFile(path_.wstring(), whyNot), std::string());
  EXPECT_EQ(whyNot, L"");
}

TEST_F(RecordFileOnDisk, ACutOffLineIsKeptAsideUnderANameOfItsOwn) {
  std::wstring whyNot;
  EXPECT_EQ(KeepAside(path_.wstring(), "3,-11630", whyNot), path_.wstring() + L".cut-off-1");
  EXPECT_EQ(KeepAside(path_.wstring(), "4,-1", whyNot), path_.wstring() + L".cut-off-2");
  EXPECT_EQ(Contents(path_.string() + ".cut-off-1"), "3,-11630");
  EXPECT_EQ(Contents(path_.string() + ".cut-off-2"), "4,-1");
  EXPECT_EQ(flushed.size(), 2u);
}

}  // namespace
