// The system's code-page conversion (runtime/ansi_text_win32.cpp), inside a Win32
// process: each kind of code page keeps what it holds and refuses the rest, and a
// failure is reported for what it is.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "runtime/ansi_text.h"
#include "runtime/exception.h"

namespace {

struct Conversion {
  const char* name;
  unsigned codePage;
  std::wstring text;
  std::optional<std::string> bytes;  // nothing: refused
};

// One row per kind of code page and what it must refuse; each kind takes its own flags.
const Conversion kConversions[] = {
    {"WesternUmlauts", 1252,
     L"Gr\u00FC\u00DF"
     L"e",
     "Gr\xFC\xDF"
     "e"},
    {"WesternEuro", 1252, L"\u20AC", "\x80"},
    {"WesternNoCjk", 1252, L"ok \u4E2D ok", std::nullopt},
    // A best-fit look-alike ("a" for a-macron) would silently change the text.
    {"WesternNoBestFit", 1252, L"\u0101", std::nullopt},
    {"Cyrillic", 1251, L"\u041F\u0440\u0438\u0432\u0435\u0442", "\xCF\xF0\xE8\xE2\xE5\xF2"},
    {"CyrillicNoUmlaut", 1251, L"\u00FC", std::nullopt},
    {"Japanese", 932, L"\u65E5\u672C", "\x93\xFA\x96\x7B"},
    {"JapaneseHalfWidthKana", 932, L"\uFF71", "\xB1"},
    {"JapaneseNoHangul", 932, L"\uD55C", std::nullopt},
    {"Chinese", 936, L"\u4E2D\u6587", "\xD6\xD0\xCE\xC4"},
    {"ChineseNoKana", 936, L"\uFF71", std::nullopt},
    {"Utf8", CP_UTF8,
     L"Gr\u00FC\u00DF"
     L"e",
     "\x47\x72\xC3\xBC\xC3\x9F\x65"},
    {"Utf8Cjk", CP_UTF8, L"\u4E2D", "\xE4\xB8\xAD"},
    // Neither U+FFFD nor '?' may be stored for an unpaired surrogate.
    {"Utf8LoneHighSurrogate", CP_UTF8,
     std::wstring(L"a\xD800"
                  L"b"),
     std::nullopt},
    {"Utf8LoneLowSurrogate", CP_UTF8, std::wstring(L"\xDC00"), std::nullopt},
    {"Utf8SurrogatePair", CP_UTF8, L"\U0001F600", "\xF0\x9F\x98\x80"},
    // A code page that takes no flags at all; a loss shows only in the round trip.
    {"Utf7", CP_UTF7, L"a+b", "a+-b"},
    {"Empty", CP_UTF8, L"", ""},
};

TEST(AnsiText, EachKindOfCodePageKeepsWhatItHoldsAndRefusesTheRest) {
  for (const Conversion& c : kConversions) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ToAnsi(c.text, c.codePage), c.bytes);
    if (c.bytes) {
      EXPECT_EQ(FromAnsi(*c.bytes, c.codePage), c.text);
    }
  }
}

TEST(AnsiText, BytesTheCodePageDoesNotDefineReadBackWithoutFailing) {
  EXPECT_EQ(FromAnsi("a\xFF"
                     "b",
                     CP_UTF8),
            L"a\uFFFD"
            L"b");
  EXPECT_EQ(FromAnsi("\xC3", CP_UTF8), L"\uFFFD");  // a sequence cut short
  EXPECT_EQ(FromAnsi(std::string("a\0b", 3), 1252), std::wstring(L"a\0b", 3));
}

struct ConversionFailure {
  const char* name;
  unsigned codePage;
  std::wstring text;
  bool systemFailed;  // else: a character the code page can not hold
  std::wstring message;
};

// Wine has no GB18030 tables; no system has a code page 12345.
const ConversionFailure kConversionFailures[] = {
    {"NoSuchCodePage", 12345, L"abc", true,
     L"The system can not convert the text to its code page (12345): error 87; nothing was written to the dongle"},
    {"Gb18030UnderWine", 54936, L"abc", true,
     L"The system can not convert the text to its code page (54936): error 87; nothing was written to the dongle"},
    {"CharacterNotHeld", 1252, L"\u4E2D", false,
     L"The text contains characters that the system code page (1252) can not hold; nothing was written to the "
     L"dongle"},
    {"LoneSurrogate", CP_UTF8, std::wstring(L"\xD800"), false,
     L"The text contains characters that the system code page (65001) can not hold; nothing was written to the "
     L"dongle"},
};

TEST(AnsiText, AFailureIsReportedForWhatItIs) {
  for (const ConversionFailure& c : kConversionFailures) {
    SCOPED_TRACE(c.name);
    unsigned long systemError = 12345;
    EXPECT_EQ(ToAnsi(c.text, c.codePage, &systemError), std::nullopt);
    EXPECT_EQ(systemError != 0, c.systemFailed) << "error " << systemError;
    try {
      ToLibraryText(c.text, c.codePage);
      ADD_FAILURE() << "no EEncodingError";
    } catch (const EEncodingError& error) {
      EXPECT_EQ(error.Message(), c.message);
    }
  }
  unsigned long systemError = 12345;
  EXPECT_EQ(ToAnsi(L"ok", 1252, &systemError), std::optional<std::string>("ok"));
  EXPECT_EQ(systemError, 0u);
}

}  // namespace
