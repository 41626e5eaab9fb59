// station.exe under Wine with the simulated library, driven from outside as an operator
// would: dongles plugged and pulled with tessik-sim, the status line and the list read
// across processes, Stop, Esc and the close box. Each case checks the record too.
#include "driver/gui_driver.h"
#include "station_window/station_form_design.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kUid = "-1163005939";  // the maker's UID, on every dongle of a bench

fs::path HostPath(const char* path) {
  std::wstring result = gui::Widen(path);
  if (!result.empty() && result.front() == L'/') result = L"Z:" + result;
  for (auto& c : result) {
    if (c == L'/') c = L'\\';
  }
  return result;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

// A record's line by its header's names.
using RecordLine = std::map<std::string, std::string>;

std::vector<RecordLine> ReadRecord(const fs::path& path) {
  const std::vector<std::string> lines = Split(ReadFile(path), '\n');
  std::vector<RecordLine> record;
  if (lines.empty()) return record;
  const std::vector<std::string> names = Split(lines.front(), ',');
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> fields = Split(lines[i], ',');
    RecordLine line;
    for (std::size_t f = 0; f < names.size() && f < fields.size(); ++f) line[names[f]] = fields[f];
    record.push_back(line);
  }
  return record;
}

// "line hid outcome" of each line: what a record says, without its times.
std::vector<std::string> Outcomes(const std::vector<RecordLine>& record) {
  std::vector<std::string> outcomes;
  for (const RecordLine& line : record) {
    outcomes.push_back(line.at("line") + " " + line.at("hid") + " " + line.at("outcome"));
  }
  return outcomes;
}

std::string Rows(int count) {
  std::string text = "uid,block,text\n";
  for (int row = 0; row < count; ++row) {
    text += std::string(kUid) + "," + std::to_string(row % 5) + ",SN-" + std::to_string(row + 1) + "\n";
  }
  return text;
}

// A bench: the programs and the simulated library (or another Tessik.dll) in one folder, a
// state that starts with no dongle, the work list in the working folder.
class Bench {
 public:
  explicit Bench(int rows, const char* library = GUI_SIMULATOR_DLL) {
    for (const auto& [from, name] : {std::pair{GUI_STATION_EXE, L"station.exe"},
                                     {GUI_TESSIK_EXE, L"tessik.exe"},
                                     {library, L"Tessik.dll"},
                                     {GUI_TESSIK_SIM_EXE, L"tessik-sim.exe"}}) {
      folder_.CopyIn(HostPath(from), folder_.AppDir(), name);
    }
    WriteFile(State(), "tessik-sim-state 1\n");
    WriteFile(folder_.WorkDir() / L"rows.csv", Rows(rows));
    environment_ = {{L"TESSIK_SIM_STATE", State().wstring()},
                    {L"TESSIK_SIM_LOG", Journal().wstring()},
                    {L"TESSIK_FIXTURE_LOG", Calls().wstring()},
                    {L"TESSIK_FIXTURE_HOLD", Hold().wstring()}};
  }

  fs::path State() const { return folder_.Root() / L"state.txt"; }
  fs::path Journal() const { return folder_.Root() / L"journal.log"; }
  // The slow fixture's: the calls it took, and the file that holds its read while there and empty.
  fs::path Calls() const { return folder_.Root() / L"calls.log"; }
  fs::path Hold() const { return folder_.Root() / L"hold"; }
  fs::path Record() const { return folder_.WorkDir() / L"record.csv"; }
  fs::path Work() const { return folder_.WorkDir(); }

