#include "model/simulator.h"

#include <cstring>
#include <utility>

#include "model/atomic_save.h"
#include "model/hex.h"
#include "model/state_format.h"

namespace tessik::sim {

namespace {

using Loaded = std::variant<State, ErrorCode>;

std::string pointerField(std::string_view name, const void* pointer) {
  return std::string(name) + (pointer != nullptr ? "=ptr" : "=null");
}

// Like strnlen, which standard C++ lacks: never reads past limit bytes.
std::size_t boundedLength(const char* text, std::size_t limit) noexcept {
  std::size_t length = 0;
  while (length < limit && text[length] != '\0') ++length;
  return length;
}

bool validBlock(std::int32_t block) {
  return block >= 0 && static_cast<std::size_t>(block) < blockCount;
}

}  // namespace

Simulator::Simulator(FileSystem& files, Journal& journal, std::uint32_t processId)
    : files_(files), journal_(journal), processId_(processId) {}

void Simulator::setStatePath(std::string path) { statePath_ = std::move(path); }

Loaded Simulator::load() {
  if (statePath_.empty()) {
    journal_.note("cannot determine the location of the state file");
    return ErrorCode::StateUnreadable;
  }
  ReadResult file = files_.readFile(statePath_);
  // An editor saving in place holds the file open for writing only for a moment.
  for (int attempt = 1; file.status == ReadResult::Status::Busy && attempt < busyReadAttempts; ++attempt) {
    files_.pause();
    file = files_.readFile(statePath_);
  }
  if (file.status == ReadResult::Status::Busy) {
    journal_.note("cannot read state file " + statePath_ + ": another program is writing it");
    return ErrorCode::StateUnreadable;
  }
  if (file.status == ReadResult::Status::Missing) return createDefault();
  if (file.status == ReadResult::Status::Failed) {
    journal_.note("cannot read state file " + statePath_ + ": " + file.error);
    return ErrorCode::StateUnreadable;
  }
  ParseResult parsed = parseState(file.content);
  if (!parsed.state) {
    journal_.note("state file " + statePath_ + " is invalid and left unchanged: " + parsed.error);
    return ErrorCode::StateCorrupt;
  }
  return std::move(*parsed.state);
}

Loaded Simulator::createDefault() {
  State state = defaultState();
  if (!save(state)) return ErrorCode::StateNotSaved;
  journal_.note("created state file " + statePath_ + " with the default dongle");
  return state;
}

bool Simulator::save(const State& state) {
  std::string error;
  if (saveAtomically(files_, statePath_, formatState(state), processId_, error)) return true;
  journal_.note("cannot save state file " + statePath_ + ": " + error);
  return false;
}

Simulator::Outcome Simulator::doFind() {
  Loaded loaded = load();
  if (const auto* error = std::get_if<ErrorCode>(&loaded)) return *error;
  const State& state = std::get<State>(loaded);
  if (const auto forced = state.forcedResult(Operation::Find)) return {*forced, {}, true};
  return {static_cast<std::int32_t>(state.dongles.size())};
}

Simulator::Outcome Simulator::doOpen(std::int32_t mode, std::int32_t uid,
                                     std::int32_t* hardwareId) {
  Loaded loaded = load();
  if (const auto* error = std::get_if<ErrorCode>(&loaded)) return *error;
  State& state = std::get<State>(loaded);
  if (const auto forced = state.forcedResult(Operation::Open, uid)) return {*forced, {}, true};
  if (mode != 1) return ErrorCode::BadMode;
  if (hardwareId == nullptr) return ErrorCode::NullPointer;
  const Dongle* dongle = state.findDongle(uid);
  if (dongle == nullptr) return ErrorCode::UnknownUid;
  *hardwareId = dongle->hardwareId;
  return {handles_.open(uid), "hardwareId=" + std::to_string(dongle->hardwareId)};
}

Simulator::Outcome Simulator::doClose(std::int32_t handle) {
  Loaded loaded = load();
  if (const auto* error = std::get_if<ErrorCode>(&loaded)) return *error;
  if (const auto forced = std::get<State>(loaded).forcedResult(Operation::Close, handles_.uidOf(handle))) {
    return {*forced, {}, true};
  }
  if (!handles_.close(handle)) return ErrorCode::BadHandle;
  return 0;
}

Simulator::Outcome Simulator::doWrite(std::int32_t handle, std::int32_t block, const char* text) {
  Loaded loaded = load();
  if (const auto* error = std::get_if<ErrorCode>(&loaded)) return *error;
  State& state = std::get<State>(loaded);
  if (const auto forced = state.forcedResult(Operation::Write, handles_.uidOf(handle))) return {*forced, {}, true};
  const auto uid = handles_.uidOf(handle);
  if (!uid) return ErrorCode::BadHandle;
  if (!validBlock(block)) return ErrorCode::BadBlock;
  if (text == nullptr) return ErrorCode::NullPointer;
  const std::size_t length = boundedLength(text, blockSize + 1);
  if (length > blockSize) return ErrorCode::TextTooLong;
  Dongle* dongle = state.findDongle(*uid);
  if (dongle == nullptr) return ErrorCode::DongleRemoved;
  dongle->blocks[static_cast<std::size_t>(block)].assign(text, length);
  if (!save(state)) return ErrorCode::StateNotSaved;
  return 0;
}

Simulator::Outcome Simulator::doRead(std::int32_t handle, std::int32_t block, char* buffer) {
  Loaded loaded = load();
  if (const auto* error = std::get_if<ErrorCode>(&loaded)) return *error;
  State& state = std::get<State>(loaded);
  if (const auto forced = state.forcedResult(Operation::Read, handles_.uidOf(handle))) return {*forced, {}, true};
  const auto uid = handles_.uidOf(handle);
  if (!uid) return ErrorCode::BadHandle;
  if (!validBlock(block)) return ErrorCode::BadBlock;
  if (buffer == nullptr) return ErrorCode::NullPointer;
  const Dongle* dongle = state.findDongle(*uid);
  if (dongle == nullptr) return ErrorCode::DongleRemoved;
  // The parser and Write keep every block at 512 bytes or less, so this fits in 513.
  const std::string& content = dongle->blocks[static_cast<std::size_t>(block)];
  std::memcpy(buffer, content.data(), content.size());
  buffer[content.size()] = '\0';
  return {0, "text=" + toHex(content)};
}

std::int32_t Simulator::finish(std::string_view call, const std::string& arguments,
                               const Outcome& outcome) {
  std::string fields = arguments.empty() ? std::string("->") : arguments + " ->";
  fields += ' ' + std::to_string(outcome.result);
  if (outcome.forced) {
    fields += " forced=yes";
  } else if (const std::string_view name = errorName(outcome.result); !name.empty()) {
    fields += " error=" + std::string(name);
  }
  if (!outcome.outputs.empty()) fields += ' ' + outcome.outputs;
  journal_.record(call, fields);
  return outcome.result;
}

std::int32_t Simulator::find() { return finish("TSK_Find", {}, doFind()); }

std::int32_t Simulator::open(std::int32_t mode, std::int32_t uid, std::int32_t* hardwareId) {
  const std::string arguments = "mode=" + std::to_string(mode) + " uid=" + std::to_string(uid) +
                                ' ' + pointerField("hardwareId", hardwareId);
  return finish("TSK_Open", arguments, doOpen(mode, uid, hardwareId));
}

std::int32_t Simulator::close(std::int32_t handle) {
  return finish("TSK_Close", "handle=" + std::to_string(handle), doClose(handle));
}

std::int32_t Simulator::write(std::int32_t handle, std::int32_t block, const char* text) {
  std::string arguments = "handle=" + std::to_string(handle) + " block=" + std::to_string(block);
  if (text == nullptr) {
    arguments += " text=null";
  } else {
    const std::size_t length = boundedLength(text, blockSize + 1);
    const std::size_t shown = length > blockSize ? blockSize : length;
    arguments += " text=" + toHex(std::string_view(text, shown)) +
                 (length > blockSize ? " length=>512" : " length=" + std::to_string(length));
  }
  return finish("TSK_Write", arguments, doWrite(handle, block, text));
}

std::int32_t Simulator::read(std::int32_t handle, std::int32_t block, char* buffer) {
  const std::string arguments = "handle=" + std::to_string(handle) + " block=" +
                                std::to_string(block) + ' ' + pointerField("buffer", buffer);
  return finish("TSK_Read", arguments, doRead(handle, block, buffer));
}

}  // namespace tessik::sim
