// The tool under Windows set to other languages: the system code page follows the
// locale Wine runs with (a prefix each), and the text of that language must reach
// the library in that code page's bytes, read back unchanged, and a character the
// code page cannot hold must be refused with a message that names the code page.

#include "command_steps.h"
#include "session.h"

#include "device/blocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gui_tests {
namespace {

struct CodePage {
  unsigned number;
  std::wstring text;      // of that language
  std::string textBytes;  // as hex, in that code page
  wchar_t wideCharacter;  // two bytes where the code page has such, one otherwise
  std::string wideBytes;
};

// Thai is in none of them.
const wchar_t kOutside = L'\u0E01';

const CodePage kCodePages[] = {
    {932, L"\u65E5\u672C\u8A9E\u30C6\u30AD\u30B9\u30C8", "93FA967B8CEA8365834C83588367", L'\u65E5', "93FA"},
    {936, L"\u4E2D\u6587\u6587\u672C", "D6D0CEC4CEC4B1BE", L'\u4E2D', "D6D0"},
    {1251, L"\u041F\u0440\u0438\u0432\u0435\u0442", "CFF0E8E2E5F2", L'\u0416', "C6"},
    {949, L"\uD55C\uAD6D\uC5B4\uD14D\uC2A4\uD2B8", "C7D1B1B9BEEEC5D8BDBAC6AE", L'\uD55C', "C7D1"},
};

const CodePage& SystemCodePage() {
  for (const CodePage& page : kCodePages) {
    if (page.number == GetACP()) {
      return page;
    }
  }
  throw std::runtime_error("no cases for the code page " + std::to_string(GetACP()) + ": is TESSIK_WINE_LOCALE set?");
}

std::string Repeat(const std::string& text, size_t times) {
  std::string result;
  for (size_t i = 0; i < times; ++i) {
    result += text;
  }
  return result;
}

// The text= and length= of the session's last TSK_Write.
std::string LastWrite(const Session& session) {
  std::string found;
  for (const JournalEntry& entry : session.Journal()) {
    if (entry.event == "TSK_Write") {
      found = entry.line;
    }
  }
  const size_t text = found.find(" text=");
  const size_t end = found.find(" ->");
  return text == std::string::npos || end == std::string::npos ? found : found.substr(text + 1, end - text - 1);
}

void Answer(const Session& session, const std::wstring& value) {
  const gui::Prompt prompt = gui::WaitForPrompt(session.Pid());
  prompt.Answer(value);
  ASSERT_TRUE(prompt.WaitClosed());
}

TEST(CodePage, TextOfTheLanguageIsWrittenInItsBytesAndReadsBack) {
  const CodePage& page = SystemCodePage();
  Session session({.simulator = true});
  const std::wstring longText(kTextLimit, page.wideCharacter);
  const struct {
    const char* name;
    int block;
    std::wstring text;
    std::string bytes;
  } cases[] = {
      {"words", 1, page.text, page.textBytes},
      // The prompt's limit counts characters; in a double-byte code page that is twice as many bytes, all sent.
      {"at the limit", 2, longText, Repeat(page.wideBytes, kTextLimit)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WriteBlock(session, c.block, c.text).back(), kWriteOkLine);
    EXPECT_EQ(LastWrite(session), "text=" + c.bytes + " length=" + std::to_string(c.bytes.size() / 2));
    EXPECT_EQ(ReadBlock(session, c.block).back(), kReadLabel + c.text);
  }
  EXPECT_EQ(session.Close(), std::optional<DWORD>(0));
}

TEST(CodePage, ACharacterItCannotHoldIsRefusedNamingTheCodePage) {
  const CodePage& page = SystemCodePage();
  Session session({.simulator = true});
  gui::Click(session.WriteButton());
  Answer(session, kDefaultUid);
  Answer(session, L"0");
  Answer(session, page.text + kOutside);
  const gui::MessageBoxWindow box = gui::WaitForMessageBox(session.Pid());
  const std::wstring text = box.Text();
  EXPECT_NE(text.find(L"code page (" + std::to_wstring(page.number) + L")"), std::wstring::npos) << gui::Narrow(text);
  EXPECT_NE(text.find(L"nothing was written"), std::wstring::npos) << gui::Narrow(text);
  box.Dismiss();
  ASSERT_TRUE(box.WaitClosed());
  for (const JournalEntry& entry : session.Journal()) {
    EXPECT_NE(entry.event, "TSK_Write") << entry.line;
  }
  EXPECT_EQ(session.Close(), std::optional<DWORD>(0));
}

}  // namespace
}  // namespace gui_tests
