// Coverage-guided fuzzing of number entry: no crash, no undefined behaviour,
// and agreement with the reference model on every input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "device/blocks.h"
#include "runtime/exception.h"
#include "runtime/str_to_int.h"
#include "tests/unit/str_to_int_reference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::wstring text;
  for (std::size_t i = 0; i + 1 < size && text.size() < kTextLimit; i += 2)
    text += static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
  const auto expected = reference::StrToInt(text);
  try {
    const std::int32_t value = StrToInt(text);
    if (!expected || value != *expected) std::abort();
  } catch (const EConvertError& error) {
    if (expected || error.Message() != L"'" + text + L"' is not a valid integer value") std::abort();
  }
  return 0;
}
