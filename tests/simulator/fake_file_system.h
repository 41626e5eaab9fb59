// A FileSystem in memory, for the model's tests.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "model/file_system.h"

namespace tessik::sim::testing {

// In-memory files with switches that make reads, writes or renames fail, and a
// record of every change so tests can tell how a file was saved.
class FakeFileSystem : public FileSystem {
 public:
  std::map<std::string, std::string> files;
  std::vector<std::string> changes;  // "write <path>", "rename <from> <to>", "remove <path>"
  bool failReads = false;
  bool failWrites = false;  // leaves half of the content behind, like a full disk
  bool failRenames = false;
  int busyReads = 0;  // this many reads find the file open for writing by another program
  int pauses = 0;

  ReadResult ReadFile(const std::string& path) override {
    if (failReads) return {ReadResult::Status::Failed, {}, "injected read failure"};
    if (busyReads > 0) {
      --busyReads;
      return {ReadResult::Status::Busy, {}, {}};
    }
    const auto found = files.find(path);
    if (found == files.end()) return {ReadResult::Status::Missing, {}, {}};
    return {ReadResult::Status::Ok, found->second, {}};
  }

  void Pause() noexcept override { ++pauses; }

  bool WriteFile(const std::string& path, std::string_view content, std::string& error) override {
    changes.push_back("write " + path);
    if (failWrites) {
      files[path] = std::string(content.substr(0, content.size() / 2));
      error = "injected write failure";
      return false;
    }
    files[path] = std::string(content);
    return true;
  }

  bool RenameFile(const std::string& from, const std::string& to, std::string& error) override {
    changes.push_back("rename " + from + " " + to);
    const auto found = files.find(from);
    if (failRenames || found == files.end()) {
      error = "injected rename failure";
      return false;
    }
    files[to] = found->second;
    files.erase(from);
    return true;
  }

  void RemoveFile(const std::string& path) noexcept override {
    changes.push_back("remove " + path);
    files.erase(path);
  }

  bool AppendLine(const std::string& path, std::string_view line) override {
    files[path] += std::string(line) + "\n";
    return true;
  }
};

}  // namespace tessik::sim::testing
