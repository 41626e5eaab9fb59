#include "batch/exit_code.h"

ExitCode ExitCodeFor(Failure failure) {
  switch (failure) {
    case Failure::None: return ExitCode::Success;
    case Failure::LibraryError:
    case Failure::NoDongle: return ExitCode::LibraryError;
    case Failure::BadUsage:
    case Failure::BadNumber:
    case Failure::BadText: return ExitCode::BadUsage;
    case Failure::LibraryMissing: return ExitCode::LibraryMissing;
    case Failure::Mismatch: return ExitCode::Mismatch;
  }
  return ExitCode::BadUsage;
}

ExitCode Worse(ExitCode a, ExitCode b) { return static_cast<int>(a) >= static_cast<int>(b) ? a : b; }
