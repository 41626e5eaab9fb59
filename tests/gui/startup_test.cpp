// Start-up and shutdown: which library the tool loads, what it logs, how it ends.

#include "command_steps.h"
#include "session.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace gui_tests {
namespace {

using FixtureLines = std::vector<std::string>;

struct StartCase {
  const char* name;
  std::optional<Fixture> besideExe;
  std::optional<Fixture> inWorkDir;
  Lines log;
  // What the fixtures' DllMain records.
  FixtureLines fixtureLogRunning;
  FixtureLines fixtureLogAfterClose;
};

void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

const FixtureLines kLoaded = {"load"};
// "unload freelibrary": the window unloaded it, not the end of the process.
const FixtureLines kUnloaded = {"load", "unload freelibrary"};

// The test program is built for the same bitness as the tool; the fixture for the other one.
const std::wstring kOtherBitnessLine =
    sizeof(void*) == 8
        ? L"Tessik.dll in the tool's folder is a 32-bit library: it needs the 32-bit (x86) build of the tool, "
          L"this is the 64-bit (x64) build"
        : L"Tessik.dll in the tool's folder is a 64-bit library: it needs the 64-bit (x64) build of the tool, "
          L"this is the 32-bit (x86) build";
const std::wstring kMissingDependencyLine =
    L"Tessik.dll in the tool's folder can not be loaded: Module not found (error 126)";

const StartCase kStartCases[] = {
    {"NoLibrary", std::nullopt, std::nullopt, {kNotFoundLine}, {}, {}},
    {"FullBesideExe", Fixture::Full, std::nullopt, {}, kLoaded, kUnloaded},
    // A missing entry point is not reported at start, and the library stays loaded.
    {"PartialBesideExe", Fixture::Partial, std::nullopt, {}, kLoaded, kUnloaded},
    {"NoExportsBesideExe", Fixture::None, std::nullopt, {}, kLoaded, kUnloaded},
    // A planted library in the working directory must not be picked up.
    {"FullOnlyInWorkDir", std::nullopt, Fixture::Full, {kNotFoundLine}, {}, {}},
    // A file that is there but does not load: the first line as ever, then why.
    {"OtherBitnessBesideExe", Fixture::OtherBitness, std::nullopt, {kNotFoundLine, kOtherBitnessLine}, {}, {}},
    {"MissingDependencyBesideExe",
     Fixture::MissingImport,
     std::nullopt,
     {kNotFoundLine, kMissingDependencyLine},
     {},
     {}},
};

class StartTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartTest, LogsLoadsAndClosesCleanly) {
  const StartCase& c = GetParam();
  SessionOptions options;
  if (c.besideExe) {
    options.libraryBesideExe = FixturePath(*c.besideExe);
  }
  if (c.inWorkDir) {
    options.libraryInWorkDir = FixturePath(*c.inWorkDir);
  }
  Session session(options);

  EXPECT_EQ(SettledLog(session, c.log.size(), gui::milliseconds{2000}), c.log);
  EXPECT_EQ(session.FixtureLog(), c.fixtureLogRunning);

  const auto exitCode = session.Close();
  ASSERT_TRUE(exitCode.has_value()) << "still running after WM_CLOSE";
  EXPECT_EQ(*exitCode, 0u);
  EXPECT_EQ(session.FixtureLog(), c.fixtureLogAfterClose);
}

INSTANTIATE_TEST_SUITE_P(Library, StartTest, ::testing::ValuesIn(kStartCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A Tessik.dll in the system folder for as long as it lives. (For a 32-bit program Wine
// redirects system32 to syswow64, where a 32-bit tool looks.)
class InSystemFolder {
 public:
  explicit InSystemFolder(const fs::path& library) {
    wchar_t folder[MAX_PATH] = {};
    if (GetSystemDirectoryW(folder, MAX_PATH) == 0) {
      throw std::runtime_error(gui::LastErrorMessage("GetSystemDirectoryW"));
    }
    path_ = fs::path(folder) / L"Tessik.dll";
    fs::copy_file(library, path_, fs::copy_options::overwrite_existing);
  }
  ~InSystemFolder() {
    std::error_code ignored;
    fs::remove(path_, ignored);
  }
  InSystemFolder(const InSystemFolder&) = delete;
  InSystemFolder& operator=(const InSystemFolder&) = delete;

 private:
  fs::path path_;
};

// Registered in a prefix of its own: any tool started in it meanwhile would load this library.
TEST(SystemFolder, ALibraryOnlyThereIsLoaded) {
  const InSystemFolder installed(FixturePath(Fixture::Full));
  Session session;
  EXPECT_EQ(SettledLog(session, 0, gui::milliseconds{2000}), Lines{});
  EXPECT_EQ(session.FixtureLog(), kLoaded);
  const auto exitCode = session.Close();
  ASSERT_TRUE(exitCode.has_value()) << "still running after WM_CLOSE";
  EXPECT_EQ(*exitCode, 0u);
  EXPECT_EQ(session.FixtureLog(), kUnloaded);
}

}  // namespace
}  // namespace gui_tests
