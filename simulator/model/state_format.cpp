#include "model/state_format.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

#include "model/hex.h"

namespace tessik::sim {

namespace {

// Each entry point's name after "TSK_", as the state file spells it in lower case.
#define TSK_SIM_OPERATION_NAME(result, name, parameters) std::string_view(#name).substr(4),
constexpr std::array<std::string_view, kOperationCount> kEntryNames = {TSK_ENTRY_POINTS(TSK_SIM_OPERATION_NAME)};
#undef TSK_SIM_OPERATION_NAME

// "find" for TSK_Find.
std::string OperationName(std::size_t operation) {
  std::string name(kEntryNames[operation]);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t pos = 0;
  while (pos < line.size()) {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    const std::size_t start = pos;
    while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') ++pos;
    if (pos > start) fields.push_back(line.substr(start, pos - start));
  }
  return fields;
}

template <typename Number>
std::optional<Number> ParseNumber(std::string_view text, int base) {
  Number value{};
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
  if (text.empty() || ec != std::errc{} || ptr != end) return std::nullopt;
  return value;
}

// "key=value" with the expected key; nullopt for anything else.
std::optional<std::string_view> ValueOf(std::string_view field, std::string_view key) {
  if (field.size() <= key.size() || field.substr(0, key.size()) != key || field[key.size()] != '=') {
    return std::nullopt;
  }
  return field.substr(key.size() + 1);
}

std::optional<Operation> OperationNamed(std::string_view name) {
  for (std::size_t i = 0; i < kOperationCount; ++i) {
    if (OperationName(i) == name) return static_cast<Operation>(i);
  }
  return std::nullopt;
}

// "find\|open\|..." for the force line's syntax in a Markdown table.
std::string OperationNames() {
  std::string names;
  for (std::size_t i = 0; i < kOperationCount; ++i) names += (i == 0 ? "" : "\\|") + OperationName(i);
  return names;
}

// " uid=7": a force's scope as the fields after its result.
std::string ScopeFields(const ForceScope& scope) {
  return scope.uid ? " uid=" + std::to_string(*scope.uid) : std::string();
}

class Parser;
using Fields = std::vector<std::string_view>;

// One kind of line: its keyword, how it is read and written, and its row in simulator/README.md.
struct Statement {
  std::string_view keyword;
  std::string (Parser::*parse)(const Fields&);  // nullptr for the header: it only comes first
  void (*format)(const State&, std::string&);   // nullptr: written by the statement its meaning names
  StatementDoc doc;
};

const std::vector<Statement>& Statements();

// Collects the document line by line; each handler returns an error text or "".
class Parser {
 public:
  std::string ParseLine(const std::vector<std::string_view>& fields) {
    const std::string_view keyword = fields[0];
    if (!headerSeen_) {
      if (fields.size() == 2 && keyword == "tessik-sim-state" && fields[1] == "1") {
        headerSeen_ = true;
        return {};
      }
      return "expected the header line '" + std::string(kStateHeader) + "' first";
    }
    for (const Statement& statement : Statements()) {
      if (statement.parse == nullptr || statement.keyword != keyword) continue;
      syntax_ = statement.doc.syntax;
      return (this->*statement.parse)(fields);
    }
    return "unknown keyword '" + std::string(keyword) + "'";
  }

  std::string Finish() const {
    if (!headerSeen_) return "missing the header line '" + std::string(kStateHeader) + "'";
    std::set<std::int32_t> uids;
    for (const Dongle& dongle : state_.dongles) {
      if (!uids.insert(dongle.uid).second) {
        return "UID " + std::to_string(dongle.uid) + " is attached twice";
      }
    }
    return {};
  }

  State Take() { return std::move(state_); }

  std::string ParseDongle(const std::vector<std::string_view>& fields) {
    if (fields.size() != 3) return Usage();
    const auto uidText = ValueOf(fields[1], "uid");
    const auto hidText = ValueOf(fields[2], "hid");
    if (!uidText || !hidText) return Usage();
    const auto uid = ParseInt32Pattern(*uidText);
    if (!uid) return "UID '" + std::string(*uidText) + "' is no 32-bit number";
    const auto hid = ParseInt32Pattern(*hidText);
    if (!hid) return "hardware ID '" + std::string(*hidText) + "' is no 32-bit number";
    Dongle added;
    added.uid = *uid;
    added.hardwareId = *hid;
    state_.dongles.push_back(added);
    blocksSeen_ = {};
    lastIsExplicitDongle_ = true;
    return {};
  }

