// Starting a program with its own environment and folders, and waiting for it to end.
#pragma once

#include "runtime/unique_handle.h"
#include "wait.h"

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gui {

struct LaunchOptions {
  std::filesystem::path program;
  std::wstring arguments;            // appended after the quoted program path
  std::filesystem::path workingDir;  // empty: the caller's
  // Added to (or replacing, names compared without case) the caller's environment.
  std::vector<std::pair<std::wstring, std::wstring>> environment;
};

// A started program. Destroying a Process that still runs kills it, so a failed
// test leaves nothing behind.
class Process {
 public:
  static Process Start(const LaunchOptions& options);

  Process(Process&&) noexcept = default;
  Process& operator=(Process&&) noexcept = default;
  ~Process();

  [[nodiscard]] DWORD Id() const noexcept { return id_; }
  [[nodiscard]] HANDLE Handle() const noexcept { return process_.Get(); }
  [[nodiscard]] bool Running() const;

  // The exit code once the process has ended; nullopt if it still runs after timeout.
  std::optional<DWORD> WaitForExit(milliseconds timeout = kDefaultTimeout) const;

  // TerminateProcess, then wait until it is gone. Does nothing if it has ended.
  void Kill() const;

 private:
  Process(UniqueHandle process, DWORD id) noexcept : process_(std::move(process)), id_(id) {}

  UniqueHandle process_;
  DWORD id_ = 0;
};

// The caller's environment with overrides, as a sorted block for CreateProcessW.
std::wstring EnvironmentBlock(const std::vector<std::pair<std::wstring, std::wstring>>& overrides);

}  // namespace gui
