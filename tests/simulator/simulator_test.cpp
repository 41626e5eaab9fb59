#include "model/simulator.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "case_name.h"
#include "fake_file_system.h"
#include "model/state_format.h"

namespace tessik::sim {
namespace {

using testing::FakeFileSystem;

constexpr std::int32_t code(ErrorCode error) { return toResult(error); }

const std::string statePath = "state/state.txt";
const std::string logPath = "log.txt";
const std::string header = "tessik-sim-state 1\n";
const std::string oneDongle = header + "dongle uid=-1163005939 hid=12648430\n";

// One "process": its own handles and journal, sharing the files with others.
struct Process {
  explicit Process(FileSystem& files, std::uint32_t id = 42) : journal(files, id), simulator(files, journal, id) {
    journal.setPath(logPath);
    simulator.setStatePath(statePath);
  }
  Journal journal;
  Simulator simulator;
};

class SimulatorTest : public ::testing::Test {
 protected:
  void setState(const std::string& text) { files.files[statePath] = text; }
  std::string stateText() { return files.files[statePath]; }
  State parsedState() {
    const ParseResult parsed = parseState(stateText());
    EXPECT_TRUE(parsed.state.has_value()) << parsed.error;
    return parsed.state.value_or(State{});
  }
  std::string journalText() { return files.files[logPath]; }

  std::int32_t openDefault() {
    std::int32_t hardwareId = 0;
    return sim.open(1, defaultUid, &hardwareId);
  }
  std::string readBlock(std::int32_t handle, std::int32_t block) {
    std::vector<char> buffer(readBufferSize, '\x5A');
    EXPECT_EQ(sim.read(handle, block, buffer.data()), 0);
    return std::string(buffer.data());
  }

