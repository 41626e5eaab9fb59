#include "journal/journal_line.h"

#include <gtest/gtest.h>

#include <string>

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

// The fields an entry point's line is made of: the first without a leading space,
// every later one after a single space.
TEST(JournalLine, NamedFields) {
  int pointed = 0;
  JournalLine line;
  AddNumberField(line, "handle", -2147483647 - 1);
  AddPointerField(line, "buffer", &pointed);
  AddPointerField(line, "hardwareId", nullptr);
  AddNumberField(line, "block", 0);
  EXPECT_EQ(line.View(), "handle=-2147483648 buffer=ptr hardwareId=null block=0");
}

// The longest lines of both libraries fit whole: a read's 513 bytes and a write's 512.
TEST(JournalLine, LongestCallsFit) {
  JournalLine read;
  read.Add("TSK_Read pid=4294967295 thread=4294967295");
  AddReadArguments(read, -2147483647 - 1, -2147483647 - 1, &read);
  AddResult(read, -2147483647 - 1);
  AddReadText(read, std::string(513, 'A'));
  read.AddField("us=").AddNumber(9223372036854775807);
  EXPECT_TRUE(read.View().ends_with("41 us=9223372036854775807")) << read.View().substr(0, 80);

  const std::string text(600, 'B');
  JournalLine write;
  write.Add("TSK_Write pid=4294967295 thread=4294967295");
  AddWriteArguments(write, -1, -1, text.c_str());
  AddResult(write, -2147483647 - 1);
  write.AddField("us=").AddNumber(9223372036854775807);
  std::string hex;
  for (int i = 0; i < 512; ++i) hex += "42";
  EXPECT_EQ(write.View(), "TSK_Write pid=4294967295 thread=4294967295 handle=-1 block=-1 text=" + hex +
                              " length=>512 -> -2147483648 us=9223372036854775807");
}

}  // namespace
}  // namespace tessik::journal
