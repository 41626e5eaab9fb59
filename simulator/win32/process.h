#pragma once

#include <cstdint>
#include <mutex>

#include "model/error_code.h"
#include "model/simulator.h"

namespace tessik::sim {

// Serializes the exported calls: handles and the load-modify-save of a write are shared.
std::mutex& processMutex();
// The process-wide simulator with state and journal paths refreshed from the
// environment; call with processMutex() held.
Simulator& preparedSimulator();

// Runs one exported call; no exception escapes into the C caller.
template <typename Call>
std::int32_t serve(Call call) noexcept {
  try {
    const std::lock_guard lock(processMutex());
    return call(preparedSimulator());
  } catch (...) {
    return toResult(ErrorCode::Internal);
  }
}

// Journal lines for DllMain.
void onProcessAttach() noexcept;
void onProcessDetach(bool byFreeLibrary) noexcept;

}  // namespace tessik::sim
