// The window's commands through the real window against the simulated Tessik.dll: what
// the log shows, and in the simulator's journal what the tool called, with which
// arguments and in which order.

#include "command_steps.h"
#include "session.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "device/blocks.h"

namespace gui_tests {
namespace {

using Calls = std::vector<std::string>;

const std::wstring kFoundOne = L"Find: 1 tessik;";
const std::string kHeader = "tessik-sim-state 1\n";
const std::string kDefaultDongle = "dongle uid=-1163005939 hid=12648430\n";
const std::string kOpenDefault = "TSK_Open mode=1 uid=-1163005939 hardwareId=ptr -> #1 hardwareId=12648430";
// A block some way past the last one.
const std::int32_t kBadBlock = kLastBlock + 3;

// The library calls of the session's journal from call number `from` on, without the
// pid (checked to be the tool's) and with handles named #1, #2, ... by first
// appearance, so a table row need not know the simulator's handle counter.
Calls CallsSince(const Session& session, size_t from = 0) {
  static const std::regex kPid(" pid=[0-9]+");
  static const std::regex kHandle("(handle=|TSK_Open .*-> )([0-9]+)");
  Calls result;
  std::map<std::string, std::string> names;
  size_t index = 0;
  for (const JournalEntry& entry : session.Journal()) {
    if (entry.event.rfind("TSK_", 0) != 0 || index++ < from) {
      continue;
    }
    EXPECT_EQ(entry.pid, session.Pid()) << entry.line;
    std::string line = std::regex_replace(entry.line, kPid, "");
    std::smatch match;
    if (std::regex_search(line, match, kHandle)) {
      // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "literal" + string.
      std::string name("#");
      name.append(std::to_string(names.size() + 1));
      const auto it = names.try_emplace(match[2].str(), name).first;
      line = match.prefix().str() + match[1].str() + it->second + match.suffix().str();
    }
    result.push_back(line);
  }
  return result;
}

size_t CallCount(const Session& session) { return CallsSince(session).size(); }

// Waits until `count` calls past `from` are journaled, then once the window has
// settled returns them: a late extra call shows as well.
Calls SettledCalls(const Session& session, size_t from, size_t count) {
  gui::Poll([&] { return CallCount(session) >= from + count; });
  Sleep(50);
  gui::Sync(session.Main());
  return CallsSince(session, from);
}

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string result;
  for (const unsigned char c : bytes) {
    result += kDigits[c >> 4];
    result += kDigits[c & 15];
  }
  return result;
}

Lines Tail(const Lines& lines, size_t from) {
  return Lines(lines.begin() + static_cast<std::ptrdiff_t>(std::min(from, lines.size())), lines.end());
}

void ExpectIdle(const Session& session) {
  EXPECT_FALSE(gui::FindPrompt(session.Pid())) << "a prompt is still open";
  EXPECT_FALSE(gui::FindMessageBox(session.Pid())) << "a message box is still open";
  EXPECT_TRUE(IsWindowEnabled(session.Main()));
}

void ExpectCleanExit(Session& session) {
  const auto exitCode = session.Close();
  ASSERT_TRUE(exitCode.has_value()) << "still running after WM_CLOSE";
  EXPECT_EQ(*exitCode, 0u);
  const auto journal = session.Journal();
  ASSERT_FALSE(journal.empty());
  EXPECT_EQ(journal.back().event, "DLL_PROCESS_DETACH") << journal.back().line;
  EXPECT_NE(journal.back().line.find("cause=FreeLibrary openHandles=0"), std::string::npos) << journal.back().line;
}

// One command run in a session that goes on: what it adds to the log and the journal.
struct CommandRun {
  const char* name;
  Command command;
  std::vector<Answer> answers;
  Lines log;
  Calls calls;
};

void ExpectRun(const Session& session, const CommandRun& run) {
  SCOPED_TRACE(run.name);
  const size_t linesBefore = session.Log().size();
  const size_t callsBefore = CallCount(session);
  RunCommand(session, run.command, run.answers);
  if (testing::Test::HasFatalFailure()) {
    return;
  }
  // No throw on a miss: the comparisons below show what there is.
  gui::Poll([&] {
    return CallCount(session) >= callsBefore + run.calls.size() && session.Log().size() >= linesBefore + run.log.size();
  });
  // Back in the message loop, and a moment for a late extra line or call.
  Sleep(50);
  gui::Sync(session.Main());
  EXPECT_EQ(CallsSince(session, callsBefore), run.calls);
  EXPECT_EQ(Tail(session.Log(), linesBefore), run.log);
  ExpectIdle(session);
}

TEST(Simulator, WriteAsksInOrderLogsAndCallsFindOpenWriteClose) {
  Session session({.simulator = true});
  // A second dongle, so the UID typed is not the one proposed.
  session.WriteState(kHeader + kDefaultDongle + "dongle uid=5 hid=77\n");

  // What is logged and called by the time each prompt is up.
  const std::vector<Lines> logAtPrompt = {
      {L"Find: 2 tessik;"},
      {L"Find: 2 tessik;", L"5"},
      {L"Find: 2 tessik;", L"5"},
  };
  const std::vector<Calls> callsAtPrompt = {
      {"TSK_Find -> 2"},
      {"TSK_Find -> 2", "TSK_Open mode=1 uid=5 hardwareId=ptr -> #1 hardwareId=77"},
      {"TSK_Find -> 2", "TSK_Open mode=1 uid=5 hardwareId=ptr -> #1 hardwareId=77"},
  };
  RunCommand(session, Command::Write, {L"5", L"3", L"Init TESSIK"}, [&](size_t prompt) {
    EXPECT_EQ(session.Log(), logAtPrompt[prompt]) << "at prompt " << prompt;
    EXPECT_EQ(CallsSince(session), callsAtPrompt[prompt]) << "at prompt " << prompt;
  });
  ASSERT_FALSE(HasFatalFailure());

  const std::string text = Hex("Init TESSIK");
  EXPECT_EQ(SettledCalls(session, 0, 4), (Calls{
                                             "TSK_Find -> 2",
                                             "TSK_Open mode=1 uid=5 hardwareId=ptr -> #1 hardwareId=77",
                                             "TSK_Write handle=#1 block=3 text=" + text + " length=11 -> 0",
                                             "TSK_Close handle=#1 -> 0",
                                         }));
  EXPECT_EQ(SettledLog(session, 3), (Lines{L"Find: 2 tessik;", L"5", L"Write OK"}));
  ExpectIdle(session);

  // Saved into the dongle with that UID.
  std::vector<std::string> saved = ReadLines(session.StateFile());
  std::erase_if(saved, [](const std::string& line) { return line.starts_with('#'); });
  EXPECT_EQ(saved, (std::vector<std::string>{
                       "tessik-sim-state 1",
                       "dongle uid=-1163005939 hid=12648430",
                       "dongle uid=5 hid=77",
                       "block 3 " + text,
                   }));
  ExpectCleanExit(session);
}

// An error box comes up only after the opened dongle was closed, and the window runs on.
struct ErrorBoxCase {
  const char* name;
  Command command;
  std::vector<Answer> answers;  // the last one brings up the box
  std::wstring boxText;         // exact, unless boxTextParts is given
  std::vector<std::wstring> boxTextParts;
  Lines log;
  Calls calls;  // all of them done while the box is up
};

const ErrorBoxCase kErrorBoxCases[] = {
    {"WriteBlockNotANumber",
     Command::Write,
     {kDefaultUid, L"12x"},
     L"'12x' is not a valid integer value.",
     {},
     {kFoundOne, kDefaultUid},
     {"TSK_Find -> 1", kOpenDefault, "TSK_Close handle=#1 -> 0"}},
    {"ReadBlockNotANumber",
     Command::Read,
     {kDefaultUid, L"12x"},
     L"'12x' is not a valid integer value.",
     {},
     {kFoundOne},
     {"TSK_Find -> 1", kOpenDefault, "TSK_Close handle=#1 -> 0"}},
    // Nothing opened yet, so nothing to close. ("x1" would be hex.)
    {"UidNotANumber",
     Command::Write,
     {L"1o"},
     L"'1o' is not a valid integer value.",
     {},
     {kFoundOne, L"1o"},
     {"TSK_Find -> 1"}},
    {"TextOutsideCodePage",
     Command::Write,
     {kDefaultUid, L"0", L"a\u4E2Db"},
     {},
     {L"code page", L"nothing was written"},
     {kFoundOne, kDefaultUid},
     {"TSK_Find -> 1", kOpenDefault, "TSK_Close handle=#1 -> 0"}},
};

TEST(Simulator, ErrorBoxAfterTheCloseAndWindowRunsOn) {
  Session session({.simulator = true});
  for (const ErrorBoxCase& c : kErrorBoxCases) {
    SCOPED_TRACE(c.name);
    const size_t linesBefore = session.Log().size();
    const size_t callsBefore = CallCount(session);
    RunCommand(session, c.command, c.answers);
    ASSERT_FALSE(HasFatalFailure());

    const gui::MessageBoxWindow box = gui::WaitForMessageBox(session.Pid());
    // Read at once, without waiting: the close must be done before the box is shown.
    EXPECT_EQ(CallsSince(session, callsBefore), c.calls);
    EXPECT_EQ(box.Title(), designed::kCaption);
    const std::wstring text = box.Text();
    if (c.boxTextParts.empty()) {
      EXPECT_EQ(text, c.boxText);
    }
    for (const std::wstring& part : c.boxTextParts) {
      EXPECT_NE(text.find(part), std::wstring::npos) << gui::Narrow(text);
    }
    EXPECT_FALSE(IsWindowEnabled(session.Main()));
    EXPECT_FALSE(gui::FindPrompt(session.Pid())) << "a prompt beside the error box";
    box.Dismiss();
    ASSERT_TRUE(box.WaitClosed());
    ASSERT_TRUE(gui::Poll([&] { return IsWindowEnabled(session.Main()) != FALSE; }));

    EXPECT_EQ(Tail(SettledLog(session, linesBefore + c.log.size()), linesBefore), c.log);
    EXPECT_EQ(CallsSince(session, callsBefore), c.calls) << "a call after the error box";
    ExpectIdle(session);
  }

  ExpectRun(session, {"WriteAfterwards",
                      Command::Write,
                      {kDefaultUid, L"1", L"after"},
                      {kFoundOne, kDefaultUid, L"Write OK"},
                      {"TSK_Find -> 1", kOpenDefault, "TSK_Write handle=#1 block=1 text=6166746572 length=5 -> 0",
                       "TSK_Close handle=#1 -> 0"}});
  ExpectCleanExit(session);
}

// A close asked for while a command runs waits until the command has ended, its error
// box included; then the dongle is closed, the library freed and the tool ends with 0.
struct CloseCase {
  const char* name;
  size_t closeAt;  // the prompt that is up when WM_CLOSE arrives, or kAtErrorBox
  std::vector<Answer> answers;
  std::wstring boxText;  // empty: no error box
  Calls calls;
};

void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }

