#include "model/simulator.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "case_name.h"
#include "device/blocks.h"
#include "fake_file_system.h"
#include "model/state_format.h"
#include "tests/entry_points_listed.h"

namespace tessik::sim {
namespace {

using testing::FakeFileSystem;

constexpr std::int32_t Code(ErrorCode error) { return ToResult(error); }

const std::string kStatePath = "state/state.txt";
const std::string kLogPath = "log.txt";
// State files written out, as people and other programs write them by hand.
const std::string kHeader = "tessik-sim-state 1\n";
const std::string kOneDongle = kHeader + "dongle uid=-1163005939 hid=12648430\n";

// One "process": its own handles and journal, sharing the files with others.
struct Process {
  explicit Process(FileSystem& files, std::uint32_t id = 42) : journal(files, id), simulator(files, journal) {
    journal.SetPath(kLogPath);
    simulator.SetStatePath(kStatePath);
  }
  Journal journal;
  Simulator simulator;
};

class SimulatorTest : public ::testing::Test {
 protected:
  // As an editor saves it: now, on the file system's clock.
  void SetState(const std::string& text) {
    files.files[kStatePath] = text;
    files.StampOf(kStatePath);
  }
  std::string StateText() { return files.files[kStatePath]; }
  State ParsedState() {
    const ParseResult parsed = ParseState(StateText());
    EXPECT_TRUE(parsed.state.has_value()) << parsed.error;
    return parsed.state.value_or(State{});
  }
  std::string JournalText() { return files.files[kLogPath]; }

  std::int32_t OpenDefault() {
    std::int32_t hardwareId = 0;
    return sim.Open(1, kDefaultUid, &hardwareId);
  }
  std::string ReadBlock(std::int32_t handle, std::int32_t block) {
    std::vector<char> buffer(kReadBufferSize, '\x5A');
    EXPECT_EQ(sim.Read(handle, block, buffer.data()), 0);
    return std::string(buffer.data());
  }

