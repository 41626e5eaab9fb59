// The release zip, unpacked by the fixture test Gui.Package.Unpack: what it holds (the
// user's readme and the notices among it), the exe's version, and that the unpacked tool runs, first alone and then
// with the simulated library copied beside it as its README says.

#include "command_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace gui_tests {
namespace {

const fs::path kUnpacked = fs::path(GUI_PACKAGE_UNPACKED);
const fs::path kSources = fs::path(GUI_PACKAGE_SOURCES);

std::string BytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot read " + gui::Narrow(file.wstring()));
  }
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The Machine field of a PE file's header.
WORD MachineOf(const fs::path& file) {
  const std::string image = BytesOf(file);
  if (image.size() < 0x40 || image.compare(0, 2, "MZ") != 0) {
    return 0;
  }
  const auto pe = static_cast<size_t>(*reinterpret_cast<const LONG*>(image.data() + 0x3C));
  if (pe + 6 > image.size() || image.compare(pe, 4, std::string("PE\0\0", 4)) != 0) {
    return 0;
  }
  return *reinterpret_cast<const WORD*>(image.data() + pe + 4);
}

TEST(Zip, HoldsExactlyTheToolItsTextsAndTheSimulatedLibrary) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(kUnpacked)) {
    if (entry.is_regular_file()) {
      files.insert(fs::relative(entry.path(), kUnpacked).generic_string());
    }
  }
  const std::set<std::string> expected = {"LICENSE",
                                          "NOTICES.txt",
                                          "README.txt",
                                          "sample.exe",
                                          "station.exe",
                                          "tessik.exe",
                                          "simulated-library/README.txt",
                                          "simulated-library/Tessik.dll",
                                          "tracing-library/README.txt",
                                          "tracing-library/Tessik.dll"};
  EXPECT_EQ(files, expected);

  struct Copy {
    const char* inZip;
    const char* source;
  };
  const Copy texts[] = {
      {"LICENSE", "LICENSE"},
      {"simulated-library/README.txt", "packaging/SIMULATED-LIBRARY.txt"},
      {"tracing-library/README.txt", "trace/README.txt"},
  };
  for (const Copy& text : texts) {
    EXPECT_TRUE(BytesOf(kUnpacked / text.inZip) == BytesOf(kSources / text.source))
        << text.inZip << " is not a copy of " << text.source;
  }
  // Both binaries are of this build's bitness: a 32-bit Tessik.dll needs the x86 tool.
  const WORD machine = sizeof(void*) == 4 ? IMAGE_FILE_MACHINE_I386 : IMAGE_FILE_MACHINE_AMD64;
  EXPECT_EQ(MachineOf(kUnpacked / "sample.exe"), machine);
  EXPECT_EQ(MachineOf(kUnpacked / "tessik.exe"), machine);
  EXPECT_EQ(MachineOf(kUnpacked / "station.exe"), machine);
  EXPECT_EQ(MachineOf(kUnpacked / "simulated-library" / "Tessik.dll"), machine);
  EXPECT_EQ(MachineOf(kUnpacked / "tracing-library" / "Tessik.dll"), machine);
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string Trimmed(std::string text) {
  std::erase(text, '`');
  const size_t first = text.find_first_not_of(' ');
  const size_t last = text.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// The zip's readme is packaging/README.txt with tessik.exe's exit codes, one line each,
// in place of its @EXIT_CODES@ line, taken from the table in the developer README.
TEST(Zip, ReadmeForTheUserHoldsTheExitCodesOfTheDeveloperReadme) {
  const std::string readme = BytesOf(kUnpacked / "README.txt");
  const std::string model = BytesOf(kSources / "packaging" / "README.txt");
  const std::string marker = "@EXIT_CODES@\n";
  const size_t at = model.find(marker);
  ASSERT_NE(at, std::string::npos) << "packaging/README.txt has no " << marker;
  const std::string before = model.substr(0, at);
  const std::string after = model.substr(at + marker.size());
  ASSERT_GE(readme.size(), before.size() + after.size());
  EXPECT_EQ(readme.substr(0, before.size()), before);
  EXPECT_EQ(readme.substr(readme.size() - after.size()), after);
  const std::vector<std::string> codes =
      LinesOf(readme.substr(before.size(), readme.size() - before.size() - after.size()));

  std::vector<std::pair<std::string, std::string>> table;
  bool inTable = false;
  for (const std::string& line : LinesOf(BytesOf(kSources / "README.md"))) {
    if (!inTable) {
      inTable = line == "| Exit code | Meaning |";
      continue;
    }
    if (!line.starts_with("|")) {
      break;
    }
    if (!line.starts_with("| -")) {
      const size_t bar = line.find('|', 1);
      table.emplace_back(Trimmed(line.substr(1, bar - 1)), Trimmed(line.substr(bar + 1, line.rfind('|') - bar - 1)));
    }
  }
  ASSERT_GE(table.size(), 5u) << "no table of exit codes in README.md";
  ASSERT_EQ(codes.size(), table.size());
  for (size_t i = 0; i < table.size(); ++i) {
    const auto& [code, meaning] = table[i];
    EXPECT_TRUE(codes[i].find(" " + code + " ") != std::string::npos && codes[i].ends_with(" " + meaning))
        << "exit code " << code << " (" << meaning << ") reads '" << codes[i] << "'";
  }
}

// Every library linked into the programs is named, with its licence, and nothing of the build machine.
TEST(Zip, NoticesNameEveryStaticallyLinkedLibrary) {
  const std::string notices = BytesOf(kUnpacked / "NOTICES.txt");
  for (const char* library : {"MinGW-w64 runtime", "winpthreads", "libgcc", "libstdc++"}) {
    EXPECT_NE(notices.find(std::string("\n  ") + library + " "), std::string::npos) << library << " is not named";
  }
  for (const char* licence : {"Files: mingw-w64-crt/", "Files: mingw-w64-libraries/winpthreads/",
                              "GCC RUNTIME LIBRARY EXCEPTION", "Version 3.1, 31 March 2009"}) {
    EXPECT_NE(notices.find(licence), std::string::npos) << "no \"" << licence << "\"";
  }
  const std::string sources = kSources.generic_string().substr(2);  // without the drive
  EXPECT_EQ(notices.find(sources), std::string::npos) << "names the build's folder " << sources;
}

// Each program and library of the zip carries the toolchain's libraries: the notices name each one.
TEST(Zip, NoticesNameEveryProgramAndLibrary) {
  const std::string notices = BytesOf(kUnpacked / "NOTICES.txt");
  const std::string opening = notices.substr(0, notices.find("\n\n", notices.find("\n\n") + 2));
  std::string flat;
  for (const char c : opening) flat += c == '\n' ? ' ' : c;
  for (const auto& entry : fs::recursive_directory_iterator(kUnpacked)) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".exe" && extension != ".dll") continue;
    const std::string name = fs::relative(entry.path(), kUnpacked).generic_string();
    EXPECT_NE(flat.find(name), std::string::npos) << name << " is not named in: " << opening;
  }
}

