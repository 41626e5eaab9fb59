// Start-up and shutdown: which library the tool loads, what it logs, how it ends.

#include "command_steps.h"
#include "session.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace gui_tests {
namespace {

using FixtureLines = std::vector<std::string>;

struct StartCase {
    const char* name;
    std::optional<Fixture> beside_exe;
    std::optional<Fixture> in_work_dir;
    Lines log;
    // What the fixtures' DllMain records.
    FixtureLines fixture_log_running;
    FixtureLines fixture_log_after_close;
};

void PrintTo(const StartCase& c, std::ostream* out)
{
    *out << c.name;
}

const FixtureLines loaded = {"load"};
// "unload freelibrary": the window unloaded it, not the end of the process.
const FixtureLines unloaded = {"load", "unload freelibrary"};

// The test program is built for the same bitness as the tool; the fixture for the other one.
const std::wstring other_bitness_line = sizeof(void*) == 8
    ? L"Tessik.dll in the tool's folder is a 32-bit library: it needs the 32-bit (x86) build of the tool, "
      L"this is the 64-bit (x64) build"
    : L"Tessik.dll in the tool's folder is a 64-bit library: it needs the 64-bit (x64) build of the tool, "
      L"this is the 32-bit (x86) build";
const std::wstring missing_dependency_line =
    L"Tessik.dll in the tool's folder can not be loaded: Module not found (error 126)";

const StartCase start_cases[] = {
    {"NoLibrary", std::nullopt, std::nullopt, {not_found_line}, {}, {}},
    {"FullBesideExe", Fixture::full, std::nullopt, {}, loaded, unloaded},
    // A missing entry point is not reported at start, and the library stays loaded.
    {"PartialBesideExe", Fixture::partial, std::nullopt, {}, loaded, unloaded},
    {"NoExportsBesideExe", Fixture::none, std::nullopt, {}, loaded, unloaded},
    // A planted library in the working directory must not be picked up.
    {"FullOnlyInWorkDir", std::nullopt, Fixture::full, {not_found_line}, {}, {}},
    // A file that is there but does not load: the first line as ever, then why.
    {"OtherBitnessBesideExe", Fixture::otherbitness, std::nullopt, {not_found_line, other_bitness_line}, {}, {}},
    {"MissingDependencyBesideExe", Fixture::missingimport, std::nullopt,
        {not_found_line, missing_dependency_line}, {}, {}},
};

class StartTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartTest, LogsLoadsAndClosesCleanly)
{
    const StartCase& c = GetParam();
    SessionOptions options;
    if (c.beside_exe) {
        options.library_beside_exe = fixture(*c.beside_exe);
    }
    if (c.in_work_dir) {
        options.library_in_work_dir = fixture(*c.in_work_dir);
    }
    Session session(options);

    EXPECT_EQ(settled_log(session, c.log.size(), gui::milliseconds{2000}), c.log);
    EXPECT_EQ(session.fixture_log(), c.fixture_log_running);

    const auto exit_code = session.close();
    ASSERT_TRUE(exit_code.has_value()) << "still running after WM_CLOSE";
    EXPECT_EQ(*exit_code, 0u);
    EXPECT_EQ(session.fixture_log(), c.fixture_log_after_close);
}

INSTANTIATE_TEST_SUITE_P(Library, StartTest, ::testing::ValuesIn(start_cases),
    [](const auto& test_info) { return std::string(test_info.param.name); });

} // namespace
} // namespace gui_tests