  // station.exe with these arguments, as a shortcut starts it; its window.
  HWND Start(const std::wstring& arguments = L"rows.csv --record record.csv") {
    station_.emplace(gui::Process::Start({.program = folder_.AppDir() / L"station.exe",
                                          .arguments = arguments,
                                          .workingDir = Work(),
                                          .environment = environment_}));
    window_ = gui::WaitForTopLevel(station_->Id(), {.className = L"TStationForm"});
    return window_;
  }
  const gui::Process& Station() const { return *station_; }
  HWND Window() const { return window_; }
  HWND Control(int id) const { return gui::Child(window_, {.id = id}); }
  std::wstring Status() const { return gui::Text(Control(kStatusId)); }

  // Waits until the status line says text; the text it says at the end, for the message.
  void AwaitStatus(const std::wstring& text) const {
    std::wstring seen;
    const bool said = gui::Poll([&] { return (seen = Status()) == text; }, gui::milliseconds(60000));
    // Thrown, not asserted: the test ends here instead of waiting on for what cannot come.
    if (!said) throw std::runtime_error("status " + gui::Narrow(seen) + ", not " + gui::Narrow(text));
  }
  std::vector<std::wstring> Dongles() const { return gui::ListItems(Control(kDonglesId)); }

  void Sim(const std::wstring& words) const {
    const gui::Process tool = gui::Process::Start({.program = folder_.AppDir() / L"tessik-sim.exe",
                                                   .arguments = words,
                                                   .workingDir = Work(),
                                                   .environment = environment_});
    if (tool.WaitForExit(gui::milliseconds(60000)) != 0u) throw std::runtime_error("tessik-sim " + gui::Narrow(words));
  }
  void Plug(int hid, const char* uid = kUid) const {
    Sim(L"plug --uid " + gui::Widen(uid) + L" --hid " + std::to_wstring(hid));
  }
  void Unplug() const { Sim(L"unplug"); }
  // The state replaced whole, in one rename, while the station only looks for dongles.
  void ReplaceState(const std::string& text) const {
    WriteFile(State().wstring() + L".new", text);
    ASSERT_TRUE(MoveFileExW((State().wstring() + L".new").c_str(), State().c_str(), MOVEFILE_REPLACE_EXISTING));
  }

  // Waits until the record's last line is about hid and says outcome.
  void AwaitRecord(int hid, const std::string& outcome, const fs::path& record) const {
    const bool recorded = gui::Poll(
        [&] {
          const std::vector<RecordLine> lines = ReadRecord(record);
          return !lines.empty() && lines.back().at("hid") == std::to_string(hid) &&
                 lines.back().at("outcome") == outcome;
        },
        gui::milliseconds(60000));
    if (!recorded) {
      throw std::runtime_error("no " + outcome + " for " + std::to_string(hid) + " in " + ReadFile(record));
    }
  }

  // Every dongle the library opened was closed again: "TSK_Open pid=P ... -> H" and
  // "TSK_Close pid=P handle=H" lines of the journal.
  void ExpectEveryOpenClosed() const {
    const std::string journal = ReadFile(Journal());
    std::set<std::string> open;
    for (const std::string& line : Split(journal, '\n')) {
      const std::vector<std::string> words = Split(line, ' ');
      if (words.size() < 2) continue;
      if (words[0] == "TSK_Open") {
        const auto arrow = std::find(words.begin(), words.end(), "->");
        if (arrow + 1 < words.end() && std::stol(*(arrow + 1)) > 0) open.insert(words[1] + " " + *(arrow + 1));
      } else if (words[0] == "TSK_Close" && words.size() > 2 && words[2].starts_with("handle=")) {
        open.erase(words[1] + " " + words[2].substr(7));
      }
    }
    EXPECT_TRUE(open.empty()) << "not closed: " << (open.empty() ? "" : *open.begin()) << "\n" << journal;
  }

  std::vector<std::pair<std::wstring, std::wstring>> Environment() const { return environment_; }
  const gui::RunFolder& Folder() const { return folder_; }
  // station.exe started, its window not waited for.
  gui::Process Launch(const std::wstring& arguments) const {
    return gui::Process::Start({.program = folder_.AppDir() / L"station.exe",
                                .arguments = arguments,
                                .workingDir = Work(),
                                .environment = environment_});
  }

