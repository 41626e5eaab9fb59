// Standard output after a failed write: nothing more, so a reader has the output's beginning.
#include "console/result_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ResultLines, WriteNothingMoreOnceAWriteFailed) {
  std::vector<std::wstring> written;
  int calls = 0;
  // A disk full for a moment: the third write fails, the ones after it would succeed.
  ResultLines results([&](std::wstring_view line) -> std::wstring {
    if (++calls == 3) return L"There is not enough space on the disk";
    written.emplace_back(line);
    return {};
  });
  for (const wchar_t* line : {L"one", L"two", L"three", L"four", L"five"}) results.Add(line);
  EXPECT_EQ(written, (std::vector<std::wstring>{L"one", L"two"}));
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(results.Failure(),
            L"There is not enough space on the disk. It holds the first 2 lines of the result, perhaps with a part of "
            L"the next one.");
}

TEST(ResultLines, SayNothingWhenEveryLineWasWritten) {
  ResultLines results([](std::wstring_view) { return std::wstring(); });
  results.Add(L"one");
  EXPECT_EQ(results.Failure(), L"");
}

}  // namespace