constexpr size_t kAtErrorBox = SIZE_MAX;

const Calls kWriteKept = {"TSK_Find -> 1", kOpenDefault, "TSK_Write handle=#1 block=1 text=6B657074 length=4 -> 0",
                          "TSK_Close handle=#1 -> 0"};

const CloseCase kCloseCases[] = {
    {"AtUidPrompt", 0, {kDefaultUid, L"1", L"kept"}, L"", kWriteKept},
    {"AtDataPrompt", 2, {kDefaultUid, L"1", L"kept"}, L"", kWriteKept},
    {"AtBlockPromptThenErrorBox",
     1,
     {kDefaultUid, L"12x"},
     L"'12x' is not a valid integer value.",
     {"TSK_Find -> 1", kOpenDefault, "TSK_Close handle=#1 -> 0"}},
    {"WhileTheErrorBoxIsUp",
     kAtErrorBox,
     {kDefaultUid, L"12x"},
     L"'12x' is not a valid integer value.",
     {"TSK_Find -> 1", kOpenDefault, "TSK_Close handle=#1 -> 0"}},
};

class CloseDuringCommand : public ::testing::TestWithParam<CloseCase> {};

TEST_P(CloseDuringCommand, WaitsForTheCommandThenEndsCleanly) {
  const CloseCase& c = GetParam();
  Session session({.simulator = true});
  RunCommand(session, Command::Write, c.answers, [&](size_t prompt) {
    if (prompt != c.closeAt) {
      return;
    }
    gui::Post(session.Main(), WM_CLOSE);
    Sleep(100);
    gui::Sync(session.Main());
    EXPECT_TRUE(session.Process().Running()) << "the close did not wait for the command";
    EXPECT_TRUE(gui::FindPrompt(session.Pid())) << "the prompt went away with the close";
  });
  ASSERT_FALSE(HasFatalFailure());
  if (!c.boxText.empty()) {
    const gui::MessageBoxWindow box = gui::WaitForMessageBox(session.Pid());
    EXPECT_EQ(box.Text(), c.boxText);
    if (c.closeAt == kAtErrorBox) {
      gui::Post(session.Main(), WM_CLOSE);
    }
    // The box stays until the user has read it.
    Sleep(300);
    EXPECT_TRUE(session.Process().Running());
    EXPECT_TRUE(IsWindowVisible(box.Dialog())) << "the error box was torn down by the close";
    box.Dismiss();
  }
  const auto exitCode = session.Process().WaitForExit();
  ASSERT_TRUE(exitCode.has_value()) << "the deferred close never came";
  EXPECT_EQ(*exitCode, 0u);
  EXPECT_EQ(CallsSince(session), c.calls);
  // The dongle was closed (above) before the library was freed, with no handle open.
  const auto journal = session.Journal();
  ASSERT_FALSE(journal.empty());
  EXPECT_EQ(journal.back().event, "DLL_PROCESS_DETACH") << journal.back().line;
  EXPECT_NE(journal.back().line.find("cause=FreeLibrary openHandles=0"), std::string::npos) << journal.back().line;
}

