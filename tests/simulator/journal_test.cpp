#include "model/journal.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "fake_file_system.h"
#include "model/simulator.h"
#include "model/state_format.h"

namespace tessik::sim {
namespace {

using testing::FakeFileSystem;

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class JournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files.files["s.txt"] = "tessik-sim-state 1\ndongle uid=-1163005939 hid=12648430\n";
    journal.SetPath("log.txt");
    sim.SetStatePath("s.txt");
  }
  std::vector<std::string> JournalLines() { return LinesOf(files.files["log.txt"]); }

  FakeFileSystem files;
  Journal journal{files, 7};
  Simulator sim{files, journal};
};

// Other components' tests grep these lines: the exact text is the contract.
TEST_F(JournalTest, OneLinePerCallWithArgumentsResultAndOutputs) {
  std::int32_t hardwareId = 0;
  char buffer[513];
  const std::string tooLong(513, 'A');
  sim.Find();
  const std::int32_t handle = sim.Open(1, -1163005939, &hardwareId);
  sim.Open(2, 5, nullptr);
  sim.Write(handle, 0, "Hi\n");
  sim.Write(handle, 1, "");
  sim.Write(handle, 0, nullptr);
  sim.Write(handle, 0, tooLong.c_str());
  sim.Read(handle, 0, buffer);
  sim.Read(handle, 9, nullptr);
  sim.Close(handle);
  sim.Close(handle);

  std::string first512Hex;
  for (int i = 0; i < 512; ++i) first512Hex += "41";
  EXPECT_EQ(JournalLines(),
            (std::vector<std::string>{
                "TSK_Find pid=7 -> 1",
                "TSK_Open pid=7 mode=1 uid=-1163005939 hardwareId=ptr -> 1 hardwareId=12648430",
                "TSK_Open pid=7 mode=2 uid=5 hardwareId=null -> -2 error=BadMode",
                "TSK_Write pid=7 handle=1 block=0 text=48690A length=3 -> 0",
                "TSK_Write pid=7 handle=1 block=1 text= length=0 -> 0",
                "TSK_Write pid=7 handle=1 block=0 text=null -> -3 error=NullPointer",
                "TSK_Write pid=7 handle=1 block=0 text=" + first512Hex + " length=>512 -> -6 error=TextTooLong",
                "TSK_Read pid=7 handle=1 block=0 buffer=ptr -> 0 text=48690A",
                "TSK_Read pid=7 handle=1 block=9 buffer=null -> -5 error=BadBlock",
                "TSK_Close pid=7 handle=1 -> 0",
                "TSK_Close pid=7 handle=1 -> -4 error=BadHandle",
            }));
}

// The note carries the parser's reason as it gives it (its wording is the state format's tests' concern).
TEST_F(JournalTest, ForcedResultsAndRejectedFilesAreMarked) {
  files.files["s.txt"] = "tessik-sim-state 1\nforce find -5\n";
  sim.Find();
  const std::string broken = "tessik-sim-state 1\nforce find\n";
  files.files["s.txt"] = broken;
  sim.Find();
  const std::string reason = ParseState(broken).error;
  ASSERT_EQ(reason.rfind("line 2: ", 0), 0u) << reason;
  EXPECT_EQ(JournalLines(), (std::vector<std::string>{
                                "TSK_Find pid=7 -> -5 forced=yes",
                                "note pid=7 message=state file s.txt is invalid and left unchanged: " + reason,
                                "TSK_Find pid=7 -> -9 error=StateCorrupt",
                            }));
}

TEST_F(JournalTest, NotesStayOnOneLine) {
  journal.Note("first\nsecond\r\nthird");
  EXPECT_EQ(JournalLines(), std::vector<std::string>{"note pid=7 message=first second  third"});
}

TEST_F(JournalTest, NoPathMeansNoJournal) {
  journal.SetPath({});
  sim.Find();
  journal.Note("unseen");
  EXPECT_FALSE(files.files.contains("log.txt"));
  EXPECT_FALSE(files.files.contains(""));
}

}  // namespace
}  // namespace tessik::sim
