#include "console/library_calls.h"

#include <cstring>
#include <type_traits>
#include <vector>

namespace {

// The real entry table while the recorders stand in front of it, kept as the address of
// each entry and what it held: function pointers round-trip through void (*)() unchanged.
struct SavedEntry {
  const void* entry;
  void (*real)();
};
std::vector<SavedEntry> saved;
// Process-wide like the entry table itself: the recorders are plain functions.
LibraryCalls recorded;

// What entry held before the recorders came.
template <typename Proc>
Proc Real(const Proc& entry) {
  for (const SavedEntry& s : saved) {
    if (s.entry == static_cast<const void*>(&entry)) return reinterpret_cast<Proc>(s.real);
  }
  return nullptr;
}

// Puts recorder in front of entry, unless the entry is empty.
template <typename Proc>
void StandInFront(Proc& entry, Proc recorder) {
  if (entry != nullptr) entry = recorder;
}

std::int32_t TSK_API RecordFind() {
  recorded.find = Real(TSK_Find)();
  return *recorded.find;
}

std::int32_t TSK_API RecordOpen(std::int32_t mode, std::int32_t uid, std::int32_t* hardwareId) {
  recorded.open = Real(TSK_Open)(mode, uid, hardwareId);
  return *recorded.open;
}

std::int32_t TSK_API RecordWrite(std::int32_t handle, std::int32_t block, const char* text) {
  if (text != nullptr) recorded.written = text;
  recorded.write = Real(TSK_Write)(handle, block, text);
  return *recorded.write;
}

std::int32_t TSK_API RecordRead(std::int32_t handle, std::int32_t block, char* buffer) {
  recorded.read = Real(TSK_Read)(handle, block, buffer);
  std::memcpy(recorded.readBuffer.data(), buffer, recorded.readBuffer.size());
  return *recorded.read;
}

}  // namespace

RecordedCalls::RecordedCalls() {
  recorded = {};
  saved.clear();
  ForEachEntry([](const auto& entry, const char*) { saved.push_back({&entry, reinterpret_cast<void (*)()>(entry)}); });
  StandInFront(TSK_Find, &RecordFind);
  StandInFront(TSK_Open, &RecordOpen);
  StandInFront(TSK_Write, &RecordWrite);
  StandInFront(TSK_Read, &RecordRead);
}

RecordedCalls::~RecordedCalls() {
  ForEachEntry([](auto& entry, const char*) { entry = Real(entry); });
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
