/*
 * Claims a unique directory under the temp path, gives it two subfolders and deletes the whole
 * tree on destruction. The constructor sets root_ first, since MakeDir builds its paths on it.
 * CopyIn and MakeDir refuse a target that exists already and throw with the system's text, whereas
 * the destructor ignores file system errors.
 */
#include "run_folder.h"

#include "text.h"

#include <windows.h>

#include <atomic>
#include <stdexcept>
#include <string>

namespace gui {

namespace fs = std::filesystem;

namespace {

fs::path TempDir() {
  wchar_t buffer[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  // GetTempPathW returns 0 on failure and the needed size if the buffer is too small, so a result
  // above MAX_PATH means nothing usable was written.
  if (length == 0 || length > MAX_PATH) {
    throw std::runtime_error(LastErrorMessage("GetTempPathW"));
  }
  return fs::path(buffer);
}

}  // namespace

RunFolder::RunFolder() {
  static std::atomic<unsigned> counter{0};
  const fs::path base = TempDir();
  // Parallel test processes share the temp dir: the process id keeps the names apart.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Process 1234 with counter 0 and tick count 56789 gives tessik-gui-1234-0-56789. Process ids
    // are reused and the counter starts at 0 in each process, so the tick count sets the name
    // apart from a folder left by an earlier run.
    const std::wstring name = L"tessik-gui-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(counter++) + L"-" + std::to_wstring(GetTickCount());
    const fs::path candidate = base / name;
    // Creating the directory is also the test that the name is free, so no other process can take
    // it in between.
    if (CreateDirectoryW(candidate.c_str(), nullptr)) {
      root_ = candidate;
      break;
    }
    // Only a taken name is worth another try; a missing or write-protected temp folder would fail
    // the same way each time.
    if (GetLastError() != ERROR_ALREADY_EXISTS) {
      throw std::runtime_error(LastErrorMessage("CreateDirectoryW " + Narrow(candidate.wstring())));
    }
  }
  if (root_.empty()) {
    throw std::runtime_error("no free run folder name under " + Narrow(base.wstring()));
  }
  MakeDir(L"app");
  MakeDir(L"work");
}

RunFolder::~RunFolder() {
  // A killed program may hold its exe open for a moment; a leftover temp folder is harmless.
  std::error_code ignored;
  // Twenty tries with 20 ms pauses add up to about 400 ms before the folder is left behind.
  for (int attempt = 0; attempt < 20; ++attempt) {
    fs::remove_all(root_, ignored);
    if (!fs::exists(root_, ignored)) {
      return;
    }
    Sleep(20);
  }
}

fs::path RunFolder::CopyIn(const fs::path& source, const fs::path& folder, std::wstring_view name) const {
  const fs::path target = folder / (name.empty() ? source.filename() : fs::path(name));
  // TRUE makes the copy fail if the target exists, so a file already put there is not overwritten.
  if (!CopyFileW(source.c_str(), target.c_str(), TRUE)) {
    throw std::runtime_error(
        LastErrorMessage("CopyFileW " + Narrow(source.wstring()) + " -> " + Narrow(target.wstring())));
  }
  return target;
}

// Creates one level only: for a nested name the outer folder must exist already.
fs::path RunFolder::MakeDir(std::wstring_view name) const {
  const fs::path folder = root_ / fs::path(name);
  if (!CreateDirectoryW(folder.c_str(), nullptr)) {
    throw std::runtime_error(LastErrorMessage("CreateDirectoryW " + Narrow(folder.wstring())));
  }
  return folder;
}

}  // namespace gui
