// Loads the built Tessik.dll as the tool does (LoadLibraryW, GetProcAddress) and
// calls it through the exported names, so decoration, calling convention and
// DllMain journaling are checked on the real binary.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "device/blocks.h"
#include "sim_tool.h"

namespace {

using tessik::sim::testing::BesideThisProgram;
using tessik::sim::testing::SimTool;

using FindFunction = std::int32_t(__stdcall*)();
using OpenFunction = std::int32_t(__stdcall*)(std::int32_t, std::int32_t, std::int32_t*);
using CloseFunction = std::int32_t(__stdcall*)(std::int32_t);
using WriteFunction = std::int32_t(__stdcall*)(std::int32_t, std::int32_t, const char*);
using ReadFunction = std::int32_t(__stdcall*)(std::int32_t, std::int32_t, char*);

constexpr std::int32_t kDefaultUid = -1163005939;

std::wstring TemporaryFile(const wchar_t* stem) {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  return std::wstring(folder) + stem + std::to_wstring(GetCurrentProcessId()) + L".txt";
}

std::string ContentOf(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

struct FileStamp {
  FILETIME creation;
  FILETIME lastWrite;
  DWORD size;
  friend bool operator==(const FileStamp& a, const FileStamp& b) {
    return CompareFileTime(&a.creation, &b.creation) == 0 && CompareFileTime(&a.lastWrite, &b.lastWrite) == 0 &&
           a.size == b.size;
  }
};

void PrintTo(const FileStamp& stamp, std::ostream* os) {
  *os << "created " << stamp.creation.dwHighDateTime << ":" << stamp.creation.dwLowDateTime << ", written "
      << stamp.lastWrite.dwHighDateTime << ":" << stamp.lastWrite.dwLowDateTime << ", " << stamp.size << " bytes";
}

// Loads the library with state and journal in fresh temporary files.
class LoadedLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    statePath = TemporaryFile(L"tessik-dll-test-state-");
    journalPath = TemporaryFile(L"tessik-dll-test-journal-");
    DeleteFileW(statePath.c_str());
    DeleteFileW(journalPath.c_str());
    SetEnvironmentVariableW(L"TESSIK_SIM_STATE", statePath.c_str());
    SetEnvironmentVariableW(L"TESSIK_SIM_LOG", journalPath.c_str());
    module = LoadLibraryW(BesideThisProgram(L"Tessik.dll").c_str());
    ASSERT_NE(module, nullptr) << "LoadLibraryW failed: " << GetLastError();
    find = Resolve<FindFunction>("TSK_Find");
    open = Resolve<OpenFunction>("TSK_Open");
    close = Resolve<CloseFunction>("TSK_Close");
    write = Resolve<WriteFunction>("TSK_Write");
    read = Resolve<ReadFunction>("TSK_Read");
  }

  void TearDown() override {
    if (module != nullptr) FreeLibrary(module);
    DeleteFileW(statePath.c_str());
    DeleteFileW(journalPath.c_str());
  }

  template <typename Function>
  Function Resolve(const char* name) {
    const FARPROC address = GetProcAddress(module, name);
    EXPECT_NE(address, nullptr) << name << " is not exported";
    return reinterpret_cast<Function>(reinterpret_cast<void*>(address));
  }

  std::wstring statePath;
  std::wstring journalPath;
  HMODULE module = nullptr;
  FindFunction find = nullptr;
  OpenFunction open = nullptr;
  CloseFunction close = nullptr;
  WriteFunction write = nullptr;
  ReadFunction read = nullptr;
};