 private:
  gui::RunFolder folder_;
  std::vector<std::pair<std::wstring, std::wstring>> environment_;
  std::optional<gui::Process> station_;
  HWND window_ = nullptr;
};

std::wstring Verified(int line, int row, int hid) {
  return L"Row " + std::to_wstring(line) + L" (SN-" + std::to_wstring(row) + L") written and verified on hardware ID " +
         std::to_wstring(hid) + L": remove the dongle";
}

// One row as the operator works it: plug when asked, see it verified, pull it out.
void WorkRow(Bench& bench, int line, int rows, int hid) {
  bench.AwaitStatus(L"Plug in a dongle for row " + std::to_wstring(line) + L" (" + std::to_wstring(line - 1) + L" of " +
                    std::to_wstring(rows) + L")");
  bench.Plug(hid);
  bench.AwaitStatus(Verified(line, line - 1, hid));
  bench.Unplug();
}

TEST(StationWindow, FromAShortcutShowsBothFilesAndWorksEveryRowOfOneUid) {
  Bench bench(3);
  bench.Start();
  EXPECT_EQ(gui::Text(bench.Control(kWorkListId)), L"Work list: " + (bench.Work() / L"rows.csv").wstring());
  EXPECT_EQ(gui::Text(bench.Control(kRecordId)), L"Record: " + bench.Record().wstring());
  for (int row = 0; row < 3; ++row) WorkRow(bench, 2 + row, 3, 5001 + row);
  bench.AwaitStatus(L"Every row done (3 of 3): the work list is finished");
  EXPECT_EQ(gui::Text(bench.Control(kCountsId)), L"3 of 3 done, 0 written not verified, 0 failed dongles, 0 rows left");
  const std::vector<std::wstring> dongles = bench.Dongles();
  ASSERT_EQ(dongles.size(), 3u);
  EXPECT_TRUE(dongles[2].starts_with(L"row 4, SN-3, hardware ID 5003, verified, ")) << gui::Narrow(dongles[2]);
  EXPECT_EQ(Outcomes(ReadRecord(bench.Record())),
            (std::vector<std::string>{"2 5001 writing", "2 5001 verified", "3 5002 writing", "3 5002 verified",
                                      "4 5003 writing", "4 5003 verified"}));
  // Done: the window stays for the operator to read, and closes at once.
  gui::Post(bench.Window(), WM_CLOSE);
  EXPECT_EQ(bench.Station().WaitForExit(), 0u);
  bench.ExpectEveryOpenClosed();
}

TEST(StationWindow, WritesTheRecordTheConsoleStationWritesForTheSamePlugs) {
  Bench bench(2);
  bench.Start();
  WorkRow(bench, 2, 2, 5001);
  bench.AwaitStatus(L"Plug in a dongle for row 3 (2 of 2)");
  bench.Plug(5001);  // again: refused
  bench.AwaitStatus(L"This dongle already holds row 2 (recorded " +
                    gui::Widen(ReadRecord(bench.Record()).back().at("time").substr(11, 5)) + L" UTC): remove it");
  bench.Unplug();
  WorkRow(bench, 3, 2, 5002);
  gui::Post(bench.Window(), WM_CLOSE);
  ASSERT_EQ(bench.Station().WaitForExit(), 0u);

  // The console, the same plugs in the same order, each pulled once its outcome is recorded.
  bench.Unplug();
  WriteFile(bench.State(), "tessik-sim-state 1\n");
  const fs::path console = bench.Work() / L"console.csv";
  const gui::Process tessik = gui::Process::Start({.program = bench.Folder().AppDir() / L"tessik.exe",
                                                   .arguments = L"station rows.csv --record console.csv --quiet",
                                                   .workingDir = bench.Work(),
                                                   .environment = bench.Environment()});
  bench.Plug(5001);
  bench.AwaitRecord(5001, "verified", console);
  bench.Unplug();
  bench.Plug(5001);
  // Refused: nothing is recorded, so the refusal is seen in the journal: a read, no write.
  Sleep(1500);
  bench.Unplug();
  bench.Plug(5002);
  bench.AwaitRecord(5002, "verified", console);
  bench.Unplug();
  ASSERT_EQ(tessik.WaitForExit(gui::milliseconds(60000)), 0u);
  EXPECT_EQ(Outcomes(ReadRecord(console)), Outcomes(ReadRecord(bench.Record())));
  EXPECT_EQ(Split(ReadFile(console), '\n').front(), Split(ReadFile(bench.Record()), '\n').front());
}

