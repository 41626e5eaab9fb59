// The one simulator of a process, shared by the exports and DllMain.
#pragma once

#include <cstdint>
#include <mutex>

#include "model/error_code.h"
#include "model/simulator.h"

namespace tessik::sim {

// Serializes the exported calls: handles and the load-modify-save of a write are shared.
std::mutex& ProcessMutex();
// The process-wide simulator with state and journal paths refreshed from the
// environment; call with ProcessMutex() held.
Simulator& PreparedSimulator();

// Runs one exported call; no exception escapes into the C caller.
template <typename Call>
std::int32_t Serve(Call call) noexcept {
  try {
    const std::lock_guard lock(ProcessMutex());
    return call(PreparedSimulator());
  } catch (...) {
    return ToResult(ErrorCode::Internal);
  }
}

// Journal lines for DllMain.
void OnProcessAttach() noexcept;
void OnProcessDetach(bool byFreeLibrary) noexcept;

}  // namespace tessik::sim
