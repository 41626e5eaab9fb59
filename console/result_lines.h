// The results on standard output as a reader gets them: once a write has failed (a full
// disk for a moment, a closed pipe), nothing more is written, so what the reader has is
// always the output's beginning, whole lines in order and at most the last one cut off.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class ResultLines {
 public:
  // Writes one line with its line end: "" when it was written, or the system's reason.
  using WriteLine = std::function<std::wstring(std::wstring_view line)>;
  explicit ResultLines(WriteLine write);

  void Add(std::wstring_view line);

  // "" when every line was written; otherwise why not and how far the output got.
  std::wstring Failure() const;

 private:
  WriteLine write_;
  std::size_t written_ = 0;  // lines written whole
  std::wstring failure_;
};
