// Which file TESSIK_TRACE_REAL names. Apart from Windows, so that the rule is tested
// and fuzzed natively.
#pragma once

#include <string>
#include <string_view>

namespace tessik::trace {

struct RealName {
  // Bare: a file name, taken from this library's folder (else the system folder).
  // Full: a path from a drive's root or a server's share, taken as it is.
  // Refused: anything else, which would depend on the working directory.
  enum class Kind { Bare, Full, Refused };
  Kind kind = Kind::Refused;
  // With backslashes only, as LoadLibraryExW wants them; empty when refused.
  std::wstring path;
};

// folder: this library's folder, ending in a backslash. Forward slashes count as
// backslashes, as Windows takes them in a path.
RealName ResolveRealName(std::wstring_view value, std::wstring_view folder);

}  // namespace tessik::trace
