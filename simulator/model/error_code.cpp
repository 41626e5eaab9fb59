#include "model/error_code.h"

namespace tessik::sim {

std::string_view ErrorName(std::int32_t result) noexcept {
  switch (static_cast<ErrorCode>(result)) {
    case ErrorCode::UnknownUid: return "UnknownUid";
    case ErrorCode::BadMode: return "BadMode";
    case ErrorCode::NullPointer: return "NullPointer";
    case ErrorCode::BadHandle: return "BadHandle";
    case ErrorCode::BadBlock: return "BadBlock";
    case ErrorCode::TextTooLong: return "TextTooLong";
    case ErrorCode::DongleRemoved: return "DongleRemoved";
    case ErrorCode::StateUnreadable: return "StateUnreadable";
    case ErrorCode::StateCorrupt: return "StateCorrupt";
    case ErrorCode::StateNotSaved: return "StateNotSaved";
    case ErrorCode::Internal: return "Internal";
  }
  return {};
}

}  // namespace tessik::sim