TEST(StationWindow, TwoDonglesAtOnceAreWaitedOut) {
  Bench bench(1);
  bench.Start();
  bench.AwaitStatus(L"Plug in a dongle for row 2 (1 of 1)");
  bench.ReplaceState(std::string("tessik-sim-state 1\ndongle uid=") + kUid + " hid=6001\ndongle uid=7 hid=6002\n");
  bench.AwaitStatus(L"2 dongles attached: remove all but one");
  bench.Sim(L"unplug --hid 6002");
  bench.AwaitStatus(Verified(2, 1, 6001));
  EXPECT_EQ(Outcomes(ReadRecord(bench.Record())), (std::vector<std::string>{"2 6001 writing", "2 6001 verified"}));
}

TEST(StationWindow, ADonglePulledBeforeItsReadBackIsSetAsideAndItsRowGoesToTheNext) {
  Bench bench(1);
  bench.Start();
  bench.AwaitStatus(L"Plug in a dongle for row 2 (1 of 1)");
  // The read-back answers as the library answers for a dongle pulled out.
  bench.ReplaceState(std::string("tessik-sim-state 1\nforce read -7\ndongle uid=") + kUid + " hid=6101\n");
  bench.AwaitStatus(L"Row 2 failed its read-back: set this dongle aside");
  // The station's own sentence, with the library's answer, below it.
  EXPECT_TRUE(gui::Poll([&] {
    return gui::Text(bench.Control(kDetailId)).find(L"but not verified") != std::wstring::npos;
  })) << gui::Narrow(gui::Text(bench.Control(kDetailId)));
  ASSERT_FALSE(bench.Dongles().empty());
  EXPECT_TRUE(bench.Dongles().back().starts_with(L"row 2, SN-1, hardware ID 6101, written, not verified, "));
  bench.ReplaceState("tessik-sim-state 1\n");
  WorkRow(bench, 2, 1, 5001);
  EXPECT_EQ(Outcomes(ReadRecord(bench.Record())),
            (std::vector<std::string>{"2 6101 writing", "2 6101 unverified", "2 5001 writing", "2 5001 verified"}));
}

// Stop (the button, Esc) and the close box in a row: the row's outcome is recorded, its
// dongle closed; the window says it stopped, or closes.
enum class Ending { StopButton, Escape, CloseBox };

class StationWindowStops : public testing::TestWithParam<Ending> {};

