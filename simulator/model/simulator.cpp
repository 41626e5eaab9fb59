#include "model/simulator.h"

#include <cstring>
#include <utility>

#include "journal/journal_line.h"
#include "model/state_store.h"

namespace tessik::sim {

using namespace journal;

namespace {

// Write's and Read's checks, in this order: the handle (uid is empty when it is not open), the block, the
// pointer. The text's length is Write's own.
std::optional<ErrorCode> CheckBlockArguments(std::optional<std::int32_t> uid, std::int32_t block, const void* pointer) {
  if (!uid) return ErrorCode::BadHandle;
  if (block < 0 || static_cast<std::size_t>(block) >= kBlockCount) return ErrorCode::BadBlock;
  if (pointer == nullptr) return ErrorCode::NullPointer;
  return std::nullopt;
}

}  // namespace

Simulator::Simulator(FileSystem& files, Journal& journal) : files_(files), journal_(journal) {}

void Simulator::SetStatePath(std::string path) { statePath_ = std::move(path); }

std::variant<LockedState, ErrorCode> Simulator::Load() {
  auto loaded = LoadLocked(files_, statePath_, &cache_);
  if (const auto* failure = std::get_if<StoreFailure>(&loaded)) {
    journal_.Note(failure->message);
    return failure->code;
  }
  return std::move(std::get<LockedState>(loaded));
}

bool Simulator::Save(LockedState& locked) {
  const std::string error = SaveLocked(files_, statePath_, locked, &cache_);
  if (!error.empty()) {
    journal_.Note(error);
    return false;
  }
  if (locked.missing) {
    locked.missing = false;
    journal_.Note("created state file " + statePath_ + " with the default dongle");
  }
  return true;
}

// Once a call has passed its checks, before it hands out a handle or fills the caller's
// memory: the state saved if the operation changes it, else a missing state file created,
// so that a failing call leaves no file behind either.
bool Simulator::SaveFor(Operation operation, LockedState& locked) {
  if (!Saves(operation) && !locked.missing) return true;
  return Save(locked);
}

std::variant<LockedState, Simulator::Outcome> Simulator::Begin(Operation operation, const ForceScope& call) {
  auto loaded = Load();
  if (const auto* error = std::get_if<ErrorCode>(&loaded)) return Outcome(*error);
  LockedState& locked = std::get<LockedState>(loaded);
  if (const auto forced = locked.state.ForcedResult(operation, call)) return Outcome(*forced, {}, true);
  return std::move(locked);
}

Simulator::Outcome Simulator::DoFind() {
  auto begun = Begin(Operation::TSK_Find, {});
  if (const auto* ended = std::get_if<Outcome>(&begun)) return *ended;
  LockedState& locked = std::get<LockedState>(begun);
  if (!SaveFor(Operation::TSK_Find, locked)) return ErrorCode::StateNotSaved;
  return {static_cast<std::int32_t>(locked.state.dongles.size())};
}

Simulator::Outcome Simulator::DoOpen(std::int32_t mode, std::int32_t uid, std::int32_t* hardwareId) {
  auto begun = Begin(Operation::TSK_Open, {.uid = uid});
  if (const auto* ended = std::get_if<Outcome>(&begun)) return *ended;
  if (mode != 1) return ErrorCode::BadMode;
  if (hardwareId == nullptr) return ErrorCode::NullPointer;
  LockedState& locked = std::get<LockedState>(begun);
  const Dongle* dongle = locked.state.FindDongle(uid);
  if (dongle == nullptr) return ErrorCode::UnknownUid;
  if (!SaveFor(Operation::TSK_Open, locked)) return ErrorCode::StateNotSaved;
  *hardwareId = dongle->hardwareId;
  JournalLine outputs;
  AddHardwareId(outputs, dongle->hardwareId);
  return {handles_.Open(uid), std::string(outputs.View())};
}

Simulator::Outcome Simulator::DoClose(std::int32_t handle) {
  auto begun = Begin(Operation::TSK_Close, {.uid = handles_.UidOf(handle)});
  if (const auto* ended = std::get_if<Outcome>(&begun)) return *ended;
  if (!handles_.UidOf(handle)) return ErrorCode::BadHandle;
  if (!SaveFor(Operation::TSK_Close, std::get<LockedState>(begun))) return ErrorCode::StateNotSaved;
  handles_.Close(handle);
  return 0;
}

Simulator::Outcome Simulator::DoWrite(std::int32_t handle, std::int32_t block, const char* text) {
  const auto uid = handles_.UidOf(handle);
  auto begun = Begin(Operation::TSK_Write, {.uid = uid});
  if (const auto* ended = std::get_if<Outcome>(&begun)) return *ended;
  if (const auto error = CheckBlockArguments(uid, block, text)) return *error;
  const std::size_t length = BoundedLength(text, kBlockSize + 1);
  if (length > kBlockSize) return ErrorCode::TextTooLong;
  LockedState& locked = std::get<LockedState>(begun);
  Dongle* dongle = locked.state.FindDongle(*uid);
  if (dongle == nullptr) return ErrorCode::DongleRemoved;
  dongle->blocks[static_cast<std::size_t>(block)].assign(text, length);
  if (!SaveFor(Operation::TSK_Write, locked)) return ErrorCode::StateNotSaved;
  return 0;
}

Simulator::Outcome Simulator::DoRead(std::int32_t handle, std::int32_t block, char* buffer) {
  const auto uid = handles_.UidOf(handle);
  auto begun = Begin(Operation::TSK_Read, {.uid = uid});
  if (const auto* ended = std::get_if<Outcome>(&begun)) return *ended;
  if (const auto error = CheckBlockArguments(uid, block, buffer)) return *error;
  LockedState& locked = std::get<LockedState>(begun);
  const Dongle* dongle = locked.state.FindDongle(*uid);
  if (dongle == nullptr) return ErrorCode::DongleRemoved;
  if (!SaveFor(Operation::TSK_Read, locked)) return ErrorCode::StateNotSaved;
  // The parser and Write keep every block at 512 bytes or less, so this fits in 513.
  const std::string& content = dongle->blocks[static_cast<std::size_t>(block)];
  std::memcpy(buffer, content.data(), content.size());
  buffer[content.size()] = '\0';
  JournalLine outputs;
  AddReadText(outputs, content);
  return {0, std::string(outputs.View())};
}

std::int32_t Simulator::Finish(std::string_view call, JournalLine& fields, const Outcome& outcome) {
  AddResult(fields, outcome.result);
  if (outcome.forced) {
    fields.AddField("forced=yes");
  } else if (const std::string_view name = ErrorName(outcome.result); !name.empty()) {
    fields.AddField("error=").Add(name);
  }
  if (!outcome.outputs.empty()) fields.AddField(outcome.outputs);
  journal_.Record(call, fields.View());
  return outcome.result;
}

std::int32_t Simulator::Find() {
  JournalLine fields;
  return Finish("TSK_Find", fields, DoFind());
}

std::int32_t Simulator::Open(std::int32_t mode, std::int32_t uid, std::int32_t* hardwareId) {
  JournalLine fields;
  AddArguments<entry::TSK_Open>(fields, mode, uid, hardwareId);
  return Finish("TSK_Open", fields, DoOpen(mode, uid, hardwareId));
}

std::int32_t Simulator::Close(std::int32_t handle) {
  JournalLine fields;
  AddArguments<entry::TSK_Close>(fields, handle);
  return Finish("TSK_Close", fields, DoClose(handle));
}

std::int32_t Simulator::Write(std::int32_t handle, std::int32_t block, const char* text) {
  JournalLine fields;
  AddArguments<entry::TSK_Write>(fields, handle, block, text);
  return Finish("TSK_Write", fields, DoWrite(handle, block, text));
}

std::int32_t Simulator::Read(std::int32_t handle, std::int32_t block, char* buffer) {
  JournalLine fields;
  AddArguments<entry::TSK_Read>(fields, handle, block, buffer);
  return Finish("TSK_Read", fields, DoRead(handle, block, buffer));
}

}  // namespace tessik::sim
