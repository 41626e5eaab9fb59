// station.exe's command line, as a shortcut or a shift lead types it.
#include "station_window/start_arguments.h"

#include <gtest/gtest.h>

namespace {

TEST(StartArguments, NothingAsksForTheFiles) {
  const StartArguments start = ReadStartArguments({});
  EXPECT_FALSE(start.files);
  EXPECT_EQ(start.problem, L"");
}

TEST(StartArguments, FileAndRecordInEitherOrder) {
  for (const auto& arguments : {std::vector<std::wstring>{L"rows.csv", L"--record", L"r.csv"},
                                std::vector<std::wstring>{L"--record", L"r.csv", L"rows.csv"}}) {
    const StartArguments start = ReadStartArguments(arguments);
    ASSERT_TRUE(start.files);
    EXPECT_EQ(start.files->workList, L"rows.csv");
    EXPECT_EQ(start.files->record, L"r.csv");
  }
}

TEST(StartArguments, AnythingElseIsAProblemAndStartsNothing) {
  const std::vector<std::pair<std::vector<std::wstring>, std::wstring>> cases = {
      {{L"rows.csv"}, L"--record RECORD is missing"},
      {{L"--record", L"r.csv"}, L"the work list is missing"},
      {{L"rows.csv", L"--record"}, L"--record needs the record's file"},
      {{L"rows.csv", L"--record", L"a", L"--record", L"b"}, L"--record is given twice"},
      {{L"rows.csv", L"more.csv", L"--record", L"r.csv"}, L"one work list only: rows.csv and more.csv"},
      {{L"rows.csv", L"--wait", L"5", L"--record", L"r.csv"}, L"unknown option --wait"},
      {{L"", L"--record", L"r.csv"}, L"a file's name is empty"},
  };
  for (const auto& [arguments, problem] : cases) {
    const StartArguments start = ReadStartArguments(arguments);
    EXPECT_FALSE(start.files);
    EXPECT_EQ(start.problem, problem);
  }
}

}  // namespace
