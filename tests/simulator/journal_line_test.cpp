#include "journal/journal_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

namespace tessik::journal {
namespace {

// The tracing library builds its lines in this fixed buffer: what does not fit is
// dropped, never written past its end, hex is never cut inside a byte, and the line break always fits.
TEST(JournalLine, DropsWhatDoesNotFitAndKeepsHexWhole) {
  JournalLine line;
  line.Add(std::string(JournalLine::kCapacity - 3, 'e'));
  line.AddHex("\x01\x02\x03");
  EXPECT_EQ(line.View(), std::string(JournalLine::kCapacity - 3, 'e') + "01");
  line.AddNumber(-123456789).Add("more").AddField("x");
  EXPECT_EQ(line.View().size(), JournalLine::kCapacity);
  // A full line still ends in its line break, so the next one starts on a line of its own.
  line.EndLine();
  EXPECT_EQ(line.View().size(), JournalLine::kCapacity);
  EXPECT_TRUE(line.View().ends_with("01\n"));
}

// The fields an entry point's line is made of, by the parameter's type: the first
// without a leading space, every later one after a single space. A char* is a buffer
// the call fills, not a text.
TEST(JournalLine, FieldsByType) {
  std::int32_t hardwareId = 0;
  char buffer[] = "not a text";
  JournalLine line;
  AddArgument(line, "handle", std::int32_t{-2147483647 - 1});
  AddArgument(line, "buffer", buffer);
  AddArgument(line, "hardwareId", static_cast<std::int32_t*>(nullptr));
  AddArgument(line, "id", &hardwareId);
  AddArgument(line, "text", static_cast<const char*>(nullptr));
  AddArgument(line, "block", std::int32_t{7});
  EXPECT_EQ(line.View(), "handle=-2147483648 buffer=ptr hardwareId=null id=ptr text=null block=7");
}

// The names come from the parameter list as written, however it is spaced.
static_assert(ParameterNames<0>("()").empty());
static_assert(ParameterNames<3>("(std::int32_t mode, std::int32_t uid, std::int32_t * hardwareId)") ==
              std::array<std::string_view, 3>{"mode", "uid", "hardwareId"});
static_assert(ParameterNames<2>("( const char *text,char* buffer_2 )") ==
              std::array<std::string_view, 2>{"text", "buffer_2"});

// A call's fields follow its entry in the list: each parameter's name, in order, in
// the form of the list's type (a char* argument to a const char* parameter is a text).
TEST(JournalLine, ArgumentsFollowTheList) {
  char text[] = "Hi";
  JournalLine open;
  AddArguments<entry::TSK_Open>(open, 1, -7, static_cast<std::int32_t*>(nullptr));
  EXPECT_EQ(open.View(), "mode=1 uid=-7 hardwareId=null");
  JournalLine write;
  AddArguments<entry::TSK_Write>(write, 3, 4, text);
  EXPECT_EQ(write.View(), "handle=3 block=4 text=4869 length=2");
  JournalLine read;
  AddArguments<entry::TSK_Read>(read, 3, 4, text);
  EXPECT_EQ(read.View(), "handle=3 block=4 buffer=ptr");
}

// The longest lines of both libraries fit whole: a read's 513 bytes and a write's 512.
TEST(JournalLine, LongestCallsFit) {
  JournalLine read;
  read.Add("TSK_Read pid=4294967295 thread=4294967295");
  char buffer[513];
  AddArguments<entry::TSK_Read>(read, -2147483647 - 1, -2147483647 - 1, buffer);
  AddResult(read, -2147483647 - 1);
  AddReadText(read, std::string(513, 'A'));
  read.AddField("us=").AddNumber(9223372036854775807);
  EXPECT_TRUE(read.View().ends_with("41 us=9223372036854775807")) << read.View().substr(0, 80);

  const std::string text(600, 'B');
  JournalLine write;
  write.Add("TSK_Write pid=4294967295 thread=4294967295");
  AddArguments<entry::TSK_Write>(write, -1, -1, text.c_str());
  AddResult(write, -2147483647 - 1);
  write.AddField("us=").AddNumber(9223372036854775807);
  std::string hex;
  for (int i = 0; i < 512; ++i) hex += "42";
  EXPECT_EQ(write.View(), "TSK_Write pid=4294967295 thread=4294967295 handle=-1 block=-1 text=" + hex +
                              " length=>512 -> -2147483648 us=9223372036854775807");
}

std::string Hex(std::size_t bytes, const char* digits) {
  std::string hex;
  for (std::size_t i = 0; i < bytes; ++i) hex += digits;
  return hex;
}

// A written text at the bounds of a block: up to 512 bytes it shows whole with its
// length; from 513 on, its first 512 bytes and "length=>512". The text is read up to
// its zero, never past the 513th byte, so a text without a zero is read no further
// (the buffer below ends there; AddressSanitizer sees any byte more).
TEST(JournalLine, WrittenTextAtTheBoundsOfABlock) {
  struct Case {
    std::size_t bytes;
    bool terminated;
    std::string fields;
  };
  for (const Case& c : {Case{0, true, "text= length=0"}, Case{511, true, "text=" + Hex(511, "43") + " length=511"},
                        Case{512, true, "text=" + Hex(512, "43") + " length=512"},
                        Case{513, true, "text=" + Hex(512, "43") + " length=>512"},
                        Case{513, false, "text=" + Hex(512, "43") + " length=>512"},
                        Case{514, true, "text=" + Hex(512, "43") + " length=>512"}}) {
    const std::size_t size = c.bytes + (c.terminated ? 1 : 0);
    const auto text = std::make_unique<char[]>(size);
    std::fill(text.get(), text.get() + c.bytes, 'C');
    if (c.terminated) text[c.bytes] = '\0';
    JournalLine line;
    AddArguments<entry::TSK_Write>(line, 1, 0, text.get());
    EXPECT_EQ(line.View(), "handle=1 block=0 " + c.fields) << c.bytes << (c.terminated ? "" : " without a zero");
  }
}

// What a read left: every byte up to the first zero, the 513th too (the buffer has
// 513 bytes); one of them a zero ends it there.
TEST(JournalLine, ReadTextAtTheBoundsOfTheBuffer) {
  for (const std::size_t bytes : {std::size_t{0}, std::size_t{512}, std::size_t{513}}) {
    JournalLine line;
    AddReadText(line, std::string(bytes, 'D'));
    EXPECT_EQ(line.View(), "text=" + Hex(bytes, "44")) << bytes;
  }
  char buffer[513];
  std::fill(std::begin(buffer), std::end(buffer), 'D');
  EXPECT_EQ(BoundedLength(buffer, sizeof buffer), 513u);
  buffer[512] = '\0';
  EXPECT_EQ(BoundedLength(buffer, sizeof buffer), 512u);
}

}  // namespace
}  // namespace tessik::journal