  std::string ParseBlock(const std::vector<std::string_view>& fields) {
    if (!lastIsExplicitDongle_) return "'block' must follow a 'dongle' line";
    if (fields.size() < 2 || fields.size() > 3) return Usage();
    const auto index = ParseNumber<unsigned>(fields[1], 10);
    if (!index || *index >= kBlockCount) return "block index must be 0.." TSK_TEXT(TSK_LAST_BLOCK);
    if (blocksSeen_[*index]) return "block " + std::to_string(*index) + " given twice";
    const auto bytes = FromHex(fields.size() == 3 ? fields[2] : std::string_view{});
    if (!bytes) return "block content is no even-length hex string";
    if (bytes->size() > kBlockSize) return "block content exceeds " + std::to_string(kBlockSize) + " bytes";
    blocksSeen_[*index] = true;
    state_.dongles.back().blocks[*index] = *bytes;
    return {};
  }

  std::string ParseAttach(const std::vector<std::string_view>& fields) {
    if (fields.size() != 2) return Usage();
    const auto count = ParseNumber<int>(fields[1], 10);
    if (!count || *count < 0 || *count > kMaxGeneratedDongles) {
      return "attach count must be 0.." + std::to_string(kMaxGeneratedDongles);
    }
    for (int i = 1; i <= *count; ++i) {
      Dongle generated;
      generated.uid = i;
      generated.hardwareId = kGeneratedHardwareIdBase + i;
      state_.dongles.push_back(generated);
    }
    lastIsExplicitDongle_ = false;
    return {};
  }

  std::string ParseForce(const std::vector<std::string_view>& fields) {
    if (fields.size() != 3 && fields.size() != 4) return Usage();
    const auto operation = OperationNamed(fields[1]);
    if (!operation) return "unknown operation '" + std::string(fields[1]) + "'";
    const auto result = ParseInt32Pattern(fields[2]);
    if (!result) return "result '" + std::string(fields[2]) + "' is no 32-bit number";
    lastIsExplicitDongle_ = false;
    if (fields.size() == 4) {
      const auto uidText = ValueOf(fields[3], "uid");
      if (!uidText) return Usage();
      const auto uid = ParseInt32Pattern(*uidText);
      if (!uid) return "UID '" + std::string(*uidText) + "' is no 32-bit number";
      if (*operation == Operation::TSK_Find) return "'find' concerns no single dongle";
      const ScopedForce added{*operation, {.uid = *uid}, *result};
      for (const ScopedForce& force : state_.scopedForces) {
        if (force.operation == added.operation && force.scope == added.scope) {
          return "operation '" + std::string(fields[1]) + "' forced twice for" + ScopeFields(added.scope);
        }
      }
      state_.scopedForces.push_back(added);
      return {};
    }
    auto& slot = state_.forced[static_cast<std::size_t>(*operation)];
    if (slot) return "operation '" + std::string(fields[1]) + "' forced twice";
    slot = *result;
    return {};
  }

  std::string ParseNextHid(const std::vector<std::string_view>& fields) {
    if (fields.size() != 2) return Usage();
    const auto hid = ParseInt32Pattern(fields[1]);
    if (!hid) return "hardware ID '" + std::string(fields[1]) + "' is no 32-bit number";
    if (state_.nextHardwareId) return "'next-hid' given twice";
    state_.nextHardwareId = *hid;
    lastIsExplicitDongle_ = false;
    return {};
  }

 private:
  // "expected 'attach <0..100>'": the statement's syntax as simulator/README.md's table has it, unmarked.
  std::string Usage() const {
    std::string plain;
    for (const char c : syntax_) {
      if (c != '`' && c != '\\') plain += c;
    }
    return "expected '" + plain + "'";
  }