  FakeFileSystem files;
  Process process{files};
  Simulator& sim = process.simulator;
};

// --- Find ---------------------------------------------------------------------------------

TEST_F(SimulatorTest, MissingStateFileIsCreatedWithTheDefaultDongle) {
  EXPECT_EQ(sim.Find(), 1);
  EXPECT_EQ(ParsedState(), DefaultState());
  std::int32_t hardwareId = 0;
  EXPECT_GE(sim.Open(1, -1163005939, &hardwareId), 0);
  EXPECT_EQ(hardwareId, 12648430);
  EXPECT_NE(JournalText().find("note pid=42 message=created state file state/state.txt"), std::string::npos);
}

// A failing call on a missing state file answers its code and creates nothing: a negative
// result changes nothing. The first call that succeeds creates the file.
struct MissingFileCase {
  const char* name;
  std::function<std::int32_t(Simulator&)> call;
  ErrorCode expected;
};

class MissingFile : public SimulatorTest, public ::testing::WithParamInterface<MissingFileCase> {};

TEST_P(MissingFile, AFailingCallCreatesNoStateFile) {
  EXPECT_EQ(GetParam().call(sim), Code(GetParam().expected));
  EXPECT_FALSE(files.files.contains(kStatePath));
  EXPECT_TRUE(files.changes.empty());
  EXPECT_EQ(JournalText().find("created state file"), std::string::npos);
  EXPECT_EQ(sim.Find(), 1);
  EXPECT_EQ(ParsedState(), DefaultState());
}

TEST_F(SimulatorTest, AFailingCallOnAStateFileDeletedMeanwhileCreatesNone) {
  const std::int32_t handle = OpenDefault();
  ASSERT_GE(handle, 0);
  files.files.erase(kStatePath);
  char buffer[kReadBufferSize];
  EXPECT_EQ(sim.Read(handle, kLastBlock + 1, buffer), Code(ErrorCode::BadBlock));
  EXPECT_EQ(sim.Write(handle, 0, nullptr), Code(ErrorCode::NullPointer));
  EXPECT_FALSE(files.files.contains(kStatePath));
  EXPECT_EQ(sim.Close(handle), 0);
  EXPECT_EQ(ParsedState(), DefaultState());
}

INSTANTIATE_TEST_SUITE_P(
    Simulator, MissingFile,
    ::testing::Values(
        MissingFileCase{"OpenBadMode",
                        [](Simulator& s) {
                          std::int32_t hid = 0;
                          return s.Open(2, kDefaultUid, &hid);
                        },
                        ErrorCode::BadMode},
        MissingFileCase{"OpenNullHardwareId", [](Simulator& s) { return s.Open(1, kDefaultUid, nullptr); },
                        ErrorCode::NullPointer},
        MissingFileCase{"OpenUnknownUid",
                        [](Simulator& s) {
                          std::int32_t hid = 0;
                          return s.Open(1, 12345, &hid);
                        },
                        ErrorCode::UnknownUid},
        MissingFileCase{"CloseUnknownHandle", [](Simulator& s) { return s.Close(7); }, ErrorCode::BadHandle},
        MissingFileCase{"WriteUnknownHandle", [](Simulator& s) { return s.Write(7, 0, "x"); }, ErrorCode::BadHandle},
        MissingFileCase{"ReadUnknownHandle",
                        [](Simulator& s) {
                          char buffer[kReadBufferSize];
                          return s.Read(7, 0, buffer);
                        },
                        ErrorCode::BadHandle}),
    testing::CaseName());

struct FindCase {
  const char* name;
  std::string state;
  std::int32_t expected;
};

class FindCount : public SimulatorTest, public ::testing::WithParamInterface<FindCase> {};

TEST_P(FindCount, CountsTheAttachedDongles) {
  SetState(GetParam().state);
  EXPECT_EQ(sim.Find(), GetParam().expected);
  EXPECT_EQ(StateText(), GetParam().state) << "Find must not rewrite the file";
}

INSTANTIATE_TEST_SUITE_P(Simulator, FindCount,
                         ::testing::Values(FindCase{"NoDongle", kHeader, 0},
                                           FindCase{"AttachZero", kHeader + "attach 0\n", 0},
                                           FindCase{"One", kOneDongle, 1},
                                           FindCase{"Attach16", kHeader + "attach 16\n", 16},
                                           FindCase{"ExplicitPlusGenerated", kOneDongle + "attach 2\n", 3}),
                         testing::CaseName());

// --- Open ---------------------------------------------------------------------------------

TEST_F(SimulatorTest, OpenFillsTheHardwareIdOfTheDongleWithThatUid) {
  SetState(kOneDongle + "attach 5\n");
  std::int32_t hardwareId = 0;
  EXPECT_GE(sim.Open(1, 4, &hardwareId), 0);
  EXPECT_EQ(hardwareId, 1004);
  EXPECT_GE(sim.Open(1, static_cast<std::int32_t>(0xBAADF00Du), &hardwareId), 0);
  EXPECT_EQ(hardwareId, kDefaultHardwareId);
  EXPECT_EQ(sim.OpenHandleCount(), 2u);
}

struct OpenErrorCase {
  const char* name;
  std::int32_t mode;
  std::int32_t uid;
  bool nullHardwareId;
  ErrorCode expected;
};

class OpenError : public SimulatorTest, public ::testing::WithParamInterface<OpenErrorCase> {};

TEST_P(OpenError, AnswersItsCodeAndOpensNothing) {
  SetState(kOneDongle);
  std::int32_t hardwareId = 0x5A5A5A5A;
  const OpenErrorCase& c = GetParam();
  EXPECT_EQ(sim.Open(c.mode, c.uid, c.nullHardwareId ? nullptr : &hardwareId), Code(c.expected));
  EXPECT_EQ(hardwareId, 0x5A5A5A5A);
  EXPECT_EQ(sim.OpenHandleCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Simulator, OpenError,
    ::testing::Values(OpenErrorCase{"UnknownUid", 1, 12345, false, ErrorCode::UnknownUid},
                      OpenErrorCase{"UidOffByOne", 1, kDefaultUid + 1, false, ErrorCode::UnknownUid},
                      OpenErrorCase{"ModeZero", 0, kDefaultUid, false, ErrorCode::BadMode},
                      OpenErrorCase{"ModeTwo", 2, kDefaultUid, false, ErrorCode::BadMode},
                      OpenErrorCase{"ModeNegative", -1, kDefaultUid, false, ErrorCode::BadMode},
                      OpenErrorCase{"NullHardwareId", 1, kDefaultUid, true, ErrorCode::NullPointer}),
    testing::CaseName());

TEST_F(SimulatorTest, OpenOfAnAbsentDongleFailsWhenNoneIsAttached) {
  SetState(kHeader);
  std::int32_t hardwareId = 0;
  EXPECT_EQ(sim.Open(1, kDefaultUid, &hardwareId), Code(ErrorCode::UnknownUid));
}

// --- Handles ------------------------------------------------------------------------------

TEST_F(SimulatorTest, HandlesAreNonNegativeAndUniqueAmongOpenOnes) {
  SetState(kOneDongle + "attach 3\n");
  std::set<std::int32_t> open;
  std::int32_t hardwareId = 0;
  for (int i = 0; i < 40; ++i) {
    const std::int32_t handle = sim.Open(1, i % 2 == 0 ? kDefaultUid : 3, &hardwareId);
    ASSERT_GE(handle, 0);
    EXPECT_TRUE(open.insert(handle).second) << "handle " << handle << " given twice";
  }
  for (auto it = open.begin(); it != open.end();) {  // close every other one
    EXPECT_EQ(sim.Close(*it), 0);
    it = open.erase(it);
    if (it != open.end()) ++it;
  }
  for (int i = 0; i < 40; ++i) {
    const std::int32_t handle = sim.Open(1, kDefaultUid, &hardwareId);
    ASSERT_GE(handle, 0);
    EXPECT_TRUE(open.insert(handle).second) << "handle " << handle << " given twice";
  }
  EXPECT_EQ(sim.OpenHandleCount(), open.size());
}

TEST_F(SimulatorTest, AClosedHandleStaysInvalidAfterTheNextOpen) {
  SetState(kOneDongle);
  const std::int32_t first = OpenDefault();
  ASSERT_EQ(sim.Close(first), 0);
  const std::int32_t second = OpenDefault();
  EXPECT_NE(second, first);
  EXPECT_EQ(sim.Write(first, 0, "stale"), Code(ErrorCode::BadHandle));
  EXPECT_EQ(sim.Close(first), Code(ErrorCode::BadHandle));
}

TEST_F(SimulatorTest, HandlesArePerProcess) {
  SetState(kOneDongle);
  Process other(files, 43);
  const std::int32_t handle = OpenDefault();
  char buffer[kReadBufferSize];
  EXPECT_EQ(other.simulator.Read(handle, 0, buffer), Code(ErrorCode::BadHandle));
  EXPECT_EQ(other.simulator.Close(handle), Code(ErrorCode::BadHandle));
  EXPECT_EQ(sim.Close(handle), 0);
}

// --- Close --------------------------------------------------------------------------------

TEST_F(SimulatorTest, CloseReleasesTheHandleExactlyOnce) {
  SetState(kOneDongle);
  const std::int32_t handle = OpenDefault();
  ASSERT_EQ(sim.OpenHandleCount(), 1u);
  EXPECT_EQ(sim.Close(handle), 0);
  EXPECT_EQ(sim.OpenHandleCount(), 0u);
  EXPECT_EQ(sim.Close(handle), Code(ErrorCode::BadHandle));
  char buffer[kReadBufferSize];
  EXPECT_EQ(sim.Read(handle, 0, buffer), Code(ErrorCode::BadHandle));
}

TEST_F(SimulatorTest, CloseOfAnUnknownHandleChangesNothing) {
  SetState(kOneDongle);
  const std::int32_t handle = OpenDefault();
  for (const std::int32_t unknown : {0, -1, handle + 1, INT32_MAX, INT32_MIN}) {
    EXPECT_EQ(sim.Close(unknown), Code(ErrorCode::BadHandle)) << unknown;
  }
  EXPECT_EQ(sim.OpenHandleCount(), 1u);
  EXPECT_EQ(sim.Write(handle, 0, "still open"), 0);
}

// --- Write and Read -----------------------------------------------------------------------

TEST_F(SimulatorTest, WriteReplacesOneBlockAndReadReturnsIt) {
  SetState(kOneDongle);
  const std::int32_t handle = OpenDefault();
  EXPECT_EQ(sim.Write(handle, 2, "hello"), 0);
  EXPECT_EQ(sim.Write(handle, 2, "hi"), 0);  // the whole block, not a prefix, is replaced
  EXPECT_EQ(sim.Write(handle, 4, "last"), 0);
  EXPECT_EQ(ReadBlock(handle, 2), "hi");
  EXPECT_EQ(ReadBlock(handle, 4), "last");
  for (const std::int32_t untouched : {0, 1, 3}) EXPECT_EQ(ReadBlock(handle, untouched), "");
  EXPECT_EQ(ParsedState().dongles[0].blocks[2], "hi");
}

TEST_F(SimulatorTest, EmptyTextEmptiesTheBlock) {
  SetState(kOneDongle + "block 1 414243\n");
  const std::int32_t handle = OpenDefault();
  EXPECT_EQ(ReadBlock(handle, 1), "ABC");
  EXPECT_EQ(sim.Write(handle, 1, ""), 0);
  EXPECT_EQ(ReadBlock(handle, 1), "");
}

TEST_F(SimulatorTest, WritesGoToTheDongleOfTheHandle) {
  SetState(kOneDongle + "attach 2\n");
  std::int32_t hardwareId = 0;
  const std::int32_t two = sim.Open(1, 2, &hardwareId);
  const std::int32_t one = sim.Open(1, 1, &hardwareId);
  EXPECT_EQ(sim.Write(two, 0, "for two"), 0);
  EXPECT_EQ(sim.Write(one, 0, "for one"), 0);
  const State state = ParsedState();
  EXPECT_EQ(state.FindDongle(2)->blocks[0], "for two");
  EXPECT_EQ(state.FindDongle(1)->blocks[0], "for one");
  EXPECT_EQ(state.FindDongle(kDefaultUid)->blocks[0], "");
}

TEST_F(SimulatorTest, EveryNonZeroByteSurvivesWriteAndRead) {
  SetState(kOneDongle);
  const std::int32_t handle = OpenDefault();
  std::string text;
  for (int value = 1; value < 256; ++value) text.push_back(static_cast<char>(value));
  ASSERT_EQ(sim.Write(handle, 3, text.c_str()), 0);
  EXPECT_EQ(ReadBlock(handle, 3), text);
}

// 512 and 513 written out here on purpose: the maker's block and buffer, which kBlockSize
// must keep, stated apart from it.
TEST_F(SimulatorTest, Exactly512BytesFillTheBlockAndReadStopsAt513) {
  SetState(kOneDongle);
  const std::int32_t handle = OpenDefault();
  const std::string full(512, 'x');
  ASSERT_EQ(sim.Write(handle, 0, full.c_str()), 0);

  std::vector<char> buffer(600, '\x5A');
  ASSERT_EQ(sim.Read(handle, 0, buffer.data()), 0);
  EXPECT_EQ(std::string(buffer.data(), 512), full);
  EXPECT_EQ(buffer[512], '\0');
  for (std::size_t i = 513; i < buffer.size(); ++i) {
    ASSERT_EQ(buffer[i], '\x5A') << "Read wrote past 513 bytes at " << i;
  }
}

TEST_F(SimulatorTest, A513ByteTextIsRejectedNotTruncated) {
  SetState(kOneDongle + "block 0 4F4C44\n");
  const std::string before = StateText();
  const std::int32_t handle = OpenDefault();
  const std::string tooLong(513, 'y');
  EXPECT_EQ(sim.Write(handle, 0, tooLong.c_str()), Code(ErrorCode::TextTooLong));
  EXPECT_EQ(StateText(), before);
  EXPECT_EQ(ReadBlock(handle, 0), "OLD");
}

TEST_F(SimulatorTest, AnUnterminatedTextIsReadNoFurtherThan513Bytes) {
  SetState(kOneDongle);
  const std::int32_t handle = OpenDefault();
  // Exactly 513 bytes and no zero: reading one byte more is caught by the sanitizer build.
  const auto text = std::make_unique<char[]>(513);
  std::memset(text.get(), 'z', 513);
  EXPECT_EQ(sim.Write(handle, 0, text.get()), Code(ErrorCode::TextTooLong));
}

struct WriteErrorCase {
  const char* name;
  bool validHandle;
  std::int32_t block;
  const char* text;  // "<513>" stands for a 513-byte text
  ErrorCode expected;
};

class WriteError : public SimulatorTest, public ::testing::WithParamInterface<WriteErrorCase> {};

TEST_P(WriteError, AnswersItsCodeAndLeavesTheFileAlone) {
  SetState(kOneDongle + "block 0 4F4C44\n");
  const std::string before = StateText();
  const std::int32_t handle = OpenDefault();
  const WriteErrorCase& c = GetParam();
  const std::string tooLong(513, 'y');
  const char* text = c.text != nullptr && std::strcmp(c.text, "<513>") == 0 ? tooLong.c_str() : c.text;
  EXPECT_EQ(sim.Write(c.validHandle ? handle : handle + 100, c.block, text), Code(c.expected));
  EXPECT_EQ(StateText(), before);
  EXPECT_EQ(files.changes, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Simulator, WriteError,
                         ::testing::Values(WriteErrorCase{"BadHandle", false, 0, "x", ErrorCode::BadHandle},
                                           WriteErrorCase{"BlockMinusOne", true, -1, "x", ErrorCode::BadBlock},
                                           WriteErrorCase{"BlockPastTheLast", true, kLastBlock + 1, "x",
                                                          ErrorCode::BadBlock},
                                           WriteErrorCase{"BlockHuge", true, INT32_MAX, "x", ErrorCode::BadBlock},
                                           WriteErrorCase{"NullText", true, 0, nullptr, ErrorCode::NullPointer},
                                           WriteErrorCase{"TextTooLong", true, 0, "<513>", ErrorCode::TextTooLong}),
                         testing::CaseName());

struct ReadErrorCase {
  const char* name;
  bool validHandle;
  std::int32_t block;
  bool nullBuffer;
  ErrorCode expected;
};

class ReadError : public SimulatorTest, public ::testing::WithParamInterface<ReadErrorCase> {};

TEST_P(ReadError, AnswersItsCodeAndLeavesTheBufferAlone) {
  SetState(kOneDongle + "block 0 4F4C44\nblock 4 4F4C44\n");
  const std::int32_t handle = OpenDefault();
  const ReadErrorCase& c = GetParam();
  std::vector<char> buffer(kReadBufferSize, '\x5A');
  EXPECT_EQ(sim.Read(c.validHandle ? handle : handle + 100, c.block, c.nullBuffer ? nullptr : buffer.data()),
            Code(c.expected));
  EXPECT_EQ(buffer, std::vector<char>(kReadBufferSize, '\x5A'));
}

INSTANTIATE_TEST_SUITE_P(Simulator, ReadError,
                         ::testing::Values(ReadErrorCase{"BadHandle", false, 0, false, ErrorCode::BadHandle},
                                           ReadErrorCase{"BlockMinusOne", true, -1, false, ErrorCode::BadBlock},
                                           ReadErrorCase{"BlockPastTheLast", true, kLastBlock + 1, false,
                                                         ErrorCode::BadBlock},
                                           ReadErrorCase{"BlockMin", true, INT32_MIN, false, ErrorCode::BadBlock},
                                           ReadErrorCase{"NullBuffer", true, 0, true, ErrorCode::NullPointer}),
                         testing::CaseName());

TEST_F(SimulatorTest, ADetachedDongleFailsWriteAndReadButCanBeClosed) {
  SetState(kOneDongle + "attach 1\n");
  const std::int32_t handle = OpenDefault();
  SetState(kHeader + "attach 1\n");  // unplugged while open
  std::vector<char> buffer(kReadBufferSize, '\x5A');
  EXPECT_EQ(sim.Write(handle, 0, "x"), Code(ErrorCode::DongleRemoved));
  EXPECT_EQ(StateText(), kHeader + "attach 1\n");
  EXPECT_EQ(sim.Read(handle, 0, buffer.data()), Code(ErrorCode::DongleRemoved));
  EXPECT_EQ(buffer, std::vector<char>(kReadBufferSize, '\x5A'));
  EXPECT_EQ(sim.Close(handle), 0);
}

// --- Persistence --------------------------------------------------------------------------

TEST_F(SimulatorTest, WrittenBlocksAreSeenByTheNextProcess) {
  {
    Process writer(files, 1);
    ASSERT_EQ(writer.simulator.Find(), 1);
    std::int32_t hardwareId = 0;
    const std::int32_t handle = writer.simulator.Open(1, kDefaultUid, &hardwareId);
    ASSERT_EQ(writer.simulator.Write(handle, 1, "kept"), 0);
    ASSERT_EQ(writer.simulator.Close(handle), 0);
  }
  Process reader(files, 2);
  std::int32_t hardwareId = 0;
  const std::int32_t handle = reader.simulator.Open(1, kDefaultUid, &hardwareId);
  char buffer[kReadBufferSize];
  ASSERT_EQ(reader.simulator.Read(handle, 1, buffer), 0);
  EXPECT_STREQ(buffer, "kept");
}

TEST_F(SimulatorTest, EveryCallSeesTheFileAsItIsNow) {
  SetState(kOneDongle);
  const std::int32_t handle = OpenDefault();
  SetState(kOneDongle + "block 0 656469746564\n");  // edited by hand, or by another process
  EXPECT_EQ(ReadBlock(handle, 0), "edited");
  SetState(kHeader + "attach 4\n");
  EXPECT_EQ(sim.Find(), 4);
}

TEST_F(SimulatorTest, AFileBeingWrittenIsReadOnceTheWriterIsDone) {
  SetState(kHeader + "attach 3\n");
  files.busyReads = 5;
  EXPECT_EQ(sim.Find(), 3);
  EXPECT_EQ(files.pauses, 5);
}

// What could be read meanwhile might be half a file: it must never be saved back.
TEST_F(SimulatorTest, AFileThatStaysBusyIsAnsweredWithACodeAndNotSaved) {
  SetState(kOneDongle + "block 1 6F6C64\n");
  const std::int32_t handle = OpenDefault();
  ASSERT_GE(handle, 0);
  files.changes.clear();
  files.busyReads = Simulator::kBusyReadAttempts;
  EXPECT_EQ(sim.Write(handle, 0, "new"), Code(ErrorCode::StateUnreadable));
  EXPECT_EQ(files.pauses, Simulator::kBusyReadAttempts - 1);
  EXPECT_EQ(StateText(), kOneDongle + "block 1 6F6C64\n");
  EXPECT_TRUE(files.changes.empty());
  EXPECT_NE(JournalText().find("another program is writing it"), std::string::npos) << JournalText();
  // Once the writer is done, the next call goes through.
  EXPECT_EQ(sim.Write(handle, 0, "new"), 0);
  EXPECT_EQ(ParsedState().FindDongle(kDefaultUid)->blocks[0], "new");
}

TEST_F(SimulatorTest, SavingWritesGeneratedDonglesOutAndKeepsForces) {
  SetState(kOneDongle + "attach 2\nforce find 9\n");
  std::int32_t hardwareId = 0;
  const std::int32_t handle = sim.Open(1, 2, &hardwareId);
  ASSERT_EQ(sim.Write(handle, 0, "two"), 0);
  const std::string saved = StateText();
  EXPECT_EQ(saved.find("attach"), std::string::npos) << saved;
  const State state = ParsedState();
  ASSERT_EQ(state.dongles.size(), 3u);
  EXPECT_EQ(state.FindDongle(2)->blocks[0], "two");
  EXPECT_EQ(state.FindDongle(1)->hardwareId, 1001);
  EXPECT_EQ(state.ForcedResult(Operation::TSK_Find), 9);
}

// --- Atomic save --------------------------------------------------------------------------

TEST_F(SimulatorTest, AWriteSavesThroughATemporaryFileAndOneRename) {
  SetState(kOneDongle);
  const std::int32_t handle = OpenDefault();
  ASSERT_EQ(sim.Write(handle, 0, "x"), 0);
  const std::string temporary = kStatePath + ".tmp";  // beside the target: same folder
  EXPECT_EQ(files.changes, (std::vector<std::string>{"write " + temporary, "rename " + temporary + " " + kStatePath}));
  EXPECT_FALSE(files.files.contains(temporary));
}

TEST_F(SimulatorTest, ATemporaryFileLeftByAKilledProcessIsReplacedByTheNextSave) {
  SetState(kOneDongle);
  files.files[kStatePath + ".tmp"] = kHeader + "dongle uid=7";  // cut off mid-save
  const std::int32_t handle = OpenDefault();
  ASSERT_EQ(sim.Write(handle, 3, "next"), 0);
  EXPECT_EQ(files.files.size(), 2u) << "only the state file and the journal may remain";
  EXPECT_EQ(ParsedState().FindDongle(kDefaultUid)->blocks[3], "next");
}

struct SaveFailureCase {
  const char* name;
  bool failWrites;
  bool failRenames;
};

class SaveFailure : public SimulatorTest, public ::testing::WithParamInterface<SaveFailureCase> {};

TEST_P(SaveFailure, LeavesTheOldFileIntactAndNoTemporaryBehind) {
  SetState(kOneDongle + "block 0 4F4C44\n");
  const std::string before = StateText();
  const std::int32_t handle = OpenDefault();
  files.failWrites = GetParam().failWrites;
  files.failRenames = GetParam().failRenames;
  EXPECT_EQ(sim.Write(handle, 0, "new"), Code(ErrorCode::StateNotSaved));
  EXPECT_EQ(StateText(), before);
  EXPECT_EQ(files.files.size(), 2u) << "only the state file and the journal may remain";
  EXPECT_NE(JournalText().find("note pid=42 message=cannot save state file state/state.txt: injected"),
            std::string::npos)
      << JournalText();
  files.failWrites = files.failRenames = false;
  EXPECT_EQ(ReadBlock(handle, 0), "OLD");
}

INSTANTIATE_TEST_SUITE_P(Simulator, SaveFailure,
                         ::testing::Values(SaveFailureCase{"WriterFailsHalfway", true, false},
                                           SaveFailureCase{"RenameFails", false, true}),
                         testing::CaseName());

TEST_F(SimulatorTest, AFailedCreationOfTheDefaultFileLeavesNoFile) {
  files.failWrites = true;
  EXPECT_EQ(sim.Find(), Code(ErrorCode::StateNotSaved));
  EXPECT_FALSE(files.files.contains(kStatePath));
  files.failWrites = false;
  EXPECT_EQ(sim.Find(), 1);
}

// --- Reading the file only when it changed ------------------------------------------------

constexpr std::uint64_t kSecond = 10'000'000;  // file-time units

class Unchanged : public SimulatorTest {
 protected:
  int Reads() {
    int reads = 0;
    for (const std::string& event : files.events) reads += event == "read " + kStatePath ? 1 : 0;
    return reads;
  }
};

TEST_F(Unchanged, AFileLeftAloneIsReadOnceNotAtEveryCall) {
  SetState(kOneDongle);
  files.clock += 10 * kSecond;  // the file was written a while ago
  EXPECT_EQ(sim.Find(), 1);
  const std::int32_t handle = OpenDefault();
  char buffer[kReadBufferSize];
  EXPECT_EQ(sim.Read(handle, 0, buffer), 0);
  EXPECT_EQ(sim.Close(handle), 0);
  EXPECT_EQ(Reads(), 1);
}

TEST_F(Unchanged, AFileJustSavedHereIsNotReadAgain) {
  SetState(kOneDongle);
  const std::int32_t handle = OpenDefault();
  ASSERT_EQ(sim.Write(handle, 0, "saved"), 0);
  files.events.clear();
  EXPECT_EQ(ReadBlock(handle, 0), "saved");
  EXPECT_EQ(sim.Find(), 1);
  EXPECT_EQ(Reads(), 0);
}

// An editor's save: a last-write time of its own, however soon after the library's save.
TEST_F(Unchanged, AnEditorsSaveRightAfterOneHereIsSeen) {
  SetState(kOneDongle);
  const std::int32_t handle = OpenDefault();
  ASSERT_EQ(sim.Write(handle, 0, "saved"), 0);
  SetState(kOneDongle + "block 0 6564697421\n");  // "edit!", in the same tick
  EXPECT_EQ(ReadBlock(handle, 0), "edit!");
}

// Two saves by editors within one tick of the file system's clock, of the same size: the stamp
// cannot tell them apart, so a file that new is read again at every call until it has aged.
TEST_F(Unchanged, TwoEditsOfOneSizeWithinOneTickAreBothSeen) {
  SetState(kHeader + "attach 1\n");
  EXPECT_EQ(sim.Find(), 1);
  SetState(kHeader + "attach 2\n");
  EXPECT_EQ(sim.Find(), 2);
  files.clock += kStampGranularity - 1;
  SetState(kHeader + "attach 3\n");
  EXPECT_EQ(sim.Find(), 3);
  files.clock += kStampGranularity;
  EXPECT_EQ(sim.Find(), 3);
  const int reads = Reads();
  EXPECT_EQ(sim.Find(), 3);
  EXPECT_EQ(Reads(), reads) << "an aged file is read again";
}

// Another process's save may leave a stamp equal to this one's last save (same size, same
// backdated time): the shared count of saves tells.
TEST_F(Unchanged, AnotherProcesssSaveIsSeenEvenWithAnEqualStamp) {
  SetState(kOneDongle);
  Process other(files, 43);
  const std::int32_t mine = OpenDefault();
  std::int32_t hardwareId = 0;
  const std::int32_t theirs = other.simulator.Open(1, kDefaultUid, &hardwareId);
  ASSERT_EQ(sim.Write(mine, 0, "mine"), 0);
  const std::optional<FileStamp> before = files.StampOf(kStatePath);
  ASSERT_EQ(other.simulator.Write(theirs, 0, "them"), 0);
  ASSERT_EQ(files.StampOf(kStatePath), before) << "the case needs equal stamps";
  EXPECT_EQ(ReadBlock(mine, 0), "them");
}

TEST_F(Unchanged, WithoutASaveCountEveryCallReads) {
  files.keepsNoSaveCount = true;
  SetState(kOneDongle);
  files.clock += 10 * kSecond;
  EXPECT_EQ(sim.Find(), 1);
  EXPECT_EQ(sim.Find(), 1);
  EXPECT_EQ(Reads(), 2);
}

TEST_F(Unchanged, ADeletedFileIsNoticed) {
  SetState(kHeader + "attach 2\n");
  files.clock += 10 * kSecond;
  EXPECT_EQ(sim.Find(), 2);
  files.files.erase(kStatePath);
  EXPECT_EQ(sim.Find(), 1);  // the default state
}

// --- Several processes ---------------------------------------------------------------------

TEST_F(SimulatorTest, ASecondWriterWaitsForTheFirstAndKeepsItsChange) {
  SetState(kOneDongle);
  Process other(files, 43);
  const std::int32_t mine = OpenDefault();
  std::int32_t hardwareId = 0;
  const std::int32_t theirs = other.simulator.Open(1, kDefaultUid, &hardwareId);
  ASSERT_GE(theirs, 1);
  files.events.clear();
  // The first writer stops in its save until the second one waits for the lock.
  std::thread second;
  bool secondWaited = false;
  std::int32_t secondResult = 1;
  int saves = 0;
  files.onWrite = [&] {
    if (saves++ != 0) return;
    second = std::thread([&] { secondResult = other.simulator.Write(theirs, 1, "second"); });
    secondWaited = files.WaitForLockCalls(1);
  };
  EXPECT_EQ(sim.Write(mine, 0, "first"), 0);
  second.join();
  EXPECT_TRUE(secondWaited) << "the second writer did not wait for the lock";
  EXPECT_EQ(secondResult, 0);
  const State state = ParsedState();
  EXPECT_EQ(state.FindDongle(kDefaultUid)->blocks[0], "first");
  EXPECT_EQ(state.FindDongle(kDefaultUid)->blocks[1], "second");
  // Each reads, writes and renames inside its own lock: the second read follows the first rename.
  const std::string temporary = kStatePath + ".tmp";
  const std::vector<std::string> oneWrite = {"lock " + kStatePath, "read " + kStatePath, "write " + temporary,
                                             "rename " + temporary + " " + kStatePath, "unlock " + kStatePath};
  std::vector<std::string> twoWrites = oneWrite;
  twoWrites.insert(twoWrites.end(), oneWrite.begin(), oneWrite.end());
  EXPECT_EQ(files.events, twoWrites);
}

// --- A state file that cannot be used -----------------------------------------------------

using Call = std::function<std::int32_t(Simulator&, std::int32_t handle)>;

struct AnyCall {
  std::string name;  // "Find" for TSK_Find
  std::string word;  // as the state file's "force" line names it: "find"
  Operation operation;
  Call call;
};

AnyCall CallOf(Operation operation, Call call) {
  const std::string_view listedName = listed::kEntryPoints[static_cast<std::size_t>(operation)].name;
  std::string name(listedName.substr(std::string_view("TSK_").size()));
  std::string word = name;
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return {std::move(name), std::move(word), operation, std::move(call)};
}

const std::vector<AnyCall> kEveryCall = {
    CallOf(Operation::TSK_Find, [](Simulator& s, std::int32_t) { return s.Find(); }),
    CallOf(Operation::TSK_Open,
           [](Simulator& s, std::int32_t) {
             std::int32_t hardwareId = 0;
             return s.Open(1, kDefaultUid, &hardwareId);
           }),
    CallOf(Operation::TSK_Close, [](Simulator& s, std::int32_t handle) { return s.Close(handle); }),
    CallOf(Operation::TSK_Write, [](Simulator& s, std::int32_t handle) { return s.Write(handle, 0, "new"); }),
    CallOf(Operation::TSK_Read,
           [](Simulator& s, std::int32_t handle) {
             char buffer[kReadBufferSize];
             return s.Read(handle, 0, buffer);
           }),
};

class UnusableState : public SimulatorTest, public ::testing::WithParamInterface<AnyCall> {};

TEST_P(UnusableState, AnUnparsableFileIsAnsweredWithACodeAndNeverOverwritten) {
  SetState(kOneDongle);
  const std::int32_t handle = OpenDefault();
  const std::string broken = kOneDongle + "block 0 4F4C4\n";  // odd hex: cut off by an editor
  SetState(broken);
  EXPECT_EQ(GetParam().call(sim, handle), Code(ErrorCode::StateCorrupt));
  EXPECT_EQ(StateText(), broken);
  EXPECT_EQ(files.changes, std::vector<std::string>{});
  EXPECT_NE(JournalText().find("message=state file state/state.txt is invalid and left "
                               "unchanged: line 3: block content"),
            std::string::npos)
      << JournalText();
  EXPECT_EQ(sim.OpenHandleCount(), 1u);
}

TEST_P(UnusableState, AnUnreadableFileIsAnsweredWithACode) {
  SetState(kOneDongle);
  const std::int32_t handle = OpenDefault();
  files.failReads = true;
  EXPECT_EQ(GetParam().call(sim, handle), Code(ErrorCode::StateUnreadable));
  EXPECT_EQ(files.changes, std::vector<std::string>{});
  EXPECT_EQ(sim.OpenHandleCount(), 1u);
}

TEST_P(UnusableState, AnUnknownLocationIsAnsweredWithACode) {
  SetState(kOneDongle);
  const std::int32_t handle = OpenDefault();
  sim.SetStatePath({});
  EXPECT_EQ(GetParam().call(sim, handle), Code(ErrorCode::StateUnreadable));
  EXPECT_EQ(files.changes, std::vector<std::string>{});
}

TEST_P(UnusableState, ALockThatIsNeverLetGoIsAnsweredWithACodeAndChangesNothing) {
  SetState(kOneDongle);
  const std::int32_t handle = OpenDefault();
  files.lockTimesOut = true;
  files.events.clear();
  EXPECT_EQ(GetParam().call(sim, handle), Code(ErrorCode::StateUnreadable));
  EXPECT_EQ(files.lockTimeout, Simulator::kLockTimeout);
  EXPECT_EQ(files.events, std::vector<std::string>{}) << "nothing read or written without the lock";
  EXPECT_EQ(StateText(), kOneDongle);
  EXPECT_EQ(sim.OpenHandleCount(), 1u);
  EXPECT_NE(JournalText().find("message=cannot read state file state/state.txt: another process has held its lock "
                               "for 5000 ms"),
            std::string::npos)
      << JournalText();
}

// kEveryCall holds one call of each entry point of the list, in its order.
TEST(EveryCall, CallsEachEntryPointOfTheList) {
  std::vector<std::string> listed;
  for (const listed::EntryPoint& entry : listed::kEntryPoints) listed.emplace_back(entry.name);
  std::vector<std::string> called;
  for (const AnyCall& call : kEveryCall) {
    called.emplace_back(listed::kEntryPoints[static_cast<std::size_t>(call.operation)].name);
  }
  EXPECT_EQ(called, listed);
}

// The calls made with a handle, which a force for one dongle applies to.
std::vector<AnyCall> CallsWithAHandle() {
  std::vector<AnyCall> calls;
  for (const AnyCall& call : kEveryCall) {
    if (listed::kEntryPoints[static_cast<std::size_t>(call.operation)].takesHandle) calls.push_back(call);
  }
  return calls;
}

INSTANTIATE_TEST_SUITE_P(Simulator, UnusableState, ::testing::ValuesIn(kEveryCall), testing::CaseName());

class Locked : public SimulatorTest, public ::testing::WithParamInterface<AnyCall> {};

TEST_P(Locked, EveryCallReadsTheStateOnlyWithItsLockHeld) {
  SetState(kOneDongle);
  const std::int32_t handle = OpenDefault();
  files.events.clear();
  EXPECT_GE(GetParam().call(sim, handle), 0);
  std::vector<std::string> expected = {"lock " + kStatePath, "read " + kStatePath};
  if (Saves(GetParam().operation)) {
    const std::string temporary = kStatePath + ".tmp";
    expected.insert(expected.end(), {"write " + temporary, "rename " + temporary + " " + kStatePath});
  }
  expected.push_back("unlock " + kStatePath);
  EXPECT_EQ(files.events, expected);
}

INSTANTIATE_TEST_SUITE_P(Simulator, Locked, ::testing::ValuesIn(kEveryCall), testing::CaseName());

// --- Fault injection ----------------------------------------------------------------------

class Forced : public SimulatorTest, public ::testing::WithParamInterface<AnyCall> {};

TEST_P(Forced, TheForcedOperationOnlyAnswersTheForcedResult) {
  SetState(kOneDongle + "block 0 4F4C44\n");
  const std::int32_t handle = OpenDefault();
  const std::string forcedState = kOneDongle + "block 0 4F4C44\nforce " + GetParam().word + " -5\n";
  SetState(forcedState);
  EXPECT_EQ(GetParam().call(sim, handle), -5);
  EXPECT_EQ(StateText(), forcedState);
  EXPECT_EQ(sim.OpenHandleCount(), 1u);
  EXPECT_NE(JournalText().find("-> -5 forced=yes"), std::string::npos) << JournalText();
  for (const AnyCall& other : kEveryCall) {  // the other operations work as usual
    if (other.operation == GetParam().operation || other.operation == Operation::TSK_Close) continue;
    EXPECT_GE(other.call(sim, handle), 0) << other.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Simulator, Forced, ::testing::ValuesIn(kEveryCall), testing::CaseName());

TEST_F(SimulatorTest, AForcedOpenOrReadTouchesNoCallerMemory) {
  SetState(kOneDongle + "force open 0xFFFFFFFE\nforce read 0\n");
  std::int32_t hardwareId = 0x5A5A5A5A;
  EXPECT_EQ(sim.Open(1, kDefaultUid, &hardwareId), -2);
  EXPECT_EQ(hardwareId, 0x5A5A5A5A);
  std::vector<char> buffer(kReadBufferSize, '\x5A');
  EXPECT_EQ(sim.Read(1, 0, buffer.data()), 0);
  EXPECT_EQ(buffer, std::vector<char>(kReadBufferSize, '\x5A'));
}

TEST_F(SimulatorTest, AForcedResultWinsOverArgumentChecks) {
  SetState(kHeader + "force find 3\nforce write 0\nforce close -7\n");
  EXPECT_EQ(sim.Find(), 3);  // three dongles reported, none attached
  EXPECT_EQ(sim.Write(999, 9, nullptr), 0);
  EXPECT_EQ(sim.Close(999), -7);
}

TEST_F(SimulatorTest, AForceForOneDongleLeavesTheOthersAlone) {
  SetState(kHeader + "attach 2\nforce read 0 uid=2\nforce open -9 uid=0x1\n");
  std::int32_t hardwareId = 0;
  EXPECT_EQ(sim.Open(1, 1, &hardwareId), -9);
  const std::int32_t handle = sim.Open(1, 2, &hardwareId);
  ASSERT_GE(handle, 1);
  EXPECT_EQ(sim.Write(handle, 0, "new"), 0);
  std::vector<char> buffer(kReadBufferSize, '\x5A');
  EXPECT_EQ(sim.Read(handle, 0, buffer.data()), 0);
  EXPECT_EQ(buffer, std::vector<char>(kReadBufferSize, '\x5A')) << "a forced read fills nothing in";
  // Saved in canonical form, the forces kept with their dongle (after the comments and header of an empty state).
  EXPECT_EQ(StateText(), FormatState(State{}) +
                             "force read 0 uid=2\nforce open -9 uid=1\n"
                             "dongle uid=1 hid=1001\ndongle uid=2 hid=1002\nblock 0 6E6577\n");
  EXPECT_EQ(sim.Close(handle), 0);
}

class ForcedForOneDongle : public SimulatorTest, public ::testing::WithParamInterface<AnyCall> {};

// Every call made with a handle of the forced dongle, Close included; handles of another dongle are left alone.
TEST_P(ForcedForOneDongle, AppliesToTheHandlesOfThatUidOnly) {
  SetState(kOneDongle + "attach 2\nforce " + GetParam().word + " -7 uid=2\n");
  std::int32_t hardwareId = 0;
  const std::int32_t forced = sim.Open(1, 2, &hardwareId);
  const std::int32_t sameDongle = sim.Open(1, 2, &hardwareId);
  const std::int32_t other = sim.Open(1, 1, &hardwareId);
  ASSERT_GE(forced, 1);
  const std::string before = StateText();
  EXPECT_EQ(GetParam().call(sim, forced), -7);
  EXPECT_EQ(GetParam().call(sim, sameDongle), -7);
  EXPECT_EQ(StateText(), before);
  EXPECT_EQ(sim.OpenHandleCount(), 3u) << "a forced close releases nothing";
  EXPECT_EQ(GetParam().call(sim, other), 0);
  EXPECT_NE(JournalText().find(" -> -7 forced=yes"), std::string::npos) << JournalText();
}

INSTANTIATE_TEST_SUITE_P(Simulator, ForcedForOneDongle, ::testing::ValuesIn(CallsWithAHandle()), testing::CaseName());

TEST_F(SimulatorTest, AForceForOneDongleIsCheckedLikeTheOthers) {
  for (const char* bad : {"force find 1 uid=2\n", "force read 0 uid=x\n", "force read 0 id=2\n",
                          "force read 0 uid=2\nforce read 1 uid=2\n"}) {
    SetState(kHeader + "attach 2\n" + bad);
    EXPECT_EQ(sim.Find(), -9) << bad;
  }
}

}  // namespace
}  // namespace tessik::sim
