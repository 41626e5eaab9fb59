// A batch row's library calls: TSK_Find once for the batch and again only after an open
// failed, and each row written and read back through opens of their own.
#include "batch/row_steps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/tessik_commands.h"
#include "device/head.h"
#include "runtime/ansi_text.h"
#include "tests/console/recording_output.h"
#include "tests/unit/fake_library.h"

namespace {

// Dongle 9 is not attached.
std::int32_t TSK_API OpenAllBut9(std::int32_t mode, std::int32_t uid, std::int32_t* hardwareId) {
  if (uid != 9) return fake::TSK_Open(mode, uid, hardwareId);
  // The refused open does not reach the fake, so it is logged here by hand; otherwise the call
  // list would lack "Open9".
  fake::Call call;
  call.name = "TSK_Open";
  call.numbers = {mode, uid};
  call.pointer = hardwareId;
  call.result = -1;
  fake::Library().calls.push_back(call);
  return -1;
}

// Reduces the fake's call log to short words, so that a test can compare the whole order of calls
// at once.
std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (const fake::Call& call : fake::Library().calls) {
    // "Find", "Write", ..., and "Open5" with its UID.
    const std::string name = call.name.size() > 4 ? call.name.c_str() + 4 : call.name.c_str();
    // numbers holds the mode and then the UID, hence index 1.
    names.push_back(name == "Open" ? name + std::to_string(call.numbers.at(1)) : name);
  }
  return names;
}

TEST(RunBatch, FindsOnceAndAgainOnlyAfterAnOpenFailed) {
  fake::Reset();
  ASSERT_TRUE(fake::Install());
  fake::Script script;
  // The read-back must give the text of the rows, or they would fail as mismatches and not count
  // as written.
  script.readFill = "a";
  fake::Library().script = script;
  ::TSK_Open = &OpenAllBut9;
  Arguments arguments;
  arguments.command = TessikCommandOf(L"batch");
  arguments.file = L"rows.csv";
  RecordingOutput output;
  const ParsedBatchFile file = ParseBatchFile("uid,block,text\n5,0,a\n9,0,a\n5,1,a\n5,2,a\n");
  // One failed row decides the exit code, although the batch goes on and writes the rows after it.
  EXPECT_EQ(RunBatch(arguments, file, kLatin1CodePage, output), ExitCode::LibraryError);
  const std::vector<std::string> expected = {
      "Find",  "Open5", "Write", "Close", "Open5", "Read",  "Close",  // a verified row: 6 calls after the find
      "Open9",                                                        // not attached
      "Find",  "Open5", "Write", "Close", "Open5", "Read",  "Close",  // counted again after the failed open
      "Open5", "Write", "Close", "Open5", "Read",  "Close",
  };
  // The whole list is compared: 1 find and 6 calls, the failed open, 1 find and 6 calls, then 6
  // calls without a find because the open before them succeeded.
  EXPECT_EQ(Names(), expected);
  EXPECT_EQ(output.log.back(), L"3 written, 1 failed");
  EXPECT_TRUE(fake::OpensAndClosesBalance(fake::Library().calls));
  fake::Reset();
}

TEST(RunBatch, WithNoDongleEveryRowCountsAgainAndOpensNothing) {
  fake::Reset();
  ASSERT_TRUE(fake::Install());
  fake::Library().script["TSK_Find"] = 0;
  Arguments arguments;
  arguments.command = TessikCommandOf(L"batch");
  arguments.file = L"rows.csv";
  RecordingOutput output;
  EXPECT_EQ(RunBatch(arguments, ParseBatchFile("uid,block,text\n5,0,a\n5,1,a\n"), kLatin1CodePage, output),
            ExitCode::LibraryError);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Find", "Find"}));
  EXPECT_EQ(output.log.front(), L"rows.csv: line 2: no dongle is attached");
  fake::Reset();
}

TEST(ReadBackRow, RefusesAReadBackFromAnotherDongle) {
  fake::Reset();
  ASSERT_TRUE(fake::Install());
  fake::Script script;
  script.readFill = "a";
  fake::Library().script = script;
  const BatchRow row{.line = 2, .uid = L"5", .block = L"0", .text = L"a"};
  const BlockRun written = WriteRow(row, kLatin1CodePage);
  ASSERT_EQ(written.failure, Failure::None);
  // This ID, 4660 in decimal, travels in the BlockRun to ReadBackRow, which compares its own open
  // with it.
  EXPECT_EQ(written.outcome.answers.hardwareId, 0x1234);
  // The same call passes while the ID is unchanged, so the failure below can come from the new ID
  // alone.
  EXPECT_EQ(ReadBackRow(row, kLatin1CodePage, written).failure, Failure::None);
  fake::Library().script.hardwareId = 0x4321;  // another dongle of the same UID
  // The text read would still match; 0x4321, 17185 in decimal, is what makes this a mismatch.
  const BlockRun other = ReadBackRow(row, kLatin1CodePage, written);
  EXPECT_EQ(other.failure, Failure::Mismatch);
  EXPECT_EQ(other.message, L"the read-back opened another dongle (hardware ID 17185, written 4660)");
  // The refused read-back has opened a dongle too and must close it.
  EXPECT_TRUE(fake::OpensAndClosesBalance(fake::Library().calls));
  fake::Reset();
}

TEST(WriteRow, LetsTheCallerRefuseTheDongleBeforeAnythingIsWritten) {
  fake::Reset();
  ASSERT_TRUE(fake::Install());
  const BatchRow row{.line = 2, .uid = L"5", .block = L"0", .text = L"a"};
  std::int32_t seen = 0;
  // The callback runs between the open and the write. Returning false skips the write but not the
  // close, as the call list below shows.
  WriteRow(row, kLatin1CodePage, [&seen](std::int32_t hardwareId) {
    seen = hardwareId;
    return false;
  });
  EXPECT_EQ(seen, 0x1234);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Open5", "Close"}));
  fake::Reset();
}

}  // namespace