INSTANTIATE_TEST_SUITE_P(Simulator, CloseDuringCommand, ::testing::ValuesIn(kCloseCases),
                         [](const auto& test) { return std::string(test.param.name); });

const CommandRun kCancelRuns[] = {
    {"WriteAtData",
     Command::Write,
     {kDefaultUid, L"2", std::nullopt},
     {kFoundOne, kDefaultUid},
     {"TSK_Find -> 1", kOpenDefault, "TSK_Close handle=#1 -> 0"}},
    {"WriteAtBlock",
     Command::Write,
     {kDefaultUid, std::nullopt},
     {kFoundOne, kDefaultUid},
     {"TSK_Find -> 1", kOpenDefault, "TSK_Close handle=#1 -> 0"}},
    {"WriteAtUid", Command::Write, {std::nullopt}, {kFoundOne}, {"TSK_Find -> 1"}},
    {"ReadAtBlock",
     Command::Read,
     {kDefaultUid, std::nullopt},
     {kFoundOne},
     {"TSK_Find -> 1", kOpenDefault, "TSK_Close handle=#1 -> 0"}},
    {"ReadAtUid", Command::Read, {std::nullopt}, {kFoundOne}, {"TSK_Find -> 1"}},
};

TEST(Simulator, CancelClosesWhatWasOpenedAndLogsNothingMore) {
  Session session({.simulator = true});
  for (const CommandRun& run : kCancelRuns) {
    ExpectRun(session, run);
  }
  ExpectCleanExit(session);
}