TEST_P(StationWindowStops, DuringARowFinishTheRowFirst) {
  Bench bench(2);
  bench.Start();
  bench.AwaitStatus(L"Plug in a dongle for row 2 (1 of 2)");
  bench.Plug(5001);
  // As soon as the attempt is on the disk the row is in progress.
  gui::Poll([&] { return !ReadRecord(bench.Record()).empty(); }, gui::milliseconds(60000));
  switch (GetParam()) {
    case Ending::StopButton: gui::Click(bench.Control(kStopId)); break;
    case Ending::Escape:
      gui::Post(bench.Control(kStopId), WM_KEYDOWN, VK_ESCAPE, 0);
      gui::Post(bench.Control(kStopId), WM_KEYUP, VK_ESCAPE, 0);
      break;
    case Ending::CloseBox: gui::Post(bench.Window(), WM_CLOSE); break;
  }
  if (GetParam() == Ending::CloseBox) {
    ASSERT_TRUE(gui::Poll([&] { return ReadRecord(bench.Record()).size() == 2; }, gui::milliseconds(60000)))
        << ReadFile(bench.Record());
    // Stopped before its read-back, the dongle is not closed over: the window says what to
    // do with it until it is closed again.
    if (ReadRecord(bench.Record()).back().at("outcome") == "unverified") {
      bench.AwaitStatus(L"Row 2 was written but stopped before its read-back: set this dongle aside");
      gui::Post(bench.Window(), WM_CLOSE);
    }
    EXPECT_EQ(bench.Station().WaitForExit(gui::milliseconds(60000)), 0u);
  } else {
    ASSERT_TRUE(gui::Poll([&] { return bench.Status().starts_with(L"Stopped with "); }, gui::milliseconds(60000)))
        << gui::Narrow(bench.Status());
    // Verified when the stop came after the read-back had begun; written, not verified, before.
    const bool verified = ReadRecord(bench.Record()).back().at("outcome") == "verified";
    EXPECT_EQ(bench.Status(), L"Stopped with " + std::wstring(verified ? L"1" : L"0") +
                                  L" of 2 rows done: start the station again to go on");
    EXPECT_TRUE(IsWindowEnabled(bench.Control(kStartId)));
    // Why it ended stays below the status line, in the station's words, not in the console's
    // name; the counts have a line of their own.
    const std::wstring detail = gui::Text(bench.Control(kDetailId));
    EXPECT_NE(detail.find(L"interrupted"), std::wstring::npos) << gui::Narrow(detail);
    EXPECT_EQ(detail.find(L"tessik"), std::wstring::npos) << gui::Narrow(detail);
  }
  const std::vector<RecordLine> record = ReadRecord(bench.Record());
  ASSERT_EQ(record.size(), 2u) << ReadFile(bench.Record());
  EXPECT_NE(record.back().at("outcome"), "writing");
  bench.ExpectEveryOpenClosed();
  if (GetParam() == Ending::CloseBox) return;
  // Start goes on with the same files where the stop left them.
  bench.Unplug();
  gui::Click(bench.Control(kStartId));
  const bool verified = record.back().at("outcome") == "verified";
  WorkRow(bench, verified ? 3 : 2, 2, 5002);
  if (!verified) WorkRow(bench, 3, 2, 5003);
  bench.AwaitStatus(L"Every row done (2 of 2): the work list is finished");
}

INSTANTIATE_TEST_SUITE_P(Station, StationWindowStops,
                         testing::Values(Ending::StopButton, Ending::Escape, Ending::CloseBox),
                         [](const testing::TestParamInfo<Ending>& param) {
                           switch (param.param) {
                             case Ending::StopButton: return std::string("StopButton");
                             case Ending::Escape: return std::string("Escape");
                             case Ending::CloseBox: return std::string("CloseBox");
                           }
                           return std::string();
                         });

// Whether the simulator's dongle with this hardware ID holds anything: a plug's blocks are empty.
bool DongleHoldsText(const Bench& bench, int hid) {
  bool inside = false;
  for (const std::string& line : Split(ReadFile(bench.State()), '\n')) {
    if (line.starts_with("dongle ")) inside = line.find(" hid=" + std::to_string(hid)) != std::string::npos;
    if (inside && line.starts_with("block ") && Split(line, ' ').size() > 2) return true;
  }
  return false;
}

std::size_t Count(const std::string& text, const std::string& word) {
  std::size_t count = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++count;
  return count;
}

// The slow fixture's calls, a line each (it writes them in text mode).
std::string CallsTaken(const Bench& bench) {
  std::string calls = ReadFile(bench.Calls());
  std::erase(calls, '\r');
  return calls;
}

