/*
 * Starts tessik.exe in its own run folder and returns its exit code and the bytes it wrote. The
 * constructor puts the exe and the simulator, named Tessik.dll, side by side; state files and
 * library swaps have to be in place before Run. Run quotes the words into a command line, passes
 * the state and journal paths through the environment, opens inheritable standard streams, waits
 * for the process and only then reads its output files. The remaining functions check text from
 * such runs: handle balance in a journal, and output split into lines.
 */
#include "tessik_run.h"

#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace gui_tests {

namespace {

// Wine shows the Unix root as drive Z:, so /src/a.dll becomes Z:\src\a.dll. A path without a
// leading slash only has its slashes turned.
fs::path WindowsPath(const char* path) {
  std::wstring result = gui::Widen(path);
  if (!result.empty() && result.front() == L'/') {
    result = L"Z:" + result;
  }
  for (auto& c : result) {
    if (c == L'/') {
      c = L'\\';
    }
  }
  return fs::path(result);
}

// One argument as the C runtime splits a command line.
std::wstring Quoted(const std::wstring& word) {
  std::wstring result = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : word) {
    if (c == L'\\') {
      ++backslashes;
      // Held back until the next character is known, because a backslash is special only in a run
      // that ends at a quote.
      continue;
    }
    // Before a quote the run is doubled and one more escapes the quote: a\"b is written as a\\\"b.
    // Before other characters it stays as it is.
    result.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    result += c;
  }
  result.append(backslashes * 2, L'\\');
  return result + L"\"";
}

// A file that cannot be opened reads as an empty string, not as an error.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

UniqueHandle Inheritable(const fs::path& file, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE handle = CreateFileW(file.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    throw std::runtime_error(gui::LastErrorMessage("cannot open " + gui::Narrow(file.wstring())));
  }
  return UniqueHandle(handle);
}

}  // namespace

fs::path TessikExe() { return WindowsPath(GUI_TESSIK_EXE); }
fs::path PartialFixture() { return WindowsPath(GUI_FIXTURE_PARTIAL_DLL); }

TessikFolder::TessikFolder() {
  folder_.CopyIn(TessikExe(), folder_.AppDir());
  folder_.CopyIn(SimulatorLibrary(), folder_.AppDir(), L"Tessik.dll");
}

void TessikFolder::WriteState(const std::string& text) const { WriteFile(StateFile().wstring(), text); }

void TessikFolder::WriteFile(const std::wstring& name, const std::string& bytes) const {
  const fs::path path = fs::path(name).is_absolute() ? fs::path(name) : folder_.Root() / name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  // Closed before the check, since buffered bytes may fail to reach the disk only at this point.
  out.close();
  if (!out) {
    throw std::runtime_error("cannot write " + gui::Narrow(path.wstring()));
  }
}

void TessikFolder::ReplaceLibrary(const fs::path* library) const {
  const fs::path beside = folder_.AppDir() / L"Tessik.dll";
  // Removing a file that is not there is no error, so this also works when an earlier call left no
  // library.
  fs::remove(beside);
  if (library != nullptr) {
    folder_.CopyIn(*library, folder_.AppDir(), L"Tessik.dll");
  }
}

TessikResult TessikFolder::Run(const std::vector<std::wstring>& words, const std::string& input) const {
  return Run(words, Streams{.input = input});
}