// What is written comes back unchanged, also after the tool was started again.
struct RoundTrip {
  const char* name;
  std::wstring text;
  int block;
  std::string bytes;  // as the library gets them (code page 1252)
};

const RoundTrip kRoundTrips[] = {
    {"Ascii", L"some text", 2, "736F6D652074657874"},
    {"Latin1", L"Gr\u00FC\u00DFe", 1, "4772FCDF65"},
    {"Empty", L"", 0, ""},
    {"AtEditLimit", std::wstring(kTextLimit, L'z'), 4, ""},  // bytes filled in below
};

CommandRun WriteRun(const RoundTrip& trip, const std::string& bytes) {
  const std::string block = std::to_string(trip.block);
  return {trip.name,
          Command::Write,
          {kDefaultUid, std::to_wstring(trip.block), trip.text},
          {kFoundOne, kDefaultUid, L"Write OK"},
          {"TSK_Find -> 1", kOpenDefault,
           "TSK_Write handle=#1 block=" + block + " text=" + bytes + " length=" + std::to_string(bytes.size() / 2) +
               " -> 0",
           "TSK_Close handle=#1 -> 0"}};
}

CommandRun ReadRun(const RoundTrip& trip, const std::string& bytes) {
  const std::string block = std::to_string(trip.block);
  return {trip.name,
          Command::Read,
          {kDefaultUid, std::to_wstring(trip.block)},
          {kFoundOne, L"Data read from the dongle: " + trip.text},
          {"TSK_Find -> 1", kOpenDefault, "TSK_Read handle=#1 block=" + block + " buffer=ptr -> 0 text=" + bytes,
           "TSK_Close handle=#1 -> 0"}};
}

