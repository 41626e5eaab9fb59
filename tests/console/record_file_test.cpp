// The record's file on a real file system (POSIX twin): a line appended is flushed to the
// disk before Append returns, an append the file system refuses half-way leaves the file
// as it was and names the real cause, a device is no record, a cut-off line is kept
// aside under a name of its own, and a record is made whole before the first dongle.
#include "station/record_file.h"
#include "console/station_output.h"
#include "station/record_opening.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/station_command.h"
#include "station/station_record.h"
#include "tests/console/record_columns.h"
#include "tests/console/recording_output.h"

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
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    dir_ = std::filesystem::temp_directory_path() / ("tessik-record-" + std::to_string(getpid()) + "-" + name);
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

class FixedClock final : public StationClock {
 public:
  std::int64_t Milliseconds() override { return 0; }
  void Pause(std::int64_t) override {}
  std::string UtcNow() override { return "2026-12-20T08:00:00Z"; }
};

struct MendCase {
  const char* name;
  std::string before;    // the record's bytes
  std::string after;     // once mended
  std::string aside;     // the cut-off part kept aside, if any
  std::int32_t attempt;  // the dongle whose attempt the record then holds, or 0
};

const std::string kColumns = RecordHeader(NewRecordColumns());
// Records begun by the versions before, as they wrote them.
const std::string kLastHeader = RecordHeader(kReleasedColumns.back());
const std::string kAttempt = "2,5,5001,0,SN-1,,,2026-12-19T10:42:05Z,writing\n";
const std::string kVerified = "2,5,5001,0,SN-1,0,yes,2026-12-19T10:42:09Z,verified\n";
const std::string kBeforeHeader = RecordHeader(kBefore);

const MendCase kMends[] = {
    {"ANewRecordGetsItsHeader", "", kColumns, "", 0},
    {"ACompleteLastLineGetsItsLineEnd", kLastHeader + kAttempt + kVerified.substr(0, kVerified.size() - 1),
     kLastHeader + kAttempt + kVerified, "", 0},
    {"ACutOffOutcomeIsKeptAsideAndItsAttemptStays", kLastHeader + kAttempt + kVerified.substr(0, 30),
     kLastHeader + kAttempt, kVerified.substr(0, 30), 5001},
    {"ACutOffLineOfTheVersionBeforeLeavesAnAttemptForItsDongle", kBeforeHeader + "3,5,5002,0,SN",
     kBeforeHeader + "3,5,5002,0,SN-2,,,2026-12-20T08:00:00Z\n", "3,5,5002,0,SN", 5002},
    {"ACutOffHeaderIsWrittenAgain", kColumns.substr(0, 10), kColumns, kColumns.substr(0, 10), 0},
    {"ACutOffLineOfARowInHexLeavesAnAttemptWithItsBytes", kColumns + "4,5,5003,0,,",
     kColumns + RecordText({.line = 4,
                            .uid = 5,
                            .hardwareId = 5003,
                            .block = 0,
                            .text = L"",
                            .hex = L"6C696E650D0A",
                            .result = std::nullopt,
                            .outcome = Outcome::Writing,
                            .time = "2026-12-20T08:00:00Z"},
                           NewRecordColumns(), {}),
     "4,5,5003,0,,", 5003},
};

class MendRecordTest : public RecordFileOnDisk, public testing::WithParamInterface<MendCase> {};

TEST_P(MendRecordTest, LeavesAWholeRecordAndKeepsWhatWasCutOff) {
  const MendCase& c = GetParam();
  {
    std::ofstream file(path_, std::ios::binary);
    file << c.before;
  }
  const ParsedBatchFile rows = ParseBatchFile("uid,block,text,hex\n5,0,SN-1\n5,0,SN-2\n5,0,,6C696E650D0A\n");
  ParsedRecord parsed = ParseRecord(c.before, rows.rows);
  ASSERT_EQ(parsed.problems, std::vector<std::wstring>{});
  const auto file = Open();
  ASSERT_TRUE(file);
  FixedClock clock;
  RecordingOutput output;
  StationOutput console(output, /*json=*/false, /*quiet=*/false);
  SayingsSeen view(console);
  EXPECT_EQ(MendRecord({.record = path_.wstring()}, parsed, *file, clock, view), L"");
  EXPECT_EQ(Contents(path_), c.after);
  const std::wstring aside = path_.wstring() + L".cut-off-1";
  EXPECT_EQ(std::filesystem::exists(aside), !c.aside.empty());
  if (!c.aside.empty()) {
    EXPECT_EQ(Contents(aside), c.aside);
    EXPECT_EQ(output.log,
              std::vector<std::wstring>{L"tessik: " + path_.wstring() + L": the last line was cut off; it is kept in " +
                                        aside + L" and the record goes on without it"});
    // The window's words as well: without the console's name.
    EXPECT_EQ(view.said, std::vector<std::wstring>{output.log[0].substr(std::wstring_view(L"tessik: ").size())});
  }
  EXPECT_EQ(c.attempt != 0 && parsed.record.AttemptOn(c.attempt) != nullptr, c.attempt != 0);
  // What is on the disk reads as what the station goes on with.
  const ParsedRecord again = ParseRecord(Contents(path_), rows.rows);
  EXPECT_EQ(again.problems, std::vector<std::wstring>{});
  EXPECT_EQ(again.record.Lines().size(), parsed.record.Lines().size());
  EXPECT_TRUE(again.cutOff.empty() && !again.needsLineEnd);
}

INSTANTIATE_TEST_SUITE_P(Mends, MendRecordTest, testing::ValuesIn(kMends),
                         [](const testing::TestParamInfo<MendCase>& param) { return std::string(param.param.name); });

}  // namespace