TEST_F(LoadedLibrary, WriteReadRoundTripThroughTheExports) {
  ASSERT_EQ(find(), 1);  // the missing state file is created with the default dongle
  std::int32_t hardwareId = 0;
  const std::int32_t handle = open(1, kDefaultUid, &hardwareId);
  ASSERT_GE(handle, 0);
  EXPECT_EQ(hardwareId, 12648430);
  ASSERT_EQ(write(handle, 4, "Init TESSIK"), 0);
  std::vector<char> buffer(600, '\x5A');
  ASSERT_EQ(read(handle, 4, buffer.data()), 0);
  EXPECT_STREQ(buffer.data(), "Init TESSIK");
  EXPECT_EQ(buffer[12], '\x5A');
  EXPECT_EQ(close(handle), 0);
  EXPECT_NE(ContentOf(statePath).find("block 4 496E69742054455353494B\n"), std::string::npos) << ContentOf(statePath);

  ASSERT_TRUE(FreeLibrary(module));
  module = nullptr;
  const std::string pid = "pid=" + std::to_string(GetCurrentProcessId());
  std::vector<std::string> expected = {
      "DLL_PROCESS_ATTACH " + pid,
      "TSK_Find " + pid + " -> 1",
      "TSK_Open " + pid + " mode=1 uid=-1163005939 hardwareId=ptr -> " + std::to_string(handle) +
          " hardwareId=12648430",
      "TSK_Write " + pid + " handle=" + std::to_string(handle) + " block=4 text=496E69742054455353494B length=11 -> 0",
      "TSK_Read " + pid + " handle=" + std::to_string(handle) + " block=4 buffer=ptr -> 0 text=496E69742054455353494B",
      "TSK_Close " + pid + " handle=" + std::to_string(handle) + " -> 0",
      "DLL_PROCESS_DETACH " + pid + " cause=FreeLibrary openHandles=0",
  };
  std::vector<std::string> lines = LinesOf(ContentOf(journalPath));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1].rfind("note " + pid + " message=created state file ", 0), 0u) << lines[1];
  lines.erase(lines.begin() + 1);
  EXPECT_EQ(lines, expected);
}

TEST_F(LoadedLibrary, BadArgumentsAreAnsweredNotCrashedOn) {
  ASSERT_EQ(find(), 1);
  std::int32_t hardwareId = 0;
  const std::int32_t handle = open(1, kDefaultUid, &hardwareId);
  ASSERT_GE(handle, 0);
  const std::string tooLong(513, 'x');
  EXPECT_EQ(open(1, kDefaultUid, nullptr), -3);
  EXPECT_EQ(open(2, kDefaultUid, &hardwareId), -2);
  EXPECT_EQ(open(1, 12345, &hardwareId), -1);
  EXPECT_EQ(write(handle, 0, nullptr), -3);
  EXPECT_EQ(write(handle, kLastBlock + 1, "x"), -5);
  EXPECT_EQ(write(handle, 0, tooLong.c_str()), -6);
  EXPECT_EQ(write(handle + 1000, 0, "x"), -4);
  EXPECT_EQ(read(handle, 0, nullptr), -3);
  EXPECT_EQ(read(handle, -1, nullptr), -5);
  EXPECT_EQ(close(handle + 1000), -4);
  EXPECT_EQ(close(handle), 0);
  EXPECT_EQ(close(handle), -4);
}

TEST_F(LoadedLibrary, AFailingCallCreatesNoStateFileTheFirstSuccessfulOneDoes) {
  std::int32_t hardwareId = 0;
  EXPECT_EQ(open(2, kDefaultUid, &hardwareId), -2);
  EXPECT_EQ(close(1), -4);
  EXPECT_EQ(GetFileAttributesW(statePath.c_str()), INVALID_FILE_ATTRIBUTES) << ContentOf(statePath);
  EXPECT_EQ(find(), 1);
  EXPECT_NE(ContentOf(statePath).find("dongle uid=-1163005939 hid=12648430\n"), std::string::npos);
}

TEST_F(LoadedLibrary, OnlyTheUndecoratedNamesAreExported) {
  for (const char* decorated : {"_TSK_Find@0", "TSK_Find@0", "_TSK_Open@12", "TSK_Open@12"}) {
    EXPECT_EQ(GetProcAddress(module, decorated), nullptr) << decorated;
  }
}

TEST_F(LoadedLibrary, AnUnparsableStateFileIsLeftAsItIs) {
  const std::string broken = "tessik-sim-state 1\r\ndongle uid=1\r\n";
  { std::ofstream(statePath.c_str(), std::ios::binary) << broken; }
  EXPECT_EQ(find(), -9);
  EXPECT_EQ(ContentOf(statePath), broken);
}