std::wstring VersionString(const std::vector<char>& info, const std::wstring& name) {
  struct Translation {
    WORD language;
    WORD codePage;
  };
  Translation* translation = nullptr;
  UINT size = 0;
  if (!VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &size) ||
      size < sizeof(Translation)) {
    return L"(no translation)";
  }
  wchar_t path[64];
  swprintf(path, 64, L"\\StringFileInfo\\%04x%04x\\", translation->language, translation->codePage);
  wchar_t* value = nullptr;
  if (!VerQueryValueW(info.data(), (path + name).c_str(), reinterpret_cast<void**>(&value), &size)) {
    return L"(no " + name + L")";
  }
  return value;
}

TEST(Zip, ToolCarriesItsNameAndVersion) {
  const std::wstring exe = (kUnpacked / "sample.exe").wstring();
  const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), nullptr);
  ASSERT_GT(size, 0u) << "no version information";
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, info.data()));

  EXPECT_EQ(VersionString(info, L"ProductName"), L"Init TESSIK");
  EXPECT_EQ(VersionString(info, L"FileVersion"), gui::Widen(GUI_PACKAGE_VERSION));
  EXPECT_EQ(VersionString(info, L"ProductVersion"), gui::Widen(GUI_PACKAGE_VERSION));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixedSize = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize));
  const std::wstring numbers = std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." +
                               std::to_wstring(LOWORD(fixed->dwFileVersionMS)) + L"." +
                               std::to_wstring(HIWORD(fixed->dwFileVersionLS));
  EXPECT_EQ(numbers, gui::Widen(GUI_PACKAGE_VERSION));
}

// A copy of the whole unpacked tree, so the fixture stays as unpacked for the other tests.
class UnpackedCopy {
 public:
  UnpackedCopy() { fs::copy(kUnpacked, folder_.AppDir(), fs::copy_options::recursive); }
  [[nodiscard]] fs::path Dir() const { return folder_.AppDir(); }
  [[nodiscard]] fs::path StateFile() const { return folder_.Root() / L"state.txt"; }

 private:
  gui::RunFolder folder_;
};

Session StartUnpacked(const UnpackedCopy& copy) {
  return Session({.programInPlace = copy.Dir() / "sample.exe",
                  .environment = {{L"TESSIK_SIM_STATE", copy.StateFile().wstring()}}});
}

TEST(Unpacked, RunsAloneAndWithTheSimulatedLibraryBesideIt) {
  const UnpackedCopy copy;
  {
    SCOPED_TRACE("as unpacked: the library in simulated-library/ must not be picked up");
    Session session = StartUnpacked(copy);
    EXPECT_EQ(gui::WaitForListCount(session.List(), 1), Lines{kNotFoundLine});
    const auto exitCode = session.Close();
    ASSERT_TRUE(exitCode.has_value());
    EXPECT_EQ(*exitCode, 0u);
  }
  fs::copy_file(copy.Dir() / "simulated-library" / "Tessik.dll", copy.Dir() / "Tessik.dll");
  {
    SCOPED_TRACE("with simulated-library/Tessik.dll copied beside sample.exe");
    Session session = StartUnpacked(copy);
    EXPECT_EQ(session.Log(), Lines{});
    EXPECT_EQ(WriteBlock(session, 1, L"from the zip"), (Lines{kFoundLine, kDefaultUid, kWriteOkLine}));
    EXPECT_EQ(ReadBlock(session, 1).back(), kReadLabel + L"from the zip");
    const auto exitCode = session.Close();
    ASSERT_TRUE(exitCode.has_value());
    EXPECT_EQ(*exitCode, 0u);
  }
  // The simulator kept its state where it was told, not in the user's profile.
  EXPECT_TRUE(fs::exists(copy.StateFile()));
}

}  // namespace
}  // namespace gui_tests
