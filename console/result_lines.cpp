/*
 * Passes lines to the writer until one fails, then keeps that first reason, drops the later lines
 * and reports how many were written whole.
 */
#include "console/result_lines.h"

#include <utility>

ResultLines::ResultLines(WriteLine write) : write_(std::move(write)) {}

void ResultLines::Add(std::wstring_view line) {
  if (!failure_.empty()) return;
  failure_ = write_(line);
  if (failure_.empty()) ++written_;
}

std::wstring ResultLines::Failure() const {
  if (failure_.empty()) return {};
  const std::wstring whole = std::to_wstring(written_) + (written_ == 1 ? L" line" : L" lines");
  return failure_ + L". It holds the first " + whole + L" of the result, perhaps with a part of the next one.";
}
