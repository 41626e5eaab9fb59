// Start-up and shutdown: which library the tool loads, what it logs, how it ends.

#include "session.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace gui_tests {
namespace {

using Lines = std::vector<std::wstring>;
using FixtureLines = std::vector<std::string>;

// Start-up work is done once the window answers; a short pause more catches a late extra line.
Lines settled_log(const Session& session, int expected_lines)
{
    if (expected_lines > 0) {
        gui::wait_for_list_count(session.list(), expected_lines);
    }
    Sleep(100);
    gui::sync(session.main());
    return session.log();
}

struct StartCase {
    const char* name;
    std::optional<Fixture> beside_exe;
    std::optional<Fixture> in_work_dir;
    Lines log;
    // What the full fixture records; nullopt where the library is not one that records.
    std::optional<FixtureLines> fixture_log_running;
    std::optional<FixtureLines> fixture_log_after_close;
};

void PrintTo(const StartCase& c, std::ostream* out)
{
    *out << c.name;
}

const StartCase start_cases[] = {
    {"NoLibrary", std::nullopt, std::nullopt, {not_found_line}, FixtureLines{}, FixtureLines{}},
    {"FullBesideExe", Fixture::full, std::nullopt, {}, FixtureLines{"load"},
        FixtureLines{"load", "unload freelibrary"}},
    // A missing entry point is not reported at start.
    {"PartialBesideExe", Fixture::partial, std::nullopt, {}, std::nullopt, std::nullopt},
    {"NoExportsBesideExe", Fixture::none, std::nullopt, {}, std::nullopt, std::nullopt},
    // A planted library in the working directory must not be picked up.
    {"FullOnlyInWorkDir", std::nullopt, Fixture::full, {not_found_line}, FixtureLines{}, FixtureLines{}},
    // Beside the exe wins; the planted copy changes nothing.
    {"FullBesideExeAndInWorkDir", Fixture::full, Fixture::full, {}, FixtureLines{"load"},
        FixtureLines{"load", "unload freelibrary"}},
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

    EXPECT_EQ(settled_log(session, static_cast<int>(c.log.size())), c.log);
    if (c.fixture_log_running) {
        EXPECT_EQ(session.fixture_log(), *c.fixture_log_running);
    }

    const auto exit_code = session.close();
    ASSERT_TRUE(exit_code.has_value()) << "still running after WM_CLOSE";
    EXPECT_EQ(*exit_code, 0u);
    if (c.fixture_log_after_close) {
        // "unload freelibrary": the window unloaded it, not the end of the process.
        EXPECT_EQ(session.fixture_log(), *c.fixture_log_after_close);
    }
}

INSTANTIATE_TEST_SUITE_P(Library, StartTest, ::testing::ValuesIn(start_cases),
    [](const auto& test_info) { return std::string(test_info.param.name); });

} // namespace
} // namespace gui_tests
