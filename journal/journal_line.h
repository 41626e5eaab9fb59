// The text of one journal line, shared by the simulated and the tracing Tessik.dll.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "device/entry_points.h"

namespace tessik::journal {

// Built in a fixed buffer, without allocating, so that the tracing library can
// journal a call made under the loader lock. Text beyond the capacity is dropped.
class JournalLine {
 public:
  // The longest line: a write's 512 bytes of text or a read's 513, two hex digits
  // each, plus the event, ids, numbers and a path in a note.
  static constexpr std::size_t kCapacity = 2048;

  JournalLine& Add(std::string_view text) noexcept;
  JournalLine& AddNumber(std::int64_t value) noexcept;
  // Uppercase, two digits per byte.
  JournalLine& AddHex(std::string_view bytes) noexcept;
  // One more field: a space (unless the line is empty), then text.
  JournalLine& AddField(std::string_view text) noexcept;

  // The line break, last: in place of the last character when the line is full.
  JournalLine& EndLine() noexcept;

  std::string_view View() const noexcept { return {text_, size_}; }
  bool Empty() const noexcept { return size_ == 0; }

 private:
  char text_[kCapacity];
  std::size_t size_ = 0;
};

// Like strnlen, which standard C++ lacks: never reads past limit bytes.
std::size_t BoundedLength(const char* text, std::size_t limit) noexcept;

// One argument's field, by the parameter's type: a number "name=<n>"; a text
// "name=<hex> length=<n>", read up to its zero and never more than 513 bytes (over 512:
// its first 512 and "length=>512"), or "name=null"; an out pointer "name=ptr" or
// "name=null". A parameter of another type does not compile until it is added here.
void AddArgument(JournalLine& line, std::string_view name, std::int64_t number) noexcept;
void AddArgument(JournalLine& line, std::string_view name, const char* text) noexcept;
template <typename Pointed>
void AddArgument(JournalLine& line, std::string_view name, Pointed* out) noexcept {
  static_assert(!std::is_const_v<Pointed>, "a pointer the call reads has a form of its own");
  line.AddField(name).Add(out != nullptr ? "=ptr" : "=null");
}

// The names of an entry's parameters as TSK_ENTRY_POINTS writes them, "(type name, ...)":
// the last word before each comma and before the closing parenthesis. Fails to compile
// unless it finds count names.
template <std::size_t count>
consteval std::array<std::string_view, count> ParameterNames(std::string_view parameters) {
  constexpr std::string_view kWord = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
  std::array<std::string_view, count> names{};
  std::size_t found = 0;
  parameters = parameters.substr(1, parameters.size() - 2);
  while (parameters.find_first_of(kWord) != std::string_view::npos) {
    const std::size_t comma = parameters.find(',');
    const std::string_view parameter = parameters.substr(0, comma);
    const std::size_t end = parameter.find_last_of(kWord) + 1;
    const std::size_t start = parameter.find_last_not_of(kWord, end - 1) + 1;
    if (found == count) throw "more names than parameters";
    names[found++] = parameter.substr(start, end - start);
    parameters = comma == std::string_view::npos ? std::string_view() : parameters.substr(comma + 1);
  }
  if (found != count) throw "fewer names than parameters";
  return names;
}

// A type for each entry point of the list, which names the entry in AddArguments:
// its parameter list as written and as a function type.
namespace entry {
#define TSK_JOURNAL_ENTRY(result, name, parameters)              \
  struct name {                                                  \
    static constexpr std::string_view kParameters = #parameters; \
    using Parameters = void parameters;                          \
  };
TSK_ENTRY_POINTS(TSK_JOURNAL_ENTRY)
#undef TSK_JOURNAL_ENTRY
}  // namespace entry

template <typename Entry, typename Parameters = typename Entry::Parameters>
struct ArgumentFields;

template <typename Entry, typename... Parameters>
struct ArgumentFields<Entry, void(Parameters...)> {
  static void Add(JournalLine& line, Parameters... arguments) noexcept {
    static constexpr auto kNames = ParameterNames<sizeof...(Parameters)>(Entry::kParameters);
    std::size_t next = 0;
    (AddArgument(line, kNames[next++], arguments), ...);
  }
};

// The argument fields of a call of Entry (entry::TSK_Write, ...), as both libraries
// journal them (simulator/README.md): a field per parameter of the list, with its name,
// in the form of its type.
template <typename Entry, typename... Arguments>
void AddArguments(JournalLine& line, Arguments... arguments) noexcept {
  ArgumentFields<Entry>::Add(line, arguments...);
}

// "-> <result>", after the arguments.
void AddResult(JournalLine& line, std::int32_t result) noexcept;
// What came back: "hardwareId=<hid>" and "text=<hex>".
void AddHardwareId(JournalLine& line, std::int32_t hardwareId) noexcept;
void AddReadText(JournalLine& line, std::string_view bytes) noexcept;

}  // namespace tessik::journal
