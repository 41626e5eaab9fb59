#include "vcl/win32/dropped_files.h"

#include <shellapi.h>

namespace {

class FinishedDrop {
 public:
  explicit FinishedDrop(HDROP drop) : drop_(drop) {}
  ~FinishedDrop() { DragFinish(drop_); }
  FinishedDrop(const FinishedDrop&) = delete;
  FinishedDrop& operator=(const FinishedDrop&) = delete;

 private:
  HDROP drop_;
};

}  // namespace

std::vector<std::wstring> DroppedFiles(HDROP drop) {
  const FinishedDrop finished(drop);
  std::vector<std::wstring> files;
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    std::wstring name(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
    name.resize(DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size())));
    files.push_back(std::move(name));
  }
  return files;
}