  State state_;
  std::string_view syntax_;  // of the statement being read
  bool headerSeen_ = false;
  bool lastIsExplicitDongle_ = false;
  std::array<bool, kBlockCount> blocksSeen_{};
};

void FormatHeader(const State&, std::string& text) {
  text += kStateHeader;
  text += '\n';
}

void FormatForces(const State& state, std::string& text) {
  for (std::size_t i = 0; i < kOperationCount; ++i) {
    if (state.forced[i]) text += "force " + OperationName(i) + ' ' + std::to_string(*state.forced[i]) + '\n';
  }
  for (const ScopedForce& force : state.scopedForces) {
    text += "force " + OperationName(static_cast<std::size_t>(force.operation)) + ' ' + std::to_string(force.result) +
            ScopeFields(force.scope) + '\n';
  }
}

void FormatNextHid(const State& state, std::string& text) {
  if (state.nextHardwareId) text += "next-hid " + std::to_string(*state.nextHardwareId) + '\n';
}

void FormatDongles(const State& state, std::string& text) {
  for (const Dongle& dongle : state.dongles) {
    text += "dongle uid=" + std::to_string(dongle.uid) + " hid=" + std::to_string(dongle.hardwareId) + '\n';
    for (std::size_t i = 0; i < kBlockCount; ++i) {
      if (!dongle.blocks[i].empty()) text += "block " + std::to_string(i) + ' ' + ToHex(dongle.blocks[i]) + '\n';
    }
  }
}

// In the order a saved file has them. The examples are what the round-trip test reads and writes back.
const std::vector<Statement>& Statements() {
  static const std::vector<Statement> statements = {
      {"tessik-sim-state",
       nullptr,
       FormatHeader,
       {"`tessik-sim-state 1`", "required header, first line that is not blank or a comment", ""}},
      {"force",
       &Parser::ParseForce,
       FormatForces,
       {"`force <" + OperationNames() + "> <32-bit> [uid=<32-bit>]`",
        "fault injection, see below; at most once per operation, and once per operation and UID",
        "force write -10\nforce find 3\nforce read 0 uid=7\n"}},
      {"next-hid",
       &Parser::ParseNextHid,
       FormatNextHid,
       {"`next-hid <32-bit>`",
        "the hardware ID from which `tessik-sim plug` without `--hid` counts on (5001 when absent); at most once",
        "next-hid 0x1389\n"}},
      {"dongle",
       &Parser::ParseDongle,
       FormatDongles,
       {"`dongle uid=<32-bit> hid=<32-bit>`", "an attached dongle with that UID and hardware ID (fields in this order)",
        "dongle uid=0xBAADF00D hid=-1\n"}},
      {"block",
       &Parser::ParseBlock,
       nullptr,
       {"`block <0.." TSK_TEXT(TSK_LAST_BLOCK) "> [<hex>]`",
        "content of one block of the dongle on the line above (after its `dongle` line or its other `block` lines); "
        "hex digits in either case, two per byte, at most 512 bytes; no hex or an omitted line means an empty block; "
        "each index at most once per dongle",
        "dongle uid=7 hid=8\nblock " TSK_TEXT(TSK_LAST_BLOCK) " 48690a00Ff\nblock 0\n"}},
      {"attach",
       &Parser::ParseAttach,
       nullptr,
       {"`attach <0.." + std::to_string(kMaxGeneratedDongles) + ">`",
        "that many generated dongles: dongle *i* (1..N) has UID *i* and hardware ID 1000 + *i*", "attach 3\n"}},
  };
  return statements;
}

}  // namespace

std::optional<std::int32_t> ParseInt32Pattern(std::string_view text) {
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    const auto value = ParseNumber<std::uint32_t>(text.substr(2), 16);
    if (!value) return std::nullopt;
    return static_cast<std::int32_t>(*value);
  }
  const auto value = ParseNumber<std::int64_t>(text, 10);
  if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
      *value > std::numeric_limits<std::uint32_t>::max()) {
    return std::nullopt;
  }
  // Values above INT32_MAX are the unsigned spelling of the same bit pattern.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(*value));
}

ParseResult ParseState(std::string_view text) {
  // Editors on Windows like to save UTF-8 with a byte-order mark.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
  Parser parser;
  std::size_t lineNumber = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // edited on Windows
    const auto fields = SplitFields(line);
    if (fields.empty() || fields[0].front() == '#') continue;
    if (std::string error = parser.ParseLine(fields); !error.empty()) {
      return {std::nullopt, "line " + std::to_string(lineNumber) + ": " + error};
    }
  }
  if (std::string error = parser.Finish(); !error.empty()) return {std::nullopt, error};
  return {parser.Take(), {}};
}

std::string FormatState(const State& state) {
  std::string text =
      "# Tessik simulator state; rewritten on every save, comments are not kept.\n"
      "# Format: simulator/README.md\n";
  for (const Statement& statement : Statements()) {
    if (statement.format != nullptr) statement.format(state, text);
  }
  return text;
}

std::vector<StatementDoc> StateStatements() {
  std::vector<StatementDoc> docs;
  for (const Statement& statement : Statements()) docs.push_back(statement.doc);
  return docs;
}

}  // namespace tessik::sim
