// Libraries that are odd, incomplete or missing: the tool answers each command with
// one clear line, reads no further than its buffer, and stays usable.

#include "command_steps.h"
#include "session.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace gui_tests {
namespace {

struct Step {
  Command command;
  std::vector<Answer> answers;
};

struct LibraryCase {
  const char* name;
  std::optional<Fixture> library;  // beside the exe; none at all if empty
  std::vector<Step> steps;
  Lines log;  // the whole log after all steps
};

void PrintTo(const LibraryCase& c, std::ostream* out) { *out << c.name; }

const std::wstring kNotLoaded = L"Can not run the command: Tessik.dll is not loaded";

const LibraryCase kLibraryCases[] = {
    // All 513 bytes filled, no zero: the text ends after 512. The maker's buffer size,
    // not the tool's constant, on purpose: a tool reading less is caught here.
    {"FillsWholeReadBuffer",
     Fixture::Fill513,
     {{Command::Read, {kDefaultUid, L"0"}}},
     {L"Find: 1 tessik;", kReadLabel + std::wstring(512, L'A')}},
    // Positive results count as success.
    {"PositiveResults",
     Fixture::Positive,
     {{Command::Write, {kDefaultUid, L"0", L"x"}}, {Command::Read, {kDefaultUid, L"0"}}},
     {L"Find: 1 tessik;", kDefaultUid, L"Write OK", L"Find: 1 tessik;", kReadLabel + L"positive"}},
    {"HugeCount", Fixture::HugeCount, {{Command::Write, {std::nullopt}}}, {L"Find: 7FFFFFFF tessik;"}},
    // A second click answers the same way: nothing was left half-done.
    {"OnlyFindAndOpen",
     Fixture::Partial,
     {{Command::Write, {}}, {Command::Write, {}}, {Command::Read, {}}, {Command::Read, {}}},
     {L"Can not run the command: Tessik.dll does not export TSK_Write, TSK_Close",
      L"Can not run the command: Tessik.dll does not export TSK_Write, TSK_Close",
      L"Can not run the command: Tessik.dll does not export TSK_Read, TSK_Close",
      L"Can not run the command: Tessik.dll does not export TSK_Read, TSK_Close"}},
    {"NoExports",
     Fixture::None,
     {{Command::Write, {}}, {Command::Write, {}}, {Command::Read, {}}, {Command::Read, {}}},
     {L"Can not run the command: Tessik.dll does not export TSK_Find, TSK_Open, TSK_Write, TSK_Close",
      L"Can not run the command: Tessik.dll does not export TSK_Find, TSK_Open, TSK_Write, TSK_Close",
      L"Can not run the command: Tessik.dll does not export TSK_Find, TSK_Open, TSK_Read, TSK_Close",
      L"Can not run the command: Tessik.dll does not export TSK_Find, TSK_Open, TSK_Read, TSK_Close"}},
    {"NoLibrary",
     std::nullopt,
     {{Command::Write, {}}, {Command::Write, {}}, {Command::Read, {}}, {Command::Read, {}}},
     {kNotFoundLine, kNotLoaded, kNotLoaded, kNotLoaded, kNotLoaded}},
};

class LibraryTest : public ::testing::TestWithParam<LibraryCase> {};

TEST_P(LibraryTest, CommandsAnswerAndToolStaysUsable) {
  const LibraryCase& c = GetParam();
  SessionOptions options;
  if (c.library) {
    options.libraryBesideExe = FixturePath(*c.library);
  }
  Session session(options);
  // The start-up line (if any) first, so a step's lines are counted from it.
  const size_t startLines = c.library ? 0 : 1;
  gui::WaitForListCount(session.List(), static_cast<int>(startLines));

  for (const Step& step : c.steps) {
    RunCommand(session, step.command, step.answers);
    ASSERT_FALSE(HasFatalFailure());
    // Answered once the command is back in the message loop, so the next click is not
    // taken by a command still running.
    gui::Sync(session.Main());
  }
  EXPECT_EQ(SettledLog(session, c.log.size()), c.log);
  EXPECT_FALSE(gui::FindPrompt(session.Pid())) << "a prompt is still open";
  EXPECT_FALSE(gui::FindMessageBox(session.Pid())) << "a message box is up";
  EXPECT_TRUE(session.Process().Running());

  const auto exitCode = session.Close();
  ASSERT_TRUE(exitCode.has_value()) << "still running after WM_CLOSE";
  EXPECT_EQ(*exitCode, 0u);
}

INSTANTIATE_TEST_SUITE_P(Library, LibraryTest, ::testing::ValuesIn(kLibraryCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace gui_tests
