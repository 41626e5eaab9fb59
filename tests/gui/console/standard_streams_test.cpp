// tessik.exe's streams with standard output and standard error on different kinds of
// handle: a console screen buffer of this process and a pipe. Each stream is asked
// for itself whether it is a console.
#include "console/standard_streams.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/unique_handle.h"

namespace {

// The rows of a screen buffer that hold text, right-trimmed.
std::vector<std::wstring> RowsOf(HANDLE screen) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(screen, &info)) return {L"<no screen buffer>"};
  std::vector<std::wstring> rows;
  for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
    std::wstring row(info.dwSize.X, L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(screen, row.data(), info.dwSize.X, COORD{0, y}, &read);
    row.resize(row.find_last_not_of(L' ') + 1);
    rows.push_back(row);
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

std::string ReadAll(HANDLE pipe) {
  std::string text;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(pipe, chunk, sizeof chunk, &got, nullptr) && got > 0) text.append(chunk, got);
  return text;
}

class StreamsOnConsoleAndPipe : public testing::Test {
 protected:
  void SetUp() override {
    // A console of this process's own, whatever it was started with.
    FreeConsole();
    ASSERT_TRUE(AllocConsole()) << "no console: error " << GetLastError();
    screen_ = UniqueHandle(CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                     nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr));
    ASSERT_TRUE(screen_.Valid()) << "no console screen buffer: error " << GetLastError();
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    ASSERT_TRUE(CreatePipe(&read, &write, nullptr, 1 << 16));
    pipeRead_ = UniqueHandle(read);
    pipeWrite_ = UniqueHandle(write);
  }
  void TearDown() override {
    SetStdHandle(STD_OUTPUT_HANDLE, output_);
    SetStdHandle(STD_ERROR_HANDLE, error_);
  }

  // What a batch does to the streams: status lines, a log line between them, a result.
  void Run(HANDLE output, HANDLE log) {
    SetStdHandle(STD_OUTPUT_HANDLE, output);
    SetStdHandle(STD_ERROR_HANDLE, log);
    {
      StandardStreams streams;
      streams.Progress(L"row 1 of 3");
      streams.Progress(L"row 2");
      streams.Log(L"row 2: written");
      streams.Result(L"-1163005939,0,ok");
      streams.Progress(L"row 3 of 3");
      EXPECT_EQ(streams.ResultFailure(), L"");
    }
    pipeWrite_.Reset();
  }

  UniqueHandle screen_;
  UniqueHandle pipeRead_;
  UniqueHandle pipeWrite_;

 private:
  HANDLE output_ = GetStdHandle(STD_OUTPUT_HANDLE);
  HANDLE error_ = GetStdHandle(STD_ERROR_HANDLE);
};

// The log on the console: each status line takes the place of the one before, a log
// line takes the status line's place; the results on the pipe are the results alone.
TEST_F(StreamsOnConsoleAndPipe, OutputOnAPipeLogOnAConsole) {
  Run(pipeWrite_.Get(), screen_.Get());
  EXPECT_EQ(ReadAll(pipeRead_.Get()), "-1163005939,0,ok\n");
  EXPECT_EQ(RowsOf(screen_.Get()), (std::vector<std::wstring>{L"row 2: written", L"row 3 of 3"}));
}

// The log on a pipe: every status line arrives as a line of its own, beside the log
// line; the console shows the result.
TEST_F(StreamsOnConsoleAndPipe, OutputOnAConsoleLogOnAPipe) {
  Run(screen_.Get(), pipeWrite_.Get());
  EXPECT_EQ(ReadAll(pipeRead_.Get()), "row 1 of 3\nrow 2\nrow 2: written\nrow 3 of 3\n");
  EXPECT_EQ(RowsOf(screen_.Get()), (std::vector<std::wstring>{L"-1163005939,0,ok"}));
}

}  // namespace
