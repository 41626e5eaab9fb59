// tessik-sim's commands, run on files in memory: what each does to the state file and says.
#include "model/tool.h"

#include <gtest/gtest.h>

#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "case_name.h"
#include "fake_file_system.h"
#include "model/state_format.h"

namespace tessik::sim {
namespace {

using testing::FakeFileSystem;

const std::string kStatePath = "state/state.txt";

struct Step {
  std::vector<std::string> arguments;
  int exitCode;
  std::string out;  // exactly; for errors, a part of what goes to the error stream
};

struct ToolCase {
  const char* name;
  const char* state;  // nullptr: no state file yet
  std::vector<Step> steps;
  const char* dongles;  // the attached dongles afterwards, "uid/hid" separated by spaces
};

class ToolRun : public ::testing::TestWithParam<ToolCase> {
 protected:
  Step Run(const std::vector<std::string>& arguments) {
    std::ostringstream out;
    std::ostringstream err;
    const int code = RunTool(arguments, files, kStatePath, out, err, [](std::chrono::milliseconds) {});
    return {arguments, code, code == kToolDone ? out.str() : err.str()};
  }

  FakeFileSystem files;
};

std::string DonglesOf(const State& state) {
  std::string text;
  for (const Dongle& dongle : state.dongles) {
    text += (text.empty() ? "" : " ") + std::to_string(dongle.uid) + "/" + std::to_string(dongle.hardwareId);
  }
  return text;
}

TEST_P(ToolRun, ChangesTheStateFileAsTheCommandsSay) {
  const ToolCase& c = GetParam();
  if (c.state != nullptr) files.files[kStatePath] = c.state;
  for (const Step& step : c.steps) {
    const Step ran = Run(step.arguments);
    std::string command;
    for (const std::string& argument : step.arguments) command += argument + " ";
    EXPECT_EQ(ran.exitCode, step.exitCode) << command << ran.out;
    if (step.exitCode == kToolDone) {
      EXPECT_EQ(ran.out, step.out) << command;
    } else {
      EXPECT_NE(ran.out.find(step.out), std::string::npos) << command << ran.out;
    }
  }
  const ParseResult parsed = ParseState(files.files[kStatePath]);
  ASSERT_TRUE(parsed.state.has_value()) << parsed.error;
  EXPECT_EQ(DonglesOf(*parsed.state), c.dongles);
  EXPECT_EQ(files.files.count(kStatePath + ".tmp"), 0u);
}

const char* const kEmpty = "tessik-sim-state 1\n";

INSTANTIATE_TEST_SUITE_P(
    Tool, ToolRun,
    ::testing::Values(
        // A bench: one UID, plugged and pulled out again and again, a new hardware ID each time.
        ToolCase{"OneUidOneAfterAnother",
                 kEmpty,
                 {{{"plug", "--uid", "0xBAADF00D"}, 0, "plugged uid=-1163005939 hid=5001\n"},
                  {{"unplug"}, 0, "unplugged uid=-1163005939 hid=5001\n"},
                  {{"plug", "--uid", "-1163005939"}, 0, "plugged uid=-1163005939 hid=5002\n"},
                  {{"unplug", "--hid", "5002"}, 0, "unplugged uid=-1163005939 hid=5002\n"},
                  {{"plug", "--uid", "3131961357"}, 0, "plugged uid=-1163005939 hid=5003\n"}},
                 "-1163005939/5003"},
        ToolCase{"TwoAtOnceAndOneUnpluggedByHardwareId",
                 kEmpty,
                 {{{"plug", "--uid", "1"}, 0, "plugged uid=1 hid=5001\n"},
                  {{"plug", "--uid", "2"}, 0, "plugged uid=2 hid=5002\n"},
                  {{"list"}, 0, "uid=1 hid=5001\nuid=2 hid=5002\n"},
                  {{"unplug", "--hid", "5001"}, 0, "unplugged uid=1 hid=5001\n"}},
                 "2/5002"},
        ToolCase{"AHardwareIdGivenAgainIsTheSameDongleBack",
                 kEmpty,
                 {{{"plug", "--hid", "77", "--uid", "5"}, 0, "plugged uid=5 hid=77\n"},
                  {{"unplug"}, 0, "unplugged uid=5 hid=77\n"},
                  {{"plug", "--uid", "5", "--hid", "77"}, 0, "plugged uid=5 hid=77\n"},
                  {{"plug", "--uid", "6"}, 0, "plugged uid=6 hid=5001\n"}},
                 "5/77 6/5001"},
        // Counted on from the highest given, never back onto one handed out.
        ToolCase{"AGivenHardwareIdAboveTheCountMovesItOn",
                 kEmpty,
                 {{{"plug", "--uid", "5", "--hid", "6000"}, 0, "plugged uid=5 hid=6000\n"},
                  {{"plug", "--uid", "6"}, 0, "plugged uid=6 hid=6001\n"}},
                 "5/6000 6/6001"},
        ToolCase{"AnAttachedHardwareIdIsSkipped",
                 "tessik-sim-state 1\ndongle uid=9 hid=5001\n",
                 {{{"plug", "--uid", "1"}, 0, "plugged uid=1 hid=5002\n"}},
                 "9/5001 1/5002"},
        ToolCase{"AMissingFileStartsAsTheLibraryMakesIt",
                 nullptr,
                 {{{"plug", "--uid", "1"}, 0, "plugged uid=1 hid=5001\n"}},
                 "-1163005939/12648430 1/5001"},
        ToolCase{"UnplugAllOfAMissingFileLeavesNone",
                 nullptr,
                 {{{"unplug"}, 0, "unplugged uid=-1163005939 hid=12648430\n"}, {{"list"}, 0, ""}},
                 ""},
        ToolCase{"GeneratedDonglesAreUnpluggedToo",
                 "tessik-sim-state 1\nattach 2\n",
                 {{{"unplug", "--hid", "1001"}, 0, "unplugged uid=1 hid=1001\n"}},
                 "2/1002"},
        ToolCase{"RefusalsChangeNothing",
                 "tessik-sim-state 1\ndongle uid=1 hid=5001\n",
                 {{{"plug", "--uid", "1"}, kToolRefused, "UID 1 is attached already (hardware ID 5001)"},
                  {{"plug", "--uid", "2", "--hid", "5001"}, kToolRefused, "hardware ID 5001 is attached already"},
                  {{"unplug", "--hid", "5002"}, kToolRefused, "no attached dongle has hardware ID 5002"}},
                 "1/5001"},
        ToolCase{"WrongCommandLinesChangeNothing",
                 kEmpty,
                 {{{}, kToolUsage, "no command given"},
                  {{"plug"}, kToolUsage, "plug needs --uid UID"},
                  {{"plug", "--uid"}, kToolUsage, "--uid needs a value"},
                  {{"plug", "--uid", "1", "--uid", "2"}, kToolUsage, "--uid given twice"},
                  {{"plug", "--uid", "0x100000000"}, kToolUsage, "no 32-bit number"},
                  {{"unplug", "--uid", "1"}, kToolUsage, "unknown option '--uid'"},
                  {{"list", "x"}, kToolUsage, "list takes no arguments"},
                  {{"hold"}, kToolUsage, "hold needs SECONDS"},
                  {{"hold", "-1"}, kToolUsage, "hold needs SECONDS"},
                  {{"hold", "2s"}, kToolUsage, "hold needs SECONDS"},
                  {{"hold", "3601"}, kToolUsage, "hold needs SECONDS"},
                  {{"eject"}, kToolUsage, "unknown command 'eject'"}},
                 ""}),
    testing::CaseName());

TEST(Tool, AnInvalidStateFileIsNeverOverwritten) {
  FakeFileSystem files;
  const std::string broken = "tessik-sim-state 1\ndongle uid=1\n";
  files.files[kStatePath] = broken;
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(RunTool({"plug", "--uid", "2"}, files, kStatePath, out, err, [](auto) {}), kToolStateUnusable);
  EXPECT_EQ(files.files[kStatePath], broken);
  EXPECT_TRUE(files.changes.empty());
  EXPECT_NE(err.str().find("is invalid and left unchanged: line 2"), std::string::npos) << err.str();
}

TEST(Tool, EveryChangeIsSavedUnderTheLockThroughATemporaryFile) {
  FakeFileSystem files;
  files.files[kStatePath] = kEmpty;
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(RunTool({"plug", "--uid", "2"}, files, kStatePath, out, err, [](auto) {}), kToolDone);
  const std::vector<std::string> expected = {"lock " + kStatePath, "read " + kStatePath, "write " + kStatePath + ".tmp",
                                             "rename " + kStatePath + ".tmp " + kStatePath, "unlock " + kStatePath};
  EXPECT_EQ(files.events, expected);
}

TEST(Tool, HoldKeepsTheLockForTheTimeGiven) {
  FakeFileSystem files;
  std::ostringstream out;
  std::ostringstream err;
  std::chrono::milliseconds slept{0};
  bool othersWereKeptOut = false;
  const int code = RunTool({"hold", "7"}, files, kStatePath, out, err, [&](std::chrono::milliseconds pause) {
    slept = pause;
    // Another process, meanwhile: it cannot have the lock.
    auto other =
        std::async(std::launch::async, [&] { return files.Lock(kStatePath, std::chrono::milliseconds(50)).status; });
    othersWereKeptOut = other.get() == LockResult::Status::TimedOut;
  });
  EXPECT_EQ(code, kToolDone) << err.str();
  EXPECT_EQ(slept, std::chrono::seconds(7));
  EXPECT_TRUE(othersWereKeptOut);
  EXPECT_EQ(out.str(), "holding the lock of " + kStatePath + " for 7 s\n");
  EXPECT_EQ(files.Lock(kStatePath, std::chrono::milliseconds(0)).status, LockResult::Status::Ok) << "not let go";
}

TEST(Tool, HoldAnswersWhenAnotherProcessKeepsTheLock) {
  FakeFileSystem files;
  files.lockTimesOut = true;
  std::ostringstream out;
  std::ostringstream err;
  bool slept = false;
  EXPECT_EQ(RunTool({"hold", "1"}, files, kStatePath, out, err, [&](auto) { slept = true; }), kToolStateUnusable);
  EXPECT_FALSE(slept);
  EXPECT_NE(err.str().find("another process has held the lock"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace tessik::sim
