#include "journal/journal_line.h"

#include <charconv>

#include "device/blocks.h"

namespace tessik::journal {

namespace {

// The most a block holds: a read's buffer less its zero.
constexpr std::size_t kBlockSize = kReadBufferSize - 1;

}  // namespace

JournalLine& JournalLine::Add(std::string_view text) noexcept {
  const std::size_t room = kCapacity - size_;
  const std::size_t taken = text.size() < room ? text.size() : room;
  text.copy(text_ + size_, taken);
  size_ += taken;
  return *this;
}

JournalLine& JournalLine::AddNumber(std::int64_t value) noexcept {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  return Add(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

JournalLine& JournalLine::AddHex(std::string_view bytes) noexcept {
  const std::size_t room = (kCapacity - size_) / 2;
  if (bytes.size() > room) bytes = bytes.substr(0, room);
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    text_[size_++] = kDigits[value >> 4];
    text_[size_++] = kDigits[value & 0x0F];
  }
  return *this;
}

JournalLine& JournalLine::AddField(std::string_view text) noexcept {
  if (size_ != 0) Add(" ");
  return Add(text);
}

JournalLine& JournalLine::EndLine() noexcept {
  if (size_ == kCapacity) --size_;
  text_[size_++] = '\n';
  return *this;
}

std::size_t BoundedLength(const char* text, std::size_t limit) noexcept {
  std::size_t length = 0;
  while (length < limit && text[length] != '\0') ++length;
  return length;
}

void AddArgument(JournalLine& line, std::string_view name, std::int64_t number) noexcept {
  line.AddField(name).Add("=").AddNumber(number);
}

void AddArgument(JournalLine& line, std::string_view name, const char* text) noexcept {
  line.AddField(name);
  if (text == nullptr) {
    line.Add("=null");
    return;
  }
  // Over-long texts show their first 512 bytes.
  const std::size_t length = BoundedLength(text, kBlockSize + 1);
  line.Add("=").AddHex(std::string_view(text, length > kBlockSize ? kBlockSize : length));
  if (length > kBlockSize) {
    line.Add(" length=>512");
  } else {
    line.Add(" length=").AddNumber(static_cast<std::int64_t>(length));
  }
}

void AddResult(JournalLine& line, std::int32_t result) noexcept { line.AddField("-> ").AddNumber(result); }

void AddHardwareId(JournalLine& line, std::int32_t hardwareId) noexcept { AddArgument(line, "hardwareId", hardwareId); }

void AddReadText(JournalLine& line, std::string_view bytes) noexcept { line.AddField("text=").AddHex(bytes); }

}  // namespace tessik::journal
