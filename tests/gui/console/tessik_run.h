// tessik.exe started in a run folder of its own with the simulated library beside
// it. Its output goes to files, read once it has ended: Wine's helper processes
// may inherit a pipe and keep it open long after the program is gone.
#pragma once

#include "session.h"

#include <optional>
#include <string>
#include <vector>

namespace gui_tests {

struct TessikResult {
  DWORD exitCode = 0;
  std::string out;  // bytes as written: UTF-8 with LF
  std::string err;
};

// Where tessik.exe's standard streams come from and go to, besides the usual files.
// Pipe: a pipe that another thread writes the input into, then closes;
// ClosedPipe: a pipe whose writing end is closed before anything is written.
enum class Input { File, Pipe, ClosedPipe };
struct Streams {
  std::string input = {};  // the file's or the pipe's bytes
  Input from = Input::File;
  std::size_t repeat = 1;               // Pipe: the input is written this many times
  std::optional<fs::path> output = {};  // standard output opened there instead (e.g. Z:\\dev\\full)
};

class TessikFolder {
 public:
  TessikFolder();

  [[nodiscard]] const gui::RunFolder& Folder() const noexcept { return folder_; }
  [[nodiscard]] fs::path StateFile() const { return folder_.Root() / L"state.txt"; }
  [[nodiscard]] fs::path JournalPath() const { return folder_.Root() / L"journal.log"; }
  [[nodiscard]] fs::path Exe() const { return folder_.AppDir() / L"tessik.exe"; }

  void WriteState(const std::string& text) const;
  void WriteFile(const std::wstring& name, const std::string& bytes) const;
  // Puts another library (or none) beside the exe.
  void ReplaceLibrary(const fs::path* library) const;

  // Runs tessik.exe with these words; input is its standard input.
  TessikResult Run(const std::vector<std::wstring>& words, const std::string& input = {}) const;
  TessikResult Run(const std::vector<std::wstring>& words, const Streams& streams) const;

 private:
  gui::RunFolder folder_;
};

fs::path TessikExe();
fs::path PartialFixture();

// "" when every successful TSK_Open in the journal is followed by exactly one
// TSK_Close of that handle in the same process, and every process unloaded the
// library with no handle open; otherwise what is wrong.
std::string UnbalancedHandles(const std::vector<std::string>& journal);

std::string Utf8(std::wstring_view text);
std::vector<std::string> LinesOf(const std::string& text);  // split at LF; a CR stays in its line

}  // namespace gui_tests