// The close box while a row is written and its read-back held in the library: the window
// says it finishes that dongle first, and stays; let go, the row's outcome is recorded and
// its dongle closed before the window closes. A dongle that then fails is not closed over:
// the window says what to do with it until it is closed again.
struct HeldReadBack {
  const char* name;
  const char* letGo;  // what the hold file then says; nullptr: removed
  const char* outcome;
  const wchar_t* stays;  // the status line the window stays with; nullptr: it closes
};

void PrintTo(const HeldReadBack& c, std::ostream* out) { *out << c.name; }

class StationWindowClosedInARow : public testing::TestWithParam<HeldReadBack> {};

TEST_P(StationWindowClosedInARow, SaysSoAndEndsTheRowWhole) {
  const HeldReadBack& c = GetParam();
  Bench bench(2, GUI_FIXTURE_SLOW_DLL);
  WriteFile(bench.Hold(), "");
  bench.Start();
  bench.AwaitStatus(L"Writing row 2...");
  ASSERT_TRUE(gui::Poll([&] { return CallsTaken(bench).ends_with("TSK_Read\n"); })) << CallsTaken(bench);
  gui::Post(bench.Window(), WM_CLOSE);
  const std::wstring closing = L"Closing: the dongle in progress is finished first, then the window closes";
  bench.AwaitStatus(closing);
  Sleep(1000);
  EXPECT_TRUE(IsWindowVisible(bench.Window()));
  EXPECT_EQ(bench.Status(), closing);
  const std::vector<RecordLine> attempt = ReadRecord(bench.Record());
  ASSERT_EQ(attempt.size(), 1u) << ReadFile(bench.Record());
  EXPECT_EQ(attempt.front().at("outcome"), "writing");

  // The library reads the hold file every 20 ms, and while it has it open the file can be
  // neither replaced nor removed: try again for a while.
  const auto letGo = [&] {
    if (!c.letGo) return DeleteFileW(bench.Hold().c_str()) != 0;
    // In one rename, so that the library never reads half of it.
    return MoveFileExW((bench.Hold().wstring() + L".new").c_str(), bench.Hold().c_str(), MOVEFILE_REPLACE_EXISTING) !=
           0;
  };
  if (c.letGo) WriteFile(bench.Hold().wstring() + L".new", c.letGo);
  bool done = letGo();
  for (int tries = 0;
       !done && (GetLastError() == ERROR_SHARING_VIOLATION || GetLastError() == ERROR_ACCESS_DENIED) && tries < 100;
       ++tries) {
    Sleep(10);
    done = letGo();
  }
  ASSERT_TRUE(done) << "the hold file stays: error " << GetLastError();
  if (c.stays) {
    bench.AwaitStatus(c.stays);
    Sleep(1000);
    EXPECT_TRUE(IsWindowVisible(bench.Window()));
    EXPECT_EQ(bench.Status(), c.stays);
    EXPECT_TRUE(IsWindowEnabled(bench.Control(kStartId)));
    gui::Post(bench.Window(), WM_CLOSE);
  }
  EXPECT_EQ(bench.Station().WaitForExit(gui::milliseconds(60000)), 0u);
  const std::string hid = attempt.front().at("hid");
  EXPECT_EQ(Outcomes(ReadRecord(bench.Record())),
            (std::vector<std::string>{"2 " + hid + " writing", "2 " + hid + " " + c.outcome}));
  // The read-back's dongle closed after its read, and every dongle opened closed.
  const std::string calls = CallsTaken(bench);
  EXPECT_NE(calls.find("TSK_Read returns\nTSK_Close\n"), std::string::npos) << calls;
  EXPECT_EQ(Count(calls, "TSK_Open"), Count(calls, "TSK_Close")) << calls;
}