TessikResult TessikFolder::Run(const std::vector<std::wstring>& words, const Streams& streams) const {
  // The stream files have fixed names, so a later run in the same folder overwrites the results of
  // an earlier one.
  const fs::path inFile = folder_.Root() / L"stdin.txt";
  const fs::path outFile = streams.output.value_or(folder_.Root() / L"stdout.txt");
  const fs::path errFile = folder_.Root() / L"stderr.txt";
  WriteFile(inFile.wstring(), streams.input);

  std::wstring commandLine = Quoted(Exe().wstring());
  for (const std::wstring& word : words) {
    commandLine += L" " + Quoted(word);
  }
  std::wstring environment = gui::EnvironmentBlock(
      {{L"TESSIK_SIM_STATE", StateFile().wstring()}, {L"TESSIK_SIM_LOG", JournalPath().wstring()}});
  TessikResult result;
  // Joined once the reading ends are closed, on every path: a write to a pipe nobody reads fails.
  std::jthread writer;
  {
    UniqueHandle in;
    if (streams.from != Input::File) {
      SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
      HANDLE reading = nullptr;
      HANDLE writing = nullptr;
      if (!CreatePipe(&reading, &writing, &inherit, 0)) {
        throw std::runtime_error(gui::LastErrorMessage("cannot make a pipe"));
      }
      in = UniqueHandle(reading);
      // Only the child may inherit the reading end: the writing end closes at the end of the input.
      SetHandleInformation(writing, HANDLE_FLAG_INHERIT, 0);
      if (streams.from == Input::ClosedPipe) {
        CloseHandle(writing);
      } else {
        // A pipe holds a limited amount, and the child does not exist yet: writing here on the
        // calling thread could block forever. The thread owns the writing end and closes it, which
        // the child sees as the end of input.
        writer = std::jthread([writing, bytes = streams.input, repeat = streams.repeat] {
          DWORD done = 0;
          for (std::size_t i = 0; i < repeat; ++i) {
            // The global qualifier picks the Windows function over the member of the same name.
            if (!::WriteFile(writing, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr)) {
              break;  // the reader has gone
            }
          }
          CloseHandle(writing);
        });
      }
    } else {
      in = Inheritable(inFile, GENERIC_READ, OPEN_EXISTING);
    }
    // A caller's output must already exist, as a device does; the usual file is created or
    // emptied.
    const UniqueHandle out = Inheritable(outFile, GENERIC_WRITE, streams.output ? OPEN_EXISTING : CREATE_ALWAYS);
    const UniqueHandle err = Inheritable(errFile, GENERIC_WRITE, CREATE_ALWAYS);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in.Get();
    startup.hStdOutput = out.Get();
    startup.hStdError = err.Get();
    PROCESS_INFORMATION info = {};
    const std::wstring work = folder_.WorkDir().wstring();
    // CreateProcessW may write into the command line, so it gets the string's own buffer.
    // Inheritance must be on for the three stream handles to reach the child.
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                        CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, environment.data(), work.c_str(), &startup,
                        &info)) {
      throw std::runtime_error(gui::LastErrorMessage("cannot start tessik.exe"));
    }
    CloseHandle(info.hThread);
    const UniqueHandle process(info.hProcess);
    if (WaitForSingleObject(process.Get(), 60000) != WAIT_OBJECT_0) {
      TerminateProcess(process.Get(), 99);
      // Termination is only requested by the call before, so the process gets up to ten seconds to
      // be gone before the exception leaves.
      WaitForSingleObject(process.Get(), 10000);
      throw std::runtime_error("tessik.exe did not end within a minute");
    }
    // Valid as the exit code only because the wait has succeeded; a running process would report
    // STILL_ACTIVE.
    GetExitCodeProcess(process.Get(), &result.exitCode);
  }
  // Read after the block above has closed this process's handles. Output sent to the caller's own
  // target is not read back.
  result.out = streams.output ? std::string() : ReadAll(outFile);
  result.err = ReadAll(errFile);
  return result;
}

// Keeps a count per process and handle that may only move from 0 to 1 and back, and gathers each
// deviation as a line of text instead of stopping at the first.
std::string UnbalancedHandles(const std::vector<std::string>& journal) {
  // Open handles per process; a handle may be given out again once closed.
  std::map<std::pair<DWORD, long>, int> open;
  std::string problems;
  for (const std::string& line : journal) {
    const JournalEntry entry = ParseJournalLine(line);
    const auto arrow = line.find(" -> ");
    if (arrow == std::string::npos) {
      if (entry.event == "DLL_PROCESS_DETACH" && line.find("openHandles=0") == std::string::npos) {
        problems += "unloaded with handles open: " + line + "\n";
      }
      continue;
    }
    const long result = std::stol(line.substr(arrow + 4));
    // A negative result is a failed open, which leaves nothing to close.
    if (entry.event == "TSK_Open" && result >= 0) {
      // The old count is tested: a second open of handle 5 without a close finds 1 and is
      // reported.
      if (open[{entry.pid, result}]++ != 0) {
        problems += "handle given out twice: " + line + "\n";
      }
    } else if (entry.event == "TSK_Close") {
      const auto at = line.find("handle=");
      const long handle = std::stol(line.substr(at + 7));
      // A close that returned nonzero skips the decrement, so its handle still counts as open and
      // is reported again at the end unless a later close succeeds.
      if (result != 0 || open[{entry.pid, handle}]-- != 1) {
        problems += "close of a handle that is not open: " + line + "\n";
      }
    }
  }
  for (const auto& [key, count] : open) {
    if (count != 0) {
      problems += "pid " + std::to_string(key.first) + " handle " + std::to_string(key.second) + " left open\n";
    }
  }
  return problems;
}

std::string Utf8(std::wstring_view text) { return gui::Narrow(text); }

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  // Text ending in LF gives no extra empty line: "a\nb\n" yields a and b, and empty text yields no
  // lines.
  while (pos < text.size()) {
    const std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) {
      // The marker makes a missing final LF show up in a comparison of lines, where it would
      // otherwise be lost.
      lines.push_back(text.substr(pos) + "<no line end at the end>");
      break;
    }
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return lines;
}

}  // namespace gui_tests
