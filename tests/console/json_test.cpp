// JSON output: strings escaped so that any text stays one valid JSON value.
#include "console/json.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "batch/utf8.h"

namespace {

// Compares JsonString, JsonObject and the UTF-8 conversions with exact expected texts. The table
// pairs an input with its whole quoted literal and feeds one parameterized test, while surrogates,
// objects and malformed bytes have tests of their own. The tests share no state, so they can run
// in any order.
struct Case {
  std::wstring text;
  std::wstring json;
};

// GoogleTest finds this by the type's namespace; without it a failing case would be shown as raw
// bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << testing::PrintToString(c.text); }

class JsonStringTest : public testing::TestWithParam<Case> {};

TEST_P(JsonStringTest, Escapes) { EXPECT_EQ(JsonString(GetParam().text), GetParam().json); }

INSTANTIATE_TEST_SUITE_P(Texts, JsonStringTest,
                         testing::Values(Case{L"", L"\"\""}, Case{L"plain text", L"\"plain text\""},
                                         Case{L"say \"hi\"", L"\"say \\\"hi\\\"\""}, Case{L"C:\\dir", L"\"C:\\\\dir\""},
                                         Case{L"a\tb\nc\rd\be\ff", L"\"a\\tb\\nc\\rd\\be\\ff\""},
                                         Case{std::wstring(L"\x01\x1F", 2) + L'\0', L"\"\\u0001\\u001F\\u0000\""},
                                         Case{L"\x7F/\u00FC\u4E2D", L"\"\x7F/\u00FC\u4E2D\""}));

TEST(JsonString, EscapesALoneSurrogateSoTheUtf8StaysValid) {
  if constexpr (sizeof(wchar_t) != 2) GTEST_SKIP() << "surrogates are UTF-16";
  const std::wstring lone(1, static_cast<wchar_t>(0xD800));
  EXPECT_EQ(JsonString(lone), L"\"\\uD800\"");
  // A pair is one character and stays as it is.
  const std::wstring pair = {static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)};
  EXPECT_EQ(JsonString(pair), L"\"" + pair + L"\"");
  // D83D DE00 is U+1F600, four bytes in UTF-8; escaping either half would have left ASCII here.
  EXPECT_EQ(ToUtf8(JsonString(pair)), "\"\xF0\x9F\x98\x80\"");
}

TEST(JsonObject, KeepsTheOrderAndWritesNullForAMissingNumber) {
  JsonObject json;
  json.Add(L"command", L"read").Add(L"uid", std::optional<std::int64_t>(-1163005939)).Add(L"result", std::nullopt);
  json.Add(L"text", L"a,\"b\"").Add(L"ok", false);
  EXPECT_EQ(json.Text(),
            L"{\"command\":\"read\",\"uid\":-1163005939,\"result\":null,\"text\":\"a,\\\"b\\\"\",\"ok\":false}");
}

TEST(JsonObject, WritesAPlainIntegerAsANumber) {
  JsonObject json;
  const std::size_t line = 41;
  json.Add(L"line", static_cast<std::int64_t>(line));
  EXPECT_EQ(json.Text(), L"{\"line\":41}");
}

TEST(Utf8, RoundTripsAndRejectsMalformedBytes) {
  const std::wstring text = L"Gr\u00FC\u00DFe \u4E2D";
  EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
  // In turn: a sequence cut short, an overlong slash, an encoded surrogate, a code point above
  // U+10FFFF, a lone continuation byte, and a byte UTF-8 never uses.
  for (const char* bad : {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80", "a\xFF"}) {
    EXPECT_FALSE(FromUtf8(bad).has_value()) << testing::PrintToString(std::string(bad));
  }
}

}  // namespace
