// A stop asked for during a batch (Ctrl+C, a closed console) takes effect between rows:
// the row begun is written, read back and closed, the rest is left, and the run says so.
#include "batch/interruption.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/operations.h"
#include "console/tessik_commands.h"
#include "runtime/ansi_text.h"
#include "tests/console/recording_output.h"
#include "tests/unit/fake_library.h"

namespace {

// The stop arrives while the second row's text is being written.
int writes = 0;
std::int32_t TSK_API StopDuringTheSecondWrite(std::int32_t handle, std::int32_t block, const char* text) {
  if (++writes == 2) RequestStop();
  return fake::TSK_Write(handle, block, text);
}

Arguments BatchOf(std::wstring file) {
  Arguments arguments;
  arguments.command = TessikCommandOf(L"batch");
  arguments.file = std::move(file);
  return arguments;
}

class Interruption : public testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    ForgetStopRequest();
    writes = 0;
    ASSERT_TRUE(fake::Install());
    fake::Script script;
    script.readFill = "a";  // what every row wrote
    fake::Library().script = script;
    ::TSK_Write = &StopDuringTheSecondWrite;
  }
  void TearDown() override {
    ForgetStopRequest();
    fake::Reset();
  }
  Arguments arguments_ = BatchOf(L"rows.csv");
  const ParsedBatchFile file_ = ParseBatchFile("uid,block,text\n5,0,a\n5,1,a\n5,2,a\n5,3,a\n");
};

TEST_F(Interruption, FinishesTheRowInProgressAndLeavesTheRest) {
  RecordingOutput output;
  EXPECT_EQ(RunBatch(arguments_, file_, kLatin1CodePage, output), ExitCode::Interrupted);
  EXPECT_EQ(output.log, (std::vector<std::wstring>{L"tessik: interrupted before line 4: 2 of 4 rows not done",
                                                   L"2 written, 0 failed"}));
  EXPECT_EQ(writes, 2);
  // The second row was read back too, and every dongle opened was closed.
  EXPECT_EQ(fake::Library().calls.back().Describe(), fake::Called(fake::TSK_Close, 7));
  std::size_t reads = 0;
  for (const fake::Call& call : fake::Library().calls) reads += call.name == "TSK_Read" ? 1 : 0;
  EXPECT_EQ(reads, 2u);
  EXPECT_TRUE(fake::OpensAndClosesBalance(fake::Library().calls));
}

TEST_F(Interruption, IsReportedAlsoWhenQuiet) {
  arguments_.quiet = true;
  arguments_.check = true;
  RequestStop();
  RecordingOutput output;
  EXPECT_EQ(RunBatch(arguments_, file_, kLatin1CodePage, output), ExitCode::Interrupted);
  EXPECT_EQ(output.log, std::vector<std::wstring>{L"tessik: interrupted before line 2: 4 of 4 rows not done"});
  EXPECT_TRUE(fake::Library().calls.empty());
}

TEST(ExitCodeOfAnInterruption, IsTheShellsCodeForCtrlC) { EXPECT_EQ(static_cast<int>(ExitCode::Interrupted), 130); }

}  // namespace