// An editor saving in place holds the file open for writing while it is half written:
// what is read meanwhile must be the whole file, never a valid-looking first half.
TEST_F(LoadedLibrary, AStateFileBeingSavedInPlaceIsReadOnceWhole) {
  HANDLE editor = CreateFileW(statePath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(editor, INVALID_HANDLE_VALUE);
  const auto put = [editor](const std::string& text) {
    DWORD written = 0;
    return WriteFile(editor, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
  };
  ASSERT_TRUE(put("tessik-sim-state 1\r\ndongle uid=1 hid=1\r\n"));
  std::thread rest([&] {
    Sleep(200);
    put("dongle uid=2 hid=2\r\ndongle uid=3 hid=3\r\n");
    CloseHandle(editor);
  });
  const std::int32_t found = find();
  rest.join();
  EXPECT_EQ(found, 3);
}

// An editor saving in place, again and again right after calls, with files of one size: within
// one tick of the file system's clock the file's time and size stay the same, and still every
// call sees the last save.
TEST_F(LoadedLibrary, EveryInPlaceSaveOfAnEditorIsSeenAtOnce) {
  for (int round = 0; round < 40; ++round) {
    const int count = 1 + round % 3;
    HANDLE editor = CreateFileW(statePath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(editor, INVALID_HANDLE_VALUE);
    const std::string text = "tessik-sim-state 1\nattach " + std::to_string(count) + "\n";
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(editor, text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
    CloseHandle(editor);
    ASSERT_EQ(find(), count) << "round " << round;
    ASSERT_EQ(find(), count) << "round " << round;
  }
}

// A file older than any clock's tick is read once and then known by its time and size: an
// in-place save changes its time.
TEST_F(LoadedLibrary, AnOldFileSavedInPlaceIsSeenAtOnce) {
  const auto save = [&](const std::string& text) {
    HANDLE editor = CreateFileW(statePath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    const bool saved = editor != INVALID_HANDLE_VALUE &&
                       WriteFile(editor, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    if (editor != INVALID_HANDLE_VALUE) CloseHandle(editor);
    return saved;
  };
  ASSERT_TRUE(save("tessik-sim-state 1\nattach 1\n"));
  Sleep(3200);  // older than the library's bound for the coarsest file system clock
  ASSERT_EQ(find(), 1);
  ASSERT_EQ(find(), 1);
  ASSERT_TRUE(save("tessik-sim-state 1\nattach 2\n"));
  EXPECT_EQ(find(), 2);
}

// A second copy of the library is a second simulator, as in another process: each sees what
// the other saved, of the same size and at once.
TEST_F(LoadedLibrary, WhatAnotherSimulatorSavesIsSeenAtOnce) {
  HMODULE other = LoadLibraryW(BesideThisProgram(L"Tessik-second.dll").c_str());
  ASSERT_NE(other, nullptr) << GetLastError();
  const auto otherOpen = reinterpret_cast<OpenFunction>(reinterpret_cast<void*>(GetProcAddress(other, "TSK_Open")));
  const auto otherWrite = reinterpret_cast<WriteFunction>(reinterpret_cast<void*>(GetProcAddress(other, "TSK_Write")));
  const auto otherRead = reinterpret_cast<ReadFunction>(reinterpret_cast<void*>(GetProcAddress(other, "TSK_Read")));
  std::int32_t hardwareId = 0;
  const std::int32_t mine = open(1, kDefaultUid, &hardwareId);
  const std::int32_t theirs = otherOpen(1, kDefaultUid, &hardwareId);
  ASSERT_GE(mine, 0);
  ASSERT_GE(theirs, 0);
  char buffer[513];
  for (int round = 0; round < 20; ++round) {
    const std::string text = "text " + std::to_string(round % 10);
    ASSERT_EQ((round % 2 == 0 ? write(mine, 0, text.c_str()) : otherWrite(theirs, 0, text.c_str())), 0);
    ASSERT_EQ((round % 2 == 0 ? otherRead(theirs, 0, buffer) : read(mine, 0, buffer)), 0);
    ASSERT_STREQ(buffer, text.c_str()) << "round " << round;
  }
  FreeLibrary(other);
}

FileStamp StampOf(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
  return {data.ftCreationTime, data.ftLastWriteTime, data.nFileSizeLow};
}

// Another process's save of the same size, its file given back the time stamps of the
// one this process saw: only the count of saves, kept in memory shared between
// processes, tells this process that the file changed.
TEST_F(LoadedLibrary, AnotherProcessesSaveIsSeenByTheCountAlone) {
  std::int32_t hardwareId = 0;
  const std::int32_t mine = open(1, kDefaultUid, &hardwareId);
  ASSERT_GE(mine, 0);
  ASSERT_EQ(write(mine, 0, "mine"), 0);
  char buffer[513];
  ASSERT_EQ(read(mine, 0, buffer), 0);
  const FileStamp seen = StampOf(statePath);

  const std::wstring result = TemporaryFile(L"tessik-dll-test-result-");
  std::wstring command = L"\"" + BesideThisProgram(L"caller.exe") + L"\" \"" + BesideThisProgram(L"Tessik.dll") +
                         L"\" \"" + result + L"\" write 0 ours";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION caller{};
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &caller));
  EXPECT_EQ(WaitForSingleObject(caller.hProcess, 60000), WAIT_OBJECT_0);
  CloseHandle(caller.hThread);
  CloseHandle(caller.hProcess);
  EXPECT_TRUE(ContentOf(result).starts_with("write 0\r\n")) << ContentOf(result);
  DeleteFileW(result.c_str());

  HANDLE file = CreateFileW(statePath.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  SetFileTime(file, &seen.creation, nullptr, &seen.lastWrite);
  CloseHandle(file);
  ASSERT_EQ(StampOf(statePath), seen) << "the file's time stamps could not be given back";

  ASSERT_EQ(read(mine, 0, buffer), 0);
  EXPECT_STREQ(buffer, "ours");
}

// The slot of a function in the module's import table, or null.
void** ImportSlot(HMODULE module, const char* name) {
  auto* base = reinterpret_cast<BYTE*>(module);
  const auto* headers =
      reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto* library = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); library->Name != 0;
       ++library) {
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), name) == 0) {
        return reinterpret_cast<void**>(&slots->u1.Function);
      }
    }
  }
  return nullptr;
}

