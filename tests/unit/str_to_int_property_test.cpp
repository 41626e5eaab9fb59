// Number entry agrees with the reference model over generated texts: random
// ones from a hostile alphabet and ones built around the 32-bit edges.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "device/blocks.h"
#include "runtime/exception.h"
#include "runtime/str_to_int.h"
#include "tests/unit/str_to_int_reference.h"

namespace {

// Runs StrToInt and the model on one text: both must give the same value, or the model nothing and
// StrToInt an EConvertError. An exception of another type is not caught here and fails the test.
void ExpectAgreement(const std::wstring& text) {
  const auto expected = reference::StrToInt(text);
  try {
    const std::int32_t value = StrToInt(text);
    EXPECT_TRUE(expected.has_value()) << "accepted, model rejects; value " << value;
    // EXPECT_TRUE does not leave the function, so an empty model result must not be dereferenced
    // here.
    if (expected) {
      EXPECT_EQ(value, *expected);
    }
  } catch (const EConvertError& error) {
    EXPECT_FALSE(expected.has_value()) << "rejected, model gives " << expected.value_or(0);
    // The message quotes the whole text unaltered, blanks included: 12x gives '12x' is not a valid
    // integer value.
    EXPECT_EQ(error.Message(), L"'" + text + L"' is not a valid integer value");
  }
}

// Keeps trace output plain ASCII: a tab or a fullwidth digit becomes a question mark.
std::string Printable(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out += (c >= 32 && c < 127) ? static_cast<char>(c) : '?';
  return out;
}

TEST(StrToIntProperty, AgreesWithTheModelOnRandomTexts) {
  // Repeating 0, 1 and 9 makes them likelier to be drawn. \xFF11 and \x0660 are digits in Unicode
  // but not in ASCII.
  const std::wstring alphabet = L" \t+-$xX0000111799aFfgG\xFF11\x00E9\x0660.";
  // The fixed seed lets a failing text come up again on the next run with the same standard
  // library.
  std::mt19937 random(20261218);
  // Both bounds are inclusive, so the last index is size() - 1.
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(0, 14);
  for (int i = 0; i < 200000; ++i) {
    std::wstring text;
    // The length is drawn once, when the loop starts; 0 leaves the text empty.
    for (int n = length(random); n > 0; --n) text += alphabet[pick(random)];
    SCOPED_TRACE(Printable(text));
    ExpectAgreement(text);
    // Stops at the first disagreement, so one fault does not flood the output with thousands of
    // reports.
    if (HasFailure()) return;
  }
}

TEST(StrToIntProperty, AgreesWithTheModelAroundTheEdges) {
  const std::vector<std::wstring> blanks = {L"", L" ", L"   ", L"\t"};
  const std::vector<std::wstring> signs = {L"", L"+", L"-", L"--", L"+-"};
  const std::vector<std::wstring> prefixes = {L"", L"$", L"x", L"X", L"0x", L"0X", L"00x", L"$$"};
  // 2147483648 is one past the largest signed value but also the magnitude of the smallest;
  // 4294967295 and FFFFFFFF are the same 32 bits. The zero-padded entries have more digits than
  // their value needs.
  const std::vector<std::wstring> digits = {L"",
                                            L"0",
                                            L"2147483647",
                                            L"2147483648",
                                            L"2147483649",
                                            L"4294967295",
                                            L"4294967296",
                                            L"7FFFFFFF",
                                            L"80000000",
                                            L"FFFFFFFF",
                                            L"100000000",
                                            L"0000000000FFFFFFFF",
                                            L"0000000002147483648",
                                            L"99999999999",
                                            L"1 2",
                                            L"12 ",
                                            L"1\t",
                                            L"\xFF11\xFF12",
                                            L"1a",
                                            L"ff"};
  // 4 blanks, 5 signs, 8 prefixes and 20 digit strings make 3200 texts, among them the empty one
  // and bare signs or prefixes.
  for (const auto& blank : blanks)
    for (const auto& sign : signs)
      for (const auto& prefix : prefixes)
        for (const auto& number : digits) {
          const std::wstring text = blank + sign + prefix + number;
          SCOPED_TRACE(Printable(text));
          ExpectAgreement(text);
        }
}

TEST(StrToIntProperty, AgreesWithTheModelOnPromptLengthTexts) {
  // As long as the prompt takes.
  ExpectAgreement(std::wstring(kTextLimit - 1, L' ') + L"7");
  ExpectAgreement(std::wstring(kTextLimit, L'0'));
  // One sign, kTextLimit - 11 zeros and ten digits fill the limit exactly, and the value is
  // INT32_MIN.
  ExpectAgreement(L"-" + std::wstring(kTextLimit - 11, L'0') + L"2147483648");
  ExpectAgreement(L"$" + std::wstring(kTextLimit - 1, L'F'));
  ExpectAgreement(std::wstring(kTextLimit, L'9'));
}

}  // namespace
