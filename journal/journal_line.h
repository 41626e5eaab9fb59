// The text of one journal line, shared by the simulated and the tracing Tessik.dll.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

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

// One field of a call, "name=<number>" or "name=ptr" / "name=null": what the
// fields below are made of, and enough for a new entry point's own fields.
void AddNumberField(JournalLine& line, std::string_view name, std::int64_t value) noexcept;
void AddPointerField(JournalLine& line, std::string_view name, const void* pointer) noexcept;

// The argument fields of each call, as both libraries journal them (simulator/README.md).
void AddOpenArguments(JournalLine& line, std::int32_t mode, std::int32_t uid, const void* hardwareId) noexcept;
void AddCloseArguments(JournalLine& line, std::int32_t handle) noexcept;
// Reads text up to its zero, never more than 513 bytes.
void AddWriteArguments(JournalLine& line, std::int32_t handle, std::int32_t block, const char* text) noexcept;
void AddReadArguments(JournalLine& line, std::int32_t handle, std::int32_t block, const void* buffer) noexcept;

// "-> <result>", after the arguments.
void AddResult(JournalLine& line, std::int32_t result) noexcept;
// What came back: "hardwareId=<hid>" and "text=<hex>".
void AddHardwareId(JournalLine& line, std::int32_t hardwareId) noexcept;
void AddReadText(JournalLine& line, std::string_view bytes) noexcept;

}  // namespace tessik::journal
