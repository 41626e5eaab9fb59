#include "runtime/str_to_int.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/exception.h"

namespace {

struct Accepted {
  const wchar_t* text;
  std::int32_t value;
};

// Names the case in failure messages and test names, instead of raw bytes.
void PrintTo(const Accepted& accepted, std::ostream* out) {
  *out << testing::PrintToString(std::wstring(accepted.text)) << " -> " << accepted.value;
}

class StrToIntAccepts : public testing::TestWithParam<Accepted> {};

TEST_P(StrToIntAccepts, Converts) { EXPECT_EQ(StrToInt(GetParam().text), GetParam().value); }

INSTANTIATE_TEST_SUITE_P(Texts, StrToIntAccepts,
                         testing::Values(Accepted{L"  7", 7}, Accepted{L"-3", -3}, Accepted{L"$1F", 31},
                                         Accepted{L"+12", 12}, Accepted{L"0", 0}, Accepted{L"-0", 0},
                                         Accepted{L"007", 7}, Accepted{L"x1f", 31}, Accepted{L"X1F", 31},
                                         Accepted{L"0x1F", 31}, Accepted{L"0X1f", 31}, Accepted{L"-$10", -16},
                                         Accepted{L"2147483647", 2147483647}, Accepted{L"-2147483648", INT32_MIN},
                                         Accepted{L"$7FFFFFFF", INT32_MAX}, Accepted{L"$80000000", INT32_MIN},
                                         Accepted{L"$FFFFFFFF", -1}, Accepted{L"0x00000000FFFFFFFE", -2},
                                         Accepted{L"-1163005939", -1163005939}));

class StrToIntRejects : public testing::TestWithParam<const wchar_t*> {};

TEST_P(StrToIntRejects, RaisesConversionErrorNamingTheText) {
  const std::wstring text = GetParam();
  try {
    StrToInt(text);
    FAIL() << "accepted " << testing::PrintToString(text);
  } catch (const EConvertError& error) {
    EXPECT_EQ(error.Message(), L"'" + text + L"' is not a valid integer value");
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, StrToIntRejects,
                         testing::Values(L"", L"7a", L"12x", L" ", L"-", L"+", L"$", L"0x", L"x", L"--1", L"+-1",
                                         L"- 5", L"+ 5", L"7 ", L"1 2", L"\t7", L"2147483648", L"-2147483649",
                                         L"$100000000", L"0x1FFFFFFFF", L"99999999999999999999",
                                         L"\xFF11",  // a full-width digit one
                                         L"$G", L"1e3", L"0b1"));

}  // namespace