INSTANTIATE_TEST_SUITE_P(Station, StationWindowClosedInARow,
                         testing::Values(HeldReadBack{"LetGo", nullptr, "verified", nullptr},
                                         HeldReadBack{"PulledOut", "pulled", "unverified",
                                                      L"Row 2 failed its read-back: set this dongle aside"}),
                         [](const testing::TestParamInfo<HeldReadBack>& param) {
                           return std::string(param.param.name);
                         });

TEST(StationWindow, KilledInARowAndStartedAgainReadsThatDongleBackAndGoesOn) {
  Bench bench(2);
  bench.Start();
  bench.AwaitStatus(L"Plug in a dongle for row 2 (1 of 2)");
  bench.Plug(5001);
  gui::Poll([&] { return !ReadRecord(bench.Record()).empty(); }, gui::milliseconds(60000));
  bench.Station().Kill();
  const bool attemptLast = ReadRecord(bench.Record()).back().at("outcome") == "writing";
  const bool written = DongleHoldsText(bench, 5001);
  bench.Start();
  if (attemptLast && written) {
    // The dongle still attached is read back, never written again.
    bench.AwaitStatus(Verified(2, 1, 5001));
  } else if (attemptLast) {
    // Killed before its write: the row is free again, for the next dongle.
    if (!gui::Poll([&] { return bench.Status().starts_with(L"Row 2 was not written"); }, gui::milliseconds(60000))) {
      FAIL() << gui::Narrow(bench.Status());
    }
  } else {
    bench.AwaitStatus(L"This dongle already holds row 2 (recorded " +
                      gui::Widen(ReadRecord(bench.Record()).back().at("time").substr(11, 5)) + L" UTC): remove it");
  }
  std::cout << "killed " << (attemptLast ? "after the attempt, " : "after the outcome, ")
            << (written ? "the dongle written" : "the dongle not written") << "\n";
  bench.Unplug();
  if (attemptLast && !written) WorkRow(bench, 2, 2, 5003);
  WorkRow(bench, 3, 2, 5002);
  bench.AwaitStatus(L"Every row done (2 of 2): the work list is finished");
  const std::vector<std::string> outcomes = Outcomes(ReadRecord(bench.Record()));
  EXPECT_EQ(outcomes.back(), "3 5002 verified");
  // The run after the kill writes only the rows not yet written: never that dongle again.
  const std::string again = "TSK_Write pid=" + std::to_string(bench.Station().Id()) + " ";
  EXPECT_EQ(Count(ReadFile(bench.Journal()), again), attemptLast && !written ? 2u : 1u) << ReadFile(bench.Journal());
  EXPECT_EQ(std::count_if(outcomes.begin(), outcomes.end(),
                          [](const std::string& o) { return o.ends_with("verified") && !o.ends_with("unverified"); }),
            2);
}

TEST(StationWindow, ARecordThatCannotBeWrittenIsSaidAndNoDongleIsTouched) {
  Bench bench(1);
  bench.Plug(5001);
  bench.Start(L"rows.csv --record no-such-folder\\record.csv");
  bench.AwaitStatus(L"The station can not start: see why below");
  const std::wstring detail = gui::Text(bench.Control(kDetailId));
  EXPECT_NE(detail.find(L"record"), std::wstring::npos) << gui::Narrow(detail);
  EXPECT_EQ(ReadFile(bench.Journal()).find("TSK_Open"), std::string::npos);
  gui::Post(bench.Window(), WM_CLOSE);
  EXPECT_EQ(bench.Station().WaitForExit(), 0u);
}

TEST(StationWindow, AWorkListWithABadRowIsRefusedWithItsLineAndNoDongleIsTouched) {
  Bench bench(1);
  WriteFile(bench.Work() / L"rows.csv", std::string("uid,block,text\n") + kUid + ",0,SN-1\nseven,0,SN-2\n");
  bench.Plug(5001);
  bench.Start();
  bench.AwaitStatus(L"The station can not start: see why below");
  const std::wstring detail = gui::Text(bench.Control(kDetailId));
  EXPECT_NE(detail.find(L"line 3"), std::wstring::npos) << gui::Narrow(detail);
  EXPECT_EQ(ReadFile(bench.Journal()).find("TSK_Open"), std::string::npos);
  EXPECT_FALSE(fs::exists(bench.Record()));
}

