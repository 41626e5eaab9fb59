#include "model/disk_file_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "model/atomic_save.h"
#include "model/journal.h"
#include "model/simulator.h"
#include "temp_dir.h"

namespace tessik::sim {
namespace {

using testing::TempDir;

std::string ContentOf(const std::string& path) {
  std::ifstream in(std::filesystem::path(std::u8string(path.begin(), path.end())), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Fails every write like a full disk would, after writing half of the content.
class FailingWriter : public DiskFileSystem {
 public:
  bool WriteAndRename(const std::string& temporary, const std::string&, std::string_view content,
                      std::optional<std::uint64_t>, std::string& error) override {
    std::ofstream(std::filesystem::path(std::u8string(temporary.begin(), temporary.end())), std::ios::binary)
        << content.substr(0, content.size() / 2);
    error = "disk full";
    return false;
  }
};

TEST(StdFileSystem, SaveReplacesAnExistingFileAndLeavesNoTemporary) {
  TempDir dir;
  DiskFileSystem files;
  const std::string path = dir.File("state.txt");
  std::string error;
  ASSERT_TRUE(SaveAtomically(files, path, "old\n", error)) << error;
  ASSERT_TRUE(SaveAtomically(files, path, "new\n", error)) << error;
  EXPECT_EQ(ContentOf(path), "new\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()), 1);
}

TEST(StdFileSystem, AFailingWriterLeavesTheOldFileIntact) {
  TempDir dir;
  FailingWriter files;
  const std::string path = dir.File("state.txt");
  { std::ofstream(dir.Path() / "state.txt", std::ios::binary) << "old content\n"; }
  std::string error;
  EXPECT_FALSE(SaveAtomically(files, path, "new content that is lost\n", error));
  EXPECT_EQ(error, "disk full");
  EXPECT_EQ(ContentOf(path), "old content\n");
  EXPECT_FALSE(std::filesystem::exists(TemporaryPathFor(path)));
}

TEST(StdFileSystem, MissingFileAndMissingFolderReadAsMissing) {
  TempDir dir;
  DiskFileSystem files;
  EXPECT_EQ(files.ReadFile(dir.File("none.txt")).status, ReadResult::Status::Missing);
  EXPECT_EQ(files.ReadFile(dir.File("none/state.txt")).status, ReadResult::Status::Missing);
}

TEST(StdFileSystem, StateOnDiskPersistsAcrossProcessesAndJournalAppends) {
  TempDir dir;
  DiskFileSystem files;
  const std::string statePath = dir.File("state.txt");
  const std::string logPath = dir.File("journal.log");
  for (std::uint32_t id : {1u, 2u}) {  // two processes, one after the other
    Journal journal(files, id);
    journal.SetPath(logPath);
    Simulator sim(files, journal);
    sim.SetStatePath(statePath);
    std::int32_t hardwareId = 0;
    const std::int32_t handle = sim.Open(1, kDefaultUid, &hardwareId);
    ASSERT_GE(handle, 0);
    char buffer[kReadBufferSize];
    ASSERT_EQ(sim.Read(handle, 2, buffer), 0);
    EXPECT_STREQ(buffer, id == 1 ? "" : "from 1");
    ASSERT_EQ(sim.Write(handle, 2, ("from " + std::to_string(id)).c_str()), 0);
    ASSERT_EQ(sim.Close(handle), 0);
  }
  EXPECT_NE(ContentOf(statePath).find("block 2 66726F6D2032\n"), std::string::npos);
  const std::string journal = ContentOf(logPath);
  EXPECT_NE(journal.find("TSK_Write pid=1 handle=1 block=2 text=66726F6D2031 length=6 -> 0\n"), std::string::npos)
      << journal;
  EXPECT_NE(journal.find("TSK_Close pid=2 handle=1 -> 0\n"), std::string::npos) << journal;
}

TEST(StdFileSystem, AnUnparsableFileOnDiskIsLeftByteForByte) {
  TempDir dir;
  DiskFileSystem files;
  const std::string statePath = dir.File("state.txt");
  const std::string broken = "tessik-sim-state 1\r\ndongle uid=1 hid=2\r\nblock 0 zz\r\n";
  { std::ofstream(dir.Path() / "state.txt", std::ios::binary) << broken; }
  Journal journal(files, 3);
  Simulator sim(files, journal);
  sim.SetStatePath(statePath);
  EXPECT_EQ(sim.Find(), ToResult(ErrorCode::StateCorrupt));
  EXPECT_EQ(sim.Write(1, 0, "x"), ToResult(ErrorCode::StateCorrupt));
  EXPECT_EQ(ContentOf(statePath), broken);
}

}  // namespace
}  // namespace tessik::sim