  FakeFileSystem files;
  Process process{files};
  Simulator& sim = process.simulator;
};

// --- Find ---------------------------------------------------------------------------------

TEST_F(SimulatorTest, MissingStateFileIsCreatedWithTheDefaultDongle) {
  EXPECT_EQ(sim.find(), 1);
  EXPECT_EQ(parsedState(), defaultState());
  std::int32_t hardwareId = 0;
  EXPECT_GE(sim.open(1, -1163005939, &hardwareId), 0);
  EXPECT_EQ(hardwareId, 12648430);
  EXPECT_NE(journalText().find("note pid=42 message=created state file state/state.txt"),
            std::string::npos);
}

struct FindCase {
  const char* name;
  std::string state;
  std::int32_t expected;
};

class FindCount : public SimulatorTest, public ::testing::WithParamInterface<FindCase> {};

TEST_P(FindCount, CountsTheAttachedDongles) {
  setState(GetParam().state);
  EXPECT_EQ(sim.find(), GetParam().expected);
  EXPECT_EQ(stateText(), GetParam().state) << "Find must not rewrite the file";
}

INSTANTIATE_TEST_SUITE_P(
    Simulator, FindCount,
    ::testing::Values(FindCase{"NoDongle", header, 0}, FindCase{"AttachZero", header + "attach 0\n", 0},
                      FindCase{"One", oneDongle, 1}, FindCase{"Attach16", header + "attach 16\n", 16},
                      FindCase{"ExplicitPlusGenerated", oneDongle + "attach 2\n", 3}),
    testing::CaseName());

// --- Open ---------------------------------------------------------------------------------

TEST_F(SimulatorTest, OpenFillsTheHardwareIdOfTheDongleWithThatUid) {
  setState(oneDongle + "attach 5\n");
  std::int32_t hardwareId = 0;
  EXPECT_GE(sim.open(1, 4, &hardwareId), 0);
  EXPECT_EQ(hardwareId, 1004);
  EXPECT_GE(sim.open(1, static_cast<std::int32_t>(0xBAADF00Du), &hardwareId), 0);
  EXPECT_EQ(hardwareId, defaultHardwareId);
  EXPECT_EQ(sim.openHandleCount(), 2u);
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
  setState(oneDongle);
  std::int32_t hardwareId = 0x5A5A5A5A;
  const OpenErrorCase& c = GetParam();
  EXPECT_EQ(sim.open(c.mode, c.uid, c.nullHardwareId ? nullptr : &hardwareId), code(c.expected));
  EXPECT_EQ(hardwareId, 0x5A5A5A5A);
  EXPECT_EQ(sim.openHandleCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Simulator, OpenError,
    ::testing::Values(OpenErrorCase{"UnknownUid", 1, 12345, false, ErrorCode::UnknownUid},
                      OpenErrorCase{"UidOffByOne", 1, defaultUid + 1, false, ErrorCode::UnknownUid},
                      OpenErrorCase{"ModeZero", 0, defaultUid, false, ErrorCode::BadMode},
                      OpenErrorCase{"ModeTwo", 2, defaultUid, false, ErrorCode::BadMode},
                      OpenErrorCase{"ModeNegative", -1, defaultUid, false, ErrorCode::BadMode},
                      OpenErrorCase{"NullHardwareId", 1, defaultUid, true, ErrorCode::NullPointer}),
    testing::CaseName());

TEST_F(SimulatorTest, OpenOfAnAbsentDongleFailsWhenNoneIsAttached) {
  setState(header);
  std::int32_t hardwareId = 0;
  EXPECT_EQ(sim.open(1, defaultUid, &hardwareId), code(ErrorCode::UnknownUid));
}

// --- Handles ------------------------------------------------------------------------------

TEST_F(SimulatorTest, HandlesAreNonNegativeAndUniqueAmongOpenOnes) {
  setState(oneDongle + "attach 3\n");
  std::set<std::int32_t> open;
  std::int32_t hardwareId = 0;
  for (int i = 0; i < 40; ++i) {
    const std::int32_t handle = sim.open(1, i % 2 == 0 ? defaultUid : 3, &hardwareId);
    ASSERT_GE(handle, 0);
    EXPECT_TRUE(open.insert(handle).second) << "handle " << handle << " given twice";
  }
  for (auto it = open.begin(); it != open.end();) {  // close every other one
    EXPECT_EQ(sim.close(*it), 0);
    it = open.erase(it);
    if (it != open.end()) ++it;
  }
  for (int i = 0; i < 40; ++i) {
    const std::int32_t handle = sim.open(1, defaultUid, &hardwareId);
    ASSERT_GE(handle, 0);
    EXPECT_TRUE(open.insert(handle).second) << "handle " << handle << " given twice";
  }
  EXPECT_EQ(sim.openHandleCount(), open.size());
}

TEST_F(SimulatorTest, AClosedHandleStaysInvalidAfterTheNextOpen) {
  setState(oneDongle);
  const std::int32_t first = openDefault();
  ASSERT_EQ(sim.close(first), 0);
  const std::int32_t second = openDefault();
  EXPECT_NE(second, first);
  EXPECT_EQ(sim.write(first, 0, "stale"), code(ErrorCode::BadHandle));
  EXPECT_EQ(sim.close(first), code(ErrorCode::BadHandle));
}

TEST_F(SimulatorTest, HandlesArePerProcess) {
  setState(oneDongle);
  Process other(files, 43);
  const std::int32_t handle = openDefault();
  char buffer[readBufferSize];
  EXPECT_EQ(other.simulator.read(handle, 0, buffer), code(ErrorCode::BadHandle));
  EXPECT_EQ(other.simulator.close(handle), code(ErrorCode::BadHandle));
  EXPECT_EQ(sim.close(handle), 0);
}

// --- Close --------------------------------------------------------------------------------

TEST_F(SimulatorTest, CloseReleasesTheHandleExactlyOnce) {
  setState(oneDongle);
  const std::int32_t handle = openDefault();
  ASSERT_EQ(sim.openHandleCount(), 1u);
  EXPECT_EQ(sim.close(handle), 0);
  EXPECT_EQ(sim.openHandleCount(), 0u);
  EXPECT_EQ(sim.close(handle), code(ErrorCode::BadHandle));
  char buffer[readBufferSize];
  EXPECT_EQ(sim.read(handle, 0, buffer), code(ErrorCode::BadHandle));
}

TEST_F(SimulatorTest, CloseOfAnUnknownHandleChangesNothing) {
  setState(oneDongle);
  const std::int32_t handle = openDefault();
  for (const std::int32_t unknown : {0, -1, handle + 1, INT32_MAX, INT32_MIN}) {
    EXPECT_EQ(sim.close(unknown), code(ErrorCode::BadHandle)) << unknown;
  }
  EXPECT_EQ(sim.openHandleCount(), 1u);
  EXPECT_EQ(sim.write(handle, 0, "still open"), 0);
}

// --- Write and Read -----------------------------------------------------------------------

TEST_F(SimulatorTest, WriteReplacesOneBlockAndReadReturnsIt) {
  setState(oneDongle);
  const std::int32_t handle = openDefault();
  EXPECT_EQ(sim.write(handle, 2, "hello"), 0);
  EXPECT_EQ(sim.write(handle, 2, "hi"), 0);  // the whole block, not a prefix, is replaced
  EXPECT_EQ(sim.write(handle, 4, "last"), 0);
  EXPECT_EQ(readBlock(handle, 2), "hi");
  EXPECT_EQ(readBlock(handle, 4), "last");
  for (const std::int32_t untouched : {0, 1, 3}) EXPECT_EQ(readBlock(handle, untouched), "");
  EXPECT_EQ(parsedState().dongles[0].blocks[2], "hi");
}

TEST_F(SimulatorTest, EmptyTextEmptiesTheBlock) {
  setState(oneDongle + "block 1 414243\n");
  const std::int32_t handle = openDefault();
  EXPECT_EQ(readBlock(handle, 1), "ABC");
  EXPECT_EQ(sim.write(handle, 1, ""), 0);
  EXPECT_EQ(readBlock(handle, 1), "");
}

TEST_F(SimulatorTest, WritesGoToTheDongleOfTheHandle) {
  setState(oneDongle + "attach 2\n");
  std::int32_t hardwareId = 0;
  const std::int32_t two = sim.open(1, 2, &hardwareId);
  const std::int32_t one = sim.open(1, 1, &hardwareId);
  EXPECT_EQ(sim.write(two, 0, "for two"), 0);
  EXPECT_EQ(sim.write(one, 0, "for one"), 0);
  const State state = parsedState();
  EXPECT_EQ(state.findDongle(2)->blocks[0], "for two");
  EXPECT_EQ(state.findDongle(1)->blocks[0], "for one");
  EXPECT_EQ(state.findDongle(defaultUid)->blocks[0], "");
}

TEST_F(SimulatorTest, EveryNonZeroByteSurvivesWriteAndRead) {
  setState(oneDongle);
  const std::int32_t handle = openDefault();
  std::string text;
  for (int value = 1; value < 256; ++value) text.push_back(static_cast<char>(value));
  ASSERT_EQ(sim.write(handle, 3, text.c_str()), 0);
  EXPECT_EQ(readBlock(handle, 3), text);
}

TEST_F(SimulatorTest, Exactly512BytesFillTheBlockAndReadStopsAt513) {
  setState(oneDongle);
  const std::int32_t handle = openDefault();
  const std::string full(512, 'x');
  ASSERT_EQ(sim.write(handle, 0, full.c_str()), 0);

  std::vector<char> buffer(600, '\x5A');
  ASSERT_EQ(sim.read(handle, 0, buffer.data()), 0);
  EXPECT_EQ(std::string(buffer.data(), 512), full);
  EXPECT_EQ(buffer[512], '\0');
  for (std::size_t i = 513; i < buffer.size(); ++i) {
    ASSERT_EQ(buffer[i], '\x5A') << "Read wrote past 513 bytes at " << i;
  }
}

TEST_F(SimulatorTest, A513ByteTextIsRejectedNotTruncated) {
  setState(oneDongle + "block 0 4F4C44\n");
  const std::string before = stateText();
  const std::int32_t handle = openDefault();
  const std::string tooLong(513, 'y');
  EXPECT_EQ(sim.write(handle, 0, tooLong.c_str()), code(ErrorCode::TextTooLong));
  EXPECT_EQ(stateText(), before);
  EXPECT_EQ(readBlock(handle, 0), "OLD");
}

TEST_F(SimulatorTest, AnUnterminatedTextIsReadNoFurtherThan513Bytes) {
  setState(oneDongle);
  const std::int32_t handle = openDefault();
  // Exactly 513 bytes and no zero: reading one byte more is caught by the sanitizer build.
  const auto text = std::make_unique<char[]>(513);
  std::memset(text.get(), 'z', 513);
  EXPECT_EQ(sim.write(handle, 0, text.get()), code(ErrorCode::TextTooLong));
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
  setState(oneDongle + "block 0 4F4C44\n");
  const std::string before = stateText();
  const std::int32_t handle = openDefault();
  const WriteErrorCase& c = GetParam();
  const std::string tooLong(513, 'y');
  const char* text =
      c.text != nullptr && std::strcmp(c.text, "<513>") == 0 ? tooLong.c_str() : c.text;
  EXPECT_EQ(sim.write(c.validHandle ? handle : handle + 100, c.block, text), code(c.expected));
  EXPECT_EQ(stateText(), before);
  EXPECT_EQ(files.changes, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Simulator, WriteError,
    ::testing::Values(WriteErrorCase{"BadHandle", false, 0, "x", ErrorCode::BadHandle},
                      WriteErrorCase{"BlockMinusOne", true, -1, "x", ErrorCode::BadBlock},
                      WriteErrorCase{"BlockFive", true, 5, "x", ErrorCode::BadBlock},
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
  setState(oneDongle + "block 0 4F4C44\nblock 4 4F4C44\n");
  const std::int32_t handle = openDefault();
  const ReadErrorCase& c = GetParam();
  std::vector<char> buffer(readBufferSize, '\x5A');
  EXPECT_EQ(sim.read(c.validHandle ? handle : handle + 100, c.block,
                     c.nullBuffer ? nullptr : buffer.data()),
            code(c.expected));
  EXPECT_EQ(buffer, std::vector<char>(readBufferSize, '\x5A'));
}

INSTANTIATE_TEST_SUITE_P(
    Simulator, ReadError,
    ::testing::Values(ReadErrorCase{"BadHandle", false, 0, false, ErrorCode::BadHandle},
                      ReadErrorCase{"BlockMinusOne", true, -1, false, ErrorCode::BadBlock},
                      ReadErrorCase{"BlockFive", true, 5, false, ErrorCode::BadBlock},
                      ReadErrorCase{"BlockMin", true, INT32_MIN, false, ErrorCode::BadBlock},
                      ReadErrorCase{"NullBuffer", true, 0, true, ErrorCode::NullPointer}),
    testing::CaseName());

TEST_F(SimulatorTest, ADetachedDongleFailsWriteAndReadButCanBeClosed) {
  setState(oneDongle + "attach 1\n");
  const std::int32_t handle = openDefault();
  setState(header + "attach 1\n");  // unplugged while open
  std::vector<char> buffer(readBufferSize, '\x5A');
  EXPECT_EQ(sim.write(handle, 0, "x"), code(ErrorCode::DongleRemoved));
  EXPECT_EQ(stateText(), header + "attach 1\n");
  EXPECT_EQ(sim.read(handle, 0, buffer.data()), code(ErrorCode::DongleRemoved));
  EXPECT_EQ(buffer, std::vector<char>(readBufferSize, '\x5A'));
  EXPECT_EQ(sim.close(handle), 0);
}

// --- Persistence --------------------------------------------------------------------------

TEST_F(SimulatorTest, WrittenBlocksAreSeenByTheNextProcess) {
  {
    Process writer(files, 1);
    ASSERT_EQ(writer.simulator.find(), 1);
    std::int32_t hardwareId = 0;
    const std::int32_t handle = writer.simulator.open(1, defaultUid, &hardwareId);
    ASSERT_EQ(writer.simulator.write(handle, 1, "kept"), 0);
    ASSERT_EQ(writer.simulator.close(handle), 0);
  }
  Process reader(files, 2);
  std::int32_t hardwareId = 0;
  const std::int32_t handle = reader.simulator.open(1, defaultUid, &hardwareId);
  char buffer[readBufferSize];
  ASSERT_EQ(reader.simulator.read(handle, 1, buffer), 0);
  EXPECT_STREQ(buffer, "kept");
}

TEST_F(SimulatorTest, EveryCallSeesTheFileAsItIsNow) {
  setState(oneDongle);
  const std::int32_t handle = openDefault();
  setState(oneDongle + "block 0 656469746564\n");  // edited by hand, or by another process
  EXPECT_EQ(readBlock(handle, 0), "edited");
  setState(header + "attach 4\n");
  EXPECT_EQ(sim.find(), 4);
}

TEST_F(SimulatorTest, AFileBeingWrittenIsReadOnceTheWriterIsDone) {
  setState(header + "attach 3\n");
  files.busyReads = 5;
  EXPECT_EQ(sim.find(), 3);
  EXPECT_EQ(files.pauses, 5);
}

// What could be read meanwhile might be half a file: it must never be saved back.
TEST_F(SimulatorTest, AFileThatStaysBusyIsAnsweredWithACodeAndNotSaved) {
  setState(oneDongle + "block 1 6F6C64\n");
  const std::int32_t handle = openDefault();
  ASSERT_GE(handle, 0);
  files.changes.clear();
  files.busyReads = Simulator::busyReadAttempts;
  EXPECT_EQ(sim.write(handle, 0, "new"), code(ErrorCode::StateUnreadable));
  EXPECT_EQ(files.pauses, Simulator::busyReadAttempts - 1);
  EXPECT_EQ(stateText(), oneDongle + "block 1 6F6C64\n");
  EXPECT_TRUE(files.changes.empty());
  EXPECT_NE(journalText().find("another program is writing it"), std::string::npos) << journalText();
  // Once the writer is done, the next call goes through.
  EXPECT_EQ(sim.write(handle, 0, "new"), 0);
  EXPECT_EQ(parsedState().findDongle(defaultUid)->blocks[0], "new");
}

TEST_F(SimulatorTest, SavingWritesGeneratedDonglesOutAndKeepsForces) {
  setState(oneDongle + "attach 2\nforce find 9\n");
  std::int32_t hardwareId = 0;
  const std::int32_t handle = sim.open(1, 2, &hardwareId);
  ASSERT_EQ(sim.write(handle, 0, "two"), 0);
  const std::string saved = stateText();
  EXPECT_EQ(saved.find("attach"), std::string::npos) << saved;
  const State state = parsedState();
  ASSERT_EQ(state.dongles.size(), 3u);
  EXPECT_EQ(state.findDongle(2)->blocks[0], "two");
  EXPECT_EQ(state.findDongle(1)->hardwareId, 1001);
  EXPECT_EQ(state.forcedResult(Operation::Find), 9);
}

// --- Atomic save --------------------------------------------------------------------------

TEST_F(SimulatorTest, AWriteSavesThroughATemporaryFileAndOneRename) {
  setState(oneDongle);
  const std::int32_t handle = openDefault();
  ASSERT_EQ(sim.write(handle, 0, "x"), 0);
  const std::string temporary = statePath + ".tmp42";  // beside the target: same folder
  EXPECT_EQ(files.changes, (std::vector<std::string>{"write " + temporary,
                                                     "replace " + temporary + " " + statePath}));
  EXPECT_FALSE(files.files.contains(temporary));
}

struct SaveFailureCase {
  const char* name;
  bool failWrites;
  bool failReplaces;
};

class SaveFailure : public SimulatorTest, public ::testing::WithParamInterface<SaveFailureCase> {};

TEST_P(SaveFailure, LeavesTheOldFileIntactAndNoTemporaryBehind) {
  setState(oneDongle + "block 0 4F4C44\n");
  const std::string before = stateText();
  const std::int32_t handle = openDefault();
  files.failWrites = GetParam().failWrites;
  files.failReplaces = GetParam().failReplaces;
  EXPECT_EQ(sim.write(handle, 0, "new"), code(ErrorCode::StateNotSaved));
  EXPECT_EQ(stateText(), before);
  EXPECT_EQ(files.files.size(), 2u) << "only the state file and the journal may remain";
  EXPECT_NE(journalText().find("note pid=42 message=cannot save state file state/state.txt: injected"),
            std::string::npos)
      << journalText();
  files.failWrites = files.failReplaces = false;
  EXPECT_EQ(readBlock(handle, 0), "OLD");
}

INSTANTIATE_TEST_SUITE_P(Simulator, SaveFailure,
                         ::testing::Values(SaveFailureCase{"WriterFailsHalfway", true, false},
                                           SaveFailureCase{"RenameFails", false, true}),
                         testing::CaseName());

TEST_F(SimulatorTest, AFailedCreationOfTheDefaultFileLeavesNoFile) {
  files.failWrites = true;
  EXPECT_EQ(sim.find(), code(ErrorCode::StateNotSaved));
  EXPECT_FALSE(files.files.contains(statePath));
  files.failWrites = false;
  EXPECT_EQ(sim.find(), 1);
}

// --- A state file that cannot be used -----------------------------------------------------

using Call = std::function<std::int32_t(Simulator&, std::int32_t handle)>;

struct AnyCall {
  const char* name;
  Call call;
};

const std::vector<AnyCall> everyCall = {
    {"Find", [](Simulator& s, std::int32_t) { return s.find(); }},
    {"Open",
     [](Simulator& s, std::int32_t) {
       std::int32_t hardwareId = 0;
       return s.open(1, defaultUid, &hardwareId);
     }},
    {"Close", [](Simulator& s, std::int32_t handle) { return s.close(handle); }},
    {"Write", [](Simulator& s, std::int32_t handle) { return s.write(handle, 0, "new"); }},
    {"Read",
     [](Simulator& s, std::int32_t handle) {
       char buffer[readBufferSize];
       return s.read(handle, 0, buffer);
     }},
};

class UnusableState : public SimulatorTest, public ::testing::WithParamInterface<AnyCall> {};

TEST_P(UnusableState, AnUnparsableFileIsAnsweredWithACodeAndNeverOverwritten) {
  setState(oneDongle);
  const std::int32_t handle = openDefault();
  const std::string broken = oneDongle + "block 0 4F4C4\n";  // odd hex: cut off by an editor
  setState(broken);
  EXPECT_EQ(GetParam().call(sim, handle), code(ErrorCode::StateCorrupt));
  EXPECT_EQ(stateText(), broken);
  EXPECT_EQ(files.changes, std::vector<std::string>{});
  EXPECT_NE(journalText().find("message=state file state/state.txt is invalid and left "
                               "unchanged: line 3: block content"),
            std::string::npos)
      << journalText();
  EXPECT_EQ(sim.openHandleCount(), 1u);
}

TEST_P(UnusableState, AnUnreadableFileIsAnsweredWithACode) {
  setState(oneDongle);
  const std::int32_t handle = openDefault();
  files.failReads = true;
  EXPECT_EQ(GetParam().call(sim, handle), code(ErrorCode::StateUnreadable));
  EXPECT_EQ(files.changes, std::vector<std::string>{});
  EXPECT_EQ(sim.openHandleCount(), 1u);
}

TEST_P(UnusableState, AnUnknownLocationIsAnsweredWithACode) {
  setState(oneDongle);
  const std::int32_t handle = openDefault();
  sim.setStatePath({});
  EXPECT_EQ(GetParam().call(sim, handle), code(ErrorCode::StateUnreadable));
  EXPECT_EQ(files.changes, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Simulator, UnusableState, ::testing::ValuesIn(everyCall),
                         testing::CaseName());

// --- Fault injection ----------------------------------------------------------------------

struct ForceCase {
  const char* name;
  const char* operation;
  Call call;
};

class Forced : public SimulatorTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(Forced, TheForcedOperationOnlyAnswersTheForcedResult) {
  setState(oneDongle + "block 0 4F4C44\n");
  const std::int32_t handle = openDefault();
  const std::string forcedState = oneDongle + "block 0 4F4C44\nforce " + GetParam().operation + " -5\n";
  setState(forcedState);
  EXPECT_EQ(GetParam().call(sim, handle), -5);
  EXPECT_EQ(stateText(), forcedState);
  EXPECT_EQ(sim.openHandleCount(), 1u);
  EXPECT_NE(journalText().find("-> -5 forced=yes"), std::string::npos) << journalText();
  for (const AnyCall& other : everyCall) {  // the other operations work as usual
    if (std::string(other.name) == GetParam().name || other.name == std::string("Close")) continue;
    EXPECT_GE(other.call(sim, handle), 0) << other.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Simulator, Forced,
    ::testing::Values(ForceCase{"Find", "find", everyCall[0].call},
                      ForceCase{"Open", "open", everyCall[1].call},
                      ForceCase{"Close", "close", everyCall[2].call},
                      ForceCase{"Write", "write", everyCall[3].call},
                      ForceCase{"Read", "read", everyCall[4].call}),
    testing::CaseName());

TEST_F(SimulatorTest, AForcedOpenOrReadTouchesNoCallerMemory) {
  setState(oneDongle + "force open 0xFFFFFFFE\nforce read 0\n");
  std::int32_t hardwareId = 0x5A5A5A5A;
  EXPECT_EQ(sim.open(1, defaultUid, &hardwareId), -2);
  EXPECT_EQ(hardwareId, 0x5A5A5A5A);
  std::vector<char> buffer(readBufferSize, '\x5A');
  EXPECT_EQ(sim.read(1, 0, buffer.data()), 0);
  EXPECT_EQ(buffer, std::vector<char>(readBufferSize, '\x5A'));
}

TEST_F(SimulatorTest, AForcedResultWinsOverArgumentChecks) {
  setState(header + "force find 3\nforce write 0\nforce close -7\n");
  EXPECT_EQ(sim.find(), 3);  // three dongles reported, none attached
  EXPECT_EQ(sim.write(999, 9, nullptr), 0);
  EXPECT_EQ(sim.close(999), -7);
}

TEST_F(SimulatorTest, AForceForOneDongleLeavesTheOthersAlone) {
  setState(header + "attach 2\nforce read 0 uid=2\nforce open -9 uid=0x1\n");
  std::int32_t hardwareId = 0;
  EXPECT_EQ(sim.open(1, 1, &hardwareId), -9);
  const std::int32_t handle = sim.open(1, 2, &hardwareId);
  ASSERT_GE(handle, 1);
  EXPECT_EQ(sim.write(handle, 0, "new"), 0);
  std::vector<char> buffer(readBufferSize, '\x5A');
  EXPECT_EQ(sim.read(handle, 0, buffer.data()), 0);
  EXPECT_EQ(buffer, std::vector<char>(readBufferSize, '\x5A')) << "a forced read fills nothing in";
  // Saved in canonical form, the forces kept with their dongle.
  EXPECT_EQ(stateText(), std::string("# Tessik simulator state; rewritten on every save, comments are not kept.\n"
                                     "# Format: simulator/README.md\n") +
                             header + "force read 0 uid=2\nforce open -9 uid=1\n"
                             "dongle uid=1 hid=1001\ndongle uid=2 hid=1002\nblock 0 6E6577\n");
  EXPECT_EQ(sim.close(handle), 0);
}

TEST_F(SimulatorTest, AForceForOneDongleIsCheckedLikeTheOthers) {
  for (const char* bad : {"force find 1 uid=2\n", "force read 0 uid=x\n", "force read 0 id=2\n",
                          "force read 0 uid=2\nforce read 1 uid=2\n"}) {
    setState(header + "attach 2\n" + bad);
    EXPECT_EQ(sim.find(), -9) << bad;
  }
}

}  // namespace
}  // namespace tessik::sim
