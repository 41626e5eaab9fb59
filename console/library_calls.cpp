#include "library_calls.h"

#include <cstring>

namespace {

struct Real {
  TSK_FindProc find = nullptr;
  TSK_OpenProc open = nullptr;
  TSK_CloseProc close = nullptr;
  TSK_WriteProc write = nullptr;
  TSK_ReadProc read = nullptr;
};

// Process-wide like the entry table itself: the recorders are plain functions.
Real real;
LibraryCalls recorded;

std::int32_t TSK_API RecordFind() {
  recorded.find = real.find();
  return *recorded.find;
}

std::int32_t TSK_API RecordOpen(std::int32_t mode, std::int32_t uid, std::int32_t* hardwareId) {
  recorded.open = real.open(mode, uid, hardwareId);
  return *recorded.open;
}

std::int32_t TSK_API RecordWrite(std::int32_t handle, std::int32_t block, const char* text) {
  recorded.write = real.write(handle, block, text);
  return *recorded.write;
}

std::int32_t TSK_API RecordRead(std::int32_t handle, std::int32_t block, char* buffer) {
  recorded.read = real.read(handle, block, buffer);
  std::memcpy(recorded.readBuffer.data(), buffer, recorded.readBuffer.size());
  return *recorded.read;
}

}  // namespace

RecordedCalls::RecordedCalls() {
  recorded = {};
  real = {TSK_Find, TSK_Open, TSK_Close, TSK_Write, TSK_Read};
  if (TSK_Find != nullptr) TSK_Find = &RecordFind;
  if (TSK_Open != nullptr) TSK_Open = &RecordOpen;
  if (TSK_Write != nullptr) TSK_Write = &RecordWrite;
  if (TSK_Read != nullptr) TSK_Read = &RecordRead;
}

RecordedCalls::~RecordedCalls() {
  TSK_Find = real.find;
  TSK_Open = real.open;
  TSK_Close = real.close;
  TSK_Write = real.write;
  TSK_Read = real.read;
}

const LibraryCalls& RecordedCalls::Calls() const { return recorded; }

Failure FailureOf(const LibraryCalls& calls, BlockOperation operation) {
  if (!calls.find) return Failure::LibraryMissing;  // the command found an entry missing
  if (*calls.find < 0) return Failure::LibraryError;
  if (*calls.find == 0) return Failure::NoDongle;
  if (!calls.open || *calls.open < 0) return Failure::LibraryError;
  const auto& result = operation == BlockOperation::Write ? calls.write : calls.read;
  if (!result || *result < 0) return Failure::LibraryError;
  return Failure::None;
}

std::optional<std::int32_t> DecidingResult(const LibraryCalls& calls, BlockOperation operation) {
  if (!calls.find || *calls.find <= 0) return calls.find;
  if (!calls.open || *calls.open < 0) return calls.open;
  return operation == BlockOperation::Write ? calls.write : calls.read;
}