// Puts replacement into the slot while it lives, the original back after.
class ImportReplaced {
 public:
  ImportReplaced(HMODULE module, const char* name, void* replacement) : slot_(ImportSlot(module, name)) {
    if (slot_ != nullptr) original_ = Swap(replacement);
  }
  ImportReplaced(const ImportReplaced&) = delete;
  ImportReplaced& operator=(const ImportReplaced&) = delete;
  ~ImportReplaced() {
    if (slot_ != nullptr) Swap(original_);
  }
  bool Replaced() const { return slot_ != nullptr; }

 private:
  void* Swap(void* value) {
    DWORD protection = 0;
    VirtualProtect(slot_, sizeof value, PAGE_READWRITE, &protection);
    void* before = *slot_;
    *slot_ = value;
    VirtualProtect(slot_, sizeof value, protection, &protection);
    return before;
  }
  void** slot_;
  void* original_ = nullptr;
};

// What the library did to which file handle, in order: "write", "flush", "rename".
std::vector<std::pair<std::string, HANDLE>> fileEvents;

BOOL WINAPI RecordedWriteFile(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED at) {
  fileEvents.emplace_back("write", file);
  return WriteFile(file, data, size, written, at);
}

BOOL WINAPI RecordedFlushFileBuffers(HANDLE file) {
  fileEvents.emplace_back("flush", file);
  return FlushFileBuffers(file);
}

BOOL WINAPI RecordedSetFileInformationByHandle(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID info, DWORD size) {
  if (kind == FileRenameInfo) fileEvents.emplace_back("rename", file);
  return SetFileInformationByHandle(file, kind, info, size);
}

