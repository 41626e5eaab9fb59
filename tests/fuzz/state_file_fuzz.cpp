// Coverage-guided fuzzing of the simulated library's state-file parser: no crash, no undefined
// behaviour, a rejection always says why, and a file that parses formats back to one that
// parses to the same state, and formats the same again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "model/state_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const tessik::sim::ParseResult parsed = tessik::sim::ParseState(text);
  if (!parsed.state) {
    if (parsed.error.empty()) std::abort();
    return 0;
  }
  const std::string formatted = tessik::sim::FormatState(*parsed.state);
  const tessik::sim::ParseResult again = tessik::sim::ParseState(formatted);
  if (!again.state || !(*again.state == *parsed.state)) std::abort();
  if (tessik::sim::FormatState(*again.state) != formatted) std::abort();
  return 0;
}
