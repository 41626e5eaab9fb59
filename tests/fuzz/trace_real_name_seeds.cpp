// Writes the native test's cases of TESSIK_TRACE_REAL into a folder, one file each,
// as UTF-16LE: the fuzz target's first corpus.
#include <fstream>
#include <string>

#include "tests/trace/real_name_cases.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  int index = 0;
  for (const auto& test : tessik::trace::testing::kRealNameCases) {
    std::ofstream out(std::string(argv[1]) + "/case" + std::to_string(index++), std::ios::binary);
    for (const wchar_t* c = test.value; *c != L'\0'; ++c) {
      out.put(static_cast<char>(*c & 0xFF)).put(static_cast<char>((*c >> 8) & 0xFF));
    }
    if (!out) return 1;
  }
  return 0;
}