BOOL WINAPI RecordedMoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) {
  fileEvents.emplace_back("rename by name", nullptr);
  return MoveFileExW(from, to, flags);
}

// A save writes the new state file and flushes it to the disk before renaming it over
// the old one: after a power cut the state file's name never points at data that was
// never written. Seen at the library's own calls of the system.
TEST_F(LoadedLibrary, ASaveFlushesTheNewFileBeforeRenamingIt) {
  std::int32_t hardwareId = 0;
  const std::int32_t handle = open(1, kDefaultUid, &hardwareId);
  ASSERT_GE(handle, 0);
  fileEvents.clear();
  {
    const ImportReplaced writes(module, "WriteFile", reinterpret_cast<void*>(&RecordedWriteFile));
    const ImportReplaced flushes(module, "FlushFileBuffers", reinterpret_cast<void*>(&RecordedFlushFileBuffers));
    const ImportReplaced renames(module, "SetFileInformationByHandle",
                                 reinterpret_cast<void*>(&RecordedSetFileInformationByHandle));
    const ImportReplaced moves(module, "MoveFileExW", reinterpret_cast<void*>(&RecordedMoveFileExW));
    ASSERT_TRUE(writes.Replaced() && flushes.Replaced() && renames.Replaced() && moves.Replaced());
    ASSERT_EQ(write(handle, 0, "flushed"), 0);
  }
  EXPECT_NE(ContentOf(statePath).find("block 0 666C7573686564\n"), std::string::npos) << ContentOf(statePath);
  // The events of the file that was renamed up to its rename (its handle's value may
  // be used again after it is closed).
  std::vector<std::string> saved;
  HANDLE renamed = nullptr;
  for (const auto& [event, file] : fileEvents) {
    if (event == "rename") renamed = file;
  }
  for (const auto& [event, file] : fileEvents) {
    if (file == renamed && (saved.empty() || saved.back() != event)) saved.push_back(event);
    if (event == "rename") break;
  }
  EXPECT_EQ(saved, (std::vector<std::string>{"write", "flush", "rename"}));
  close(handle);
}