std::string BytesOf(const RoundTrip& trip) {
  return trip.bytes.empty() && !trip.text.empty() ? Hex(gui::Narrow(trip.text)) : trip.bytes;
}

TEST(Simulator, WrittenTextReadsBackAlsoAfterRestart) {
  Session first({.simulator = true});
  for (const RoundTrip& trip : kRoundTrips) {
    ExpectRun(first, WriteRun(trip, BytesOf(trip)));
  }
  for (const RoundTrip& trip : kRoundTrips) {
    ExpectRun(first, ReadRun(trip, BytesOf(trip)));
  }
  ExpectCleanExit(first);

  Session second({.simulator = true, .simulatorState = first.StateFile()});
  for (const RoundTrip& trip : kRoundTrips) {
    ExpectRun(second, ReadRun(trip, BytesOf(trip)));
  }
  ExpectCleanExit(second);
}

struct FaultCase {
  std::string state;
  CommandRun run;
};

const FaultCase kFaultCases[] = {
    {kHeader + "force find -5\n" + kDefaultDongle,
     {"FindFailsWrite", Command::Write, {}, {LibraryErrorLine("FFFFFFFB")}, {"TSK_Find -> -5 forced=yes"}}},
    {kHeader + "force find -5\n" + kDefaultDongle,
     {"FindFailsRead", Command::Read, {}, {LibraryErrorLine("FFFFFFFB")}, {"TSK_Find -> -5 forced=yes"}}},
    {kHeader, {"NoDongle", Command::Write, {}, {L"ERROR: Not found any tessik"}, {"TSK_Find -> 0"}}},
    {kHeader + "attach 16\n",
     {"SixteenDongles",
      Command::Read,
      {L"7", L"0"},
      {L"Find: 10 tessik;", L"Data read from the dongle: "},
      {"TSK_Find -> 16", "TSK_Open mode=1 uid=7 hardwareId=ptr -> #1 hardwareId=1007",
       "TSK_Read handle=#1 block=0 buffer=ptr -> 0 text=", "TSK_Close handle=#1 -> 0"}}},
    // A failed open gives no handle, so none is closed and no block asked for.
    {kHeader + kDefaultDongle,
     {"UnknownUid",
      Command::Write,
      {L"5"},
      {kFoundOne, L"5", LibraryErrorLine("FFFFFFFF")},
      {"TSK_Find -> 1", "TSK_Open mode=1 uid=5 hardwareId=ptr -> -1 error=UnknownUid"}}},
    {kHeader + "force write -3\n" + kDefaultDongle,
     {"WriteFails",
      Command::Write,
      {kDefaultUid, L"0", L"x"},
      {kFoundOne, kDefaultUid, LibraryErrorLine("FFFFFFFD")},
      {"TSK_Find -> 1", kOpenDefault, "TSK_Write handle=#1 block=0 text=78 length=1 -> -3 forced=yes",
       "TSK_Close handle=#1 -> 0"}}},
    // The block goes to the library as typed; the library's own answer is shown.
    {kHeader + kDefaultDongle,
     {"BlockOutOfRange",
      Command::Write,
      {kDefaultUid, std::to_wstring(kBadBlock), L"x"},
      {kFoundOne, kDefaultUid, LibraryErrorLine("FFFFFFFB")},
      {"TSK_Find -> 1", kOpenDefault,
       "TSK_Write handle=#1 block=" + std::to_string(kBadBlock) + " text=78 length=1 -> -5 error=BadBlock",
       "TSK_Close handle=#1 -> 0"}}},
    {kHeader + "force read -7\n" + kDefaultDongle + "block 4 6F6C64\n",
     {"ReadFails",
      Command::Read,
      {kDefaultUid, L"4"},
      {kFoundOne, LibraryErrorLine("FFFFFFF9")},
      {"TSK_Find -> 1", kOpenDefault, "TSK_Read handle=#1 block=4 buffer=ptr -> -7 forced=yes",
       "TSK_Close handle=#1 -> 0"}}},
};

// Each case edits the state file of one running tool: the simulator reads it on every call.
TEST(Simulator, LibraryResultsAndErrorsAreLoggedAsCodes) {
  Session session({.simulator = true});
  for (const FaultCase& c : kFaultCases) {
    session.WriteState(c.state);
    ExpectRun(session, c.run);
  }
  ExpectCleanExit(session);
}

}  // namespace
}  // namespace gui_tests
