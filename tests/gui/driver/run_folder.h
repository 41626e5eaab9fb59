// A fresh folder for one started program: its app folder, working folder and files.
#pragma once

#include <filesystem>
#include <string_view>

namespace gui {

// A fresh folder under the temp dir, removed again on destruction:
//   <root>\app   the program (and whatever library a test puts beside it)
//   <root>\work  an empty working directory for the program
//   <root>       room for logs and state files
class RunFolder {
 public:
  RunFolder();
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;
  ~RunFolder();

  [[nodiscard]] const std::filesystem::path& Root() const noexcept { return root_; }
  [[nodiscard]] std::filesystem::path AppDir() const { return root_ / L"app"; }
  [[nodiscard]] std::filesystem::path WorkDir() const { return root_ / L"work"; }

  // Copies source into folder (under its own name unless name is given); returns the copy.
  std::filesystem::path CopyIn(const std::filesystem::path& source, const std::filesystem::path& folder,
                               std::wstring_view name = {}) const;

  // A new empty folder under root.
  std::filesystem::path MakeDir(std::wstring_view name) const;

 private:
  std::filesystem::path root_;
};

}  // namespace gui