// A virus scanner or a backup tool may hold the state file open for a moment just
// when a call saves it: the save waits for it instead of failing.
TEST_F(LoadedLibrary, ASaveWaitsForAReaderThatHoldsTheStateFileBriefly) {
  ASSERT_EQ(find(), 1);
  std::int32_t hardwareId = 0;
  const std::int32_t handle = open(1, kDefaultUid, &hardwareId);
  ASSERT_GE(handle, 0);
  // Sharing reading only: the file can not be replaced while this is open.
  HANDLE scanner = CreateFileW(statePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(scanner, INVALID_HANDLE_VALUE);
  std::thread release([scanner] {
    Sleep(100);
    CloseHandle(scanner);
  });
  const std::int32_t written = write(handle, 4, "kept");
  release.join();
  EXPECT_EQ(written, 0);
  EXPECT_NE(ContentOf(statePath).find("block 4 6B657074\n"), std::string::npos) << ContentOf(statePath);
  const std::wstring temporary = statePath + L".tmp";
  EXPECT_EQ(GetFileAttributesW(temporary.c_str()), INVALID_FILE_ATTRIBUTES) << "the temporary file was left behind";
  EXPECT_EQ(close(handle), 0);
}

// The state file's lock as simulator/README.md names it: FNV-1a (64 bits) of the
// upper-cased full path's UTF-16 bytes.
std::wstring LockNameOf(const std::wstring& fullPath) {
  std::uint64_t hash = 14695981039346656037u;
  for (const wchar_t c : fullPath) {
    const auto unit = static_cast<unsigned>(std::towupper(c));
    hash = (hash ^ (unit & 0xFF)) * 1099511628211u;
    hash = (hash ^ (unit >> 8)) * 1099511628211u;
  }
  wchar_t digits[17];
  for (int i = 0; i < 16; ++i) digits[i] = L"0123456789ABCDEF"[(hash >> (60 - 4 * i)) & 0xF];
  digits[16] = L'\0';
  return std::wstring(L"Local\\TessikSimulator-") + digits;
}

DWORD WINAPI CallFind(void* find) { return static_cast<DWORD>((*static_cast<FindFunction*>(find))()); }

// Runs tessik-sim to its end; the first line it printed (empty when it failed).
std::string SimToolSays(const std::wstring& arguments) {
  SimTool tool(arguments);
  EXPECT_TRUE(tool.Started()) << GetLastError();
  std::string output;
  EXPECT_EQ(tool.Finish(output), 0u) << "tessik-sim " << std::string(arguments.begin(), arguments.end()) << ": "
                                     << output;
  std::string line = output.substr(0, output.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();  // a console program's text mode
  return line;
}

// Another program may take the lock by its documented name: a call waits for it.
TEST_F(LoadedLibrary, TheLockIsTheMutexOfTheDocumentedName) {
  ASSERT_EQ(find(), 1);
  HANDLE mutex = CreateMutexW(nullptr, FALSE, LockNameOf(statePath).c_str());
  ASSERT_NE(mutex, nullptr);
  ASSERT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  HANDLE caller = CreateThread(nullptr, 0, CallFind, &find, 0, nullptr);
  EXPECT_EQ(WaitForSingleObject(caller, 300), static_cast<DWORD>(WAIT_TIMEOUT)) << "the call did not wait for the lock";
  ReleaseMutex(mutex);
  EXPECT_EQ(WaitForSingleObject(caller, 3000), WAIT_OBJECT_0);
  DWORD found = 0;
  GetExitCodeThread(caller, &found);
  EXPECT_EQ(found, 1u);
  CloseHandle(caller);
  CloseHandle(mutex);
}

// A process killed while it holds the lock must not keep the others waiting: calls wait
// for it while it lives and go on as soon as it is gone.
TEST_F(LoadedLibrary, ALockHeldByAKilledProcessIsFreedByItsDeath) {
  ASSERT_EQ(find(), 1);
  SimTool holder(L"hold 60");
  ASSERT_TRUE(holder.Started()) << GetLastError();
  ASSERT_EQ(holder.Line().rfind("holding the lock of ", 0), 0u) << "the helper did not take the lock";

  HANDLE caller = CreateThread(nullptr, 0, CallFind, &find, 0, nullptr);
  // Waiting for the lock, the call cannot end while the holder lives.
  EXPECT_EQ(WaitForSingleObject(caller, 300), static_cast<DWORD>(WAIT_TIMEOUT)) << "the call did not wait for the lock";
  TerminateProcess(holder.Process(), 9);
  EXPECT_EQ(WaitForSingleObject(caller, 3000), WAIT_OBJECT_0) << "the lock of the dead process was not freed";
  DWORD found = 0;
  GetExitCodeThread(caller, &found);
  EXPECT_EQ(found, 1u);
  CloseHandle(caller);
}

// A holder that stays alive past the bound: the call gives up after it, answering
// StateUnreadable, and does not wait on for the holder.
TEST_F(LoadedLibrary, ALockHeldPastTheBoundIsAnsweredWithStateUnreadable) {
  ASSERT_EQ(find(), 1);
  SimTool holder(L"hold 30");
  ASSERT_TRUE(holder.Started()) << GetLastError();
  ASSERT_EQ(holder.Line().rfind("holding the lock of ", 0), 0u) << "the helper did not take the lock";
  const ULONGLONG start = GetTickCount64();
  const std::int32_t found = find();
  const ULONGLONG elapsed = GetTickCount64() - start;
  EXPECT_EQ(found, -8);
  EXPECT_GE(elapsed, 4900u);
  EXPECT_LE(elapsed, 6500u);
  EXPECT_EQ(WaitForSingleObject(holder.Process(), 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the holder died early";
  EXPECT_NE(ContentOf(journalPath).find("has held its lock for 5000 ms"), std::string::npos);
}

// tessik-sim plugs and unplugs while this process has the dongle open, as a person at a bench
// does: every call sees the change, and each dongle of the one UID has a hardware ID of its own.
TEST_F(LoadedLibrary, DonglesPluggedAndUnpluggedWhileInUse) {
  ASSERT_EQ(find(), 1);
  EXPECT_EQ(SimToolSays(L"unplug"), "unplugged uid=-1163005939 hid=12648430");
  EXPECT_EQ(find(), 0);
  EXPECT_EQ(SimToolSays(L"plug --uid 0xBAADF00D"), "plugged uid=-1163005939 hid=5001");
  EXPECT_EQ(find(), 1);
  std::int32_t hardwareId = 0;
  const std::int32_t handle = open(1, kDefaultUid, &hardwareId);
  ASSERT_GE(handle, 0);
  EXPECT_EQ(hardwareId, 5001);
  EXPECT_EQ(write(handle, 0, "first"), 0);

  EXPECT_EQ(SimToolSays(L"unplug --hid 5001"), "unplugged uid=-1163005939 hid=5001");
  EXPECT_EQ(write(handle, 0, "gone"), -7);
  EXPECT_EQ(close(handle), 0);
  EXPECT_EQ(SimToolSays(L"plug --uid -1163005939"), "plugged uid=-1163005939 hid=5002");
  EXPECT_EQ(SimToolSays(L"plug --uid 7"), "plugged uid=7 hid=5003");
  EXPECT_EQ(find(), 2);
  const std::int32_t second = open(1, kDefaultUid, &hardwareId);
  ASSERT_GE(second, 0);
  EXPECT_EQ(hardwareId, 5002);
  std::vector<char> buffer(600, '\x5A');
  EXPECT_EQ(read(second, 0, buffer.data()), 0);
  EXPECT_STREQ(buffer.data(), "") << "a new dongle is empty";
  EXPECT_EQ(close(second), 0);
  EXPECT_EQ(SimToolSays(L"list"), "uid=-1163005939 hid=5002");

  SimTool again(L"plug --uid 7");
  std::string refusal;
  EXPECT_EQ(again.Finish(refusal), 1u);
  EXPECT_NE(refusal.find("UID 7 is attached already (hardware ID 5003)"), std::string::npos) << refusal;
}

TEST_F(LoadedLibrary, WithoutTessikSimStateTheFileIsCreatedUnderLocalAppData) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring localAppData =
      std::wstring(temp) + L"tessik-dll-test-local-" + std::to_wstring(GetCurrentProcessId());
  const std::wstring folder = localAppData + L"\\TessikSimulator";
  const std::wstring file = folder + L"\\state.txt";
  ASSERT_TRUE(CreateDirectoryW(localAppData.c_str(), nullptr));
  SetEnvironmentVariableW(L"LOCALAPPDATA", localAppData.c_str());
  SetEnvironmentVariableW(L"TESSIK_SIM_STATE", nullptr);

  EXPECT_EQ(find(), 1);
  const std::string created = ContentOf(file);
  DeleteFileW(file.c_str());
  RemoveDirectoryW(folder.c_str());
  RemoveDirectoryW(localAppData.c_str());
  EXPECT_NE(created.find("\ntessik-sim-state 1\ndongle uid=-1163005939 hid=12648430\n"), std::string::npos) << created;
}

TEST_F(LoadedLibrary, ExitingWithTheLibraryLoadedIsJournaledAsProcessExit) {
  // The helper inherits TESSIK_SIM_STATE and TESSIK_SIM_LOG, opens a handle and exits.
  std::wstring command = L"\"" + BesideThisProgram(L"exit_with_library_loaded.exe") + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child))
      << GetLastError();
  WaitForSingleObject(child.hProcess, 30000);
  DWORD exitCode = 0;
  GetExitCodeProcess(child.hProcess, &exitCode);
  const std::string childPid = "pid=" + std::to_string(child.dwProcessId);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  ASSERT_EQ(exitCode, 3u);

  const std::string journal = ContentOf(journalPath);
  EXPECT_NE(journal.find("DLL_PROCESS_ATTACH " + childPid + "\n"), std::string::npos) << journal;
  EXPECT_NE(journal.find("DLL_PROCESS_DETACH " + childPid + " cause=process-exit openHandles=1\n"), std::string::npos)
      << journal;
}

}  // namespace