BOOL CALLBACK FindFileNameBox(HWND child, LPARAM found) {
  if (gui::ClassName(child) != L"Edit" || !IsWindowVisible(child)) return TRUE;
  *reinterpret_cast<HWND*>(found) = child;
  return FALSE;
}

TEST(StationWindow, LoadsTheLibraryOnlyFromItsOwnFolderAndSaysSoWhenItIsNotThere) {
  Bench bench(1);
  // The library moved from beside the program into the working folder, where it must not be taken.
  fs::rename(bench.Folder().AppDir() / L"Tessik.dll", bench.Work() / L"Tessik.dll");
  bench.Plug(5001);
  bench.Start();
  bench.AwaitStatus(L"The station can not start: see why below");
  // As sample.exe and tessik.exe say it, and nothing after it.
  EXPECT_EQ(gui::Text(bench.Control(kDetailId)), L"Can not find Tessik.dll");
  EXPECT_EQ(ReadFile(bench.Journal()).find("DLL_PROCESS_ATTACH"), std::string::npos);
  EXPECT_FALSE(fs::exists(bench.Record()));
}

TEST(StationWindow, ACommandLineOfNeitherFormIsSaidInABoxAndEndsWith2) {
  Bench bench(1);
  const gui::Process station = bench.Launch(L"rows.csv");
  const gui::MessageBoxWindow box = gui::WaitForMessageBox(station.Id());
  EXPECT_EQ(box.Title(), L"Init TESSIK Station");
  EXPECT_NE(box.Text().find(L"--record RECORD is missing"), std::wstring::npos) << gui::Narrow(box.Text());
  EXPECT_NE(box.Text().find(L"Usage: station.exe [FILE --record RECORD]"), std::wstring::npos);
  box.Dismiss();
  EXPECT_EQ(station.WaitForExit(), 2u);
}

// The system's file dialog of the station: its file name box, typed into, and OK.
void AnswerFileDialog(DWORD process, const std::wstring& name) {
  const HWND dialog = gui::WaitForTopLevel(process, {.className = gui::kDialogClass});
  HWND edit = nullptr;
  EnumChildWindows(dialog, &FindFileNameBox, reinterpret_cast<LPARAM>(&edit));
  ASSERT_NE(edit, nullptr) << "no file name box in " << gui::Describe(dialog);
  gui::Send(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
  gui::Click(GetDlgItem(dialog, IDOK));
  ASSERT_TRUE(gui::Poll([&] { return !IsWindow(dialog); })) << "the dialog stayed open";
}

TEST(StationWindow, StartedWithNothingAsksForTheWorkListAndTheRecordAndThenWaitsForADongle) {
  Bench bench(1);
  bench.Start(L"");
  AnswerFileDialog(bench.Station().Id(), (bench.Work() / L"rows.csv").wstring());
  // The work list is not yet used: the record comes first.
  EXPECT_EQ(gui::Text(bench.Control(kWorkListId)), L"Work list: none chosen");
  AnswerFileDialog(bench.Station().Id(), bench.Record().wstring());
  bench.AwaitStatus(L"Plug in a dongle for row 2 (1 of 1)");
  EXPECT_EQ(gui::Text(bench.Control(kWorkListId)), L"Work list: " + (bench.Work() / L"rows.csv").wstring());
  EXPECT_EQ(gui::Text(bench.Control(kRecordId)), L"Record: " + bench.Record().wstring());
  WorkRow(bench, 2, 1, 5001);
  bench.AwaitStatus(L"Every row done (1 of 1): the work list is finished");
}

}  // namespace
