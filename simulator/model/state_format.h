// Reading and writing the state file's text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/state.h"

namespace tessik::sim {

// The first line that is neither blank nor a comment must be exactly this.
// Requiring it means an empty or cut-off file is rejected, not read as "no dongles".
inline constexpr std::string_view kStateHeader = "tessik-sim-state 1";

struct ParseResult {
  std::optional<State> state;
  std::string error;  // "line N: reason" when state is empty
};

ParseResult ParseState(std::string_view text);

// Canonical form: header, forces, then every dongle with its non-empty blocks.
// "attach N" is written out as N explicit dongles so their blocks can be kept.
std::string FormatState(const State& state);

// One kind of line of the state file, as simulator/README.md's table lists it.
struct StatementDoc {
  std::string syntax;   // the table's first column, e.g. "`attach <0..100>`"
  std::string meaning;  // its second column
  std::string example;  // lines after the header that use the statement (a block's after its dongle)
};

// Every kind of line the parser reads and the formatter writes, in the order a saved file has them.
std::vector<StatementDoc> StateStatements();

// A 32-bit pattern: signed or unsigned decimal, or hex from 0x0 to 0xFFFFFFFF.
std::optional<std::int32_t> ParseInt32Pattern(std::string_view text);

}  // namespace tessik::sim
