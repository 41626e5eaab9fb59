#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "model/error_code.h"

namespace tessik::sim {
namespace {

// Users look codes up in simulator/README.md: its table must match the library.
TEST(ErrorCodes, TheDeveloperGuideTableMatchesTheLibrary) {
  std::ifstream readme(TESSIK_SIMULATOR_README);
  ASSERT_TRUE(readme) << TESSIK_SIMULATOR_README;
  const std::regex row(R"(^\| `(\w+)` \| (-?\d+) \| `([0-9A-F]{8})` \|)");
  std::map<std::int32_t, std::string> documented;
  for (std::string line; std::getline(readme, line);) {
    std::smatch match;
    if (!std::regex_search(line, match, row)) continue;
    const std::int32_t value = std::stoi(match[2].str());
    EXPECT_EQ(ErrorName(value), match[1].str()) << line;
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(static_cast<std::uint32_t>(value)));
    EXPECT_EQ(match[3].str(), hex) << line;
    EXPECT_TRUE(documented.emplace(value, match[1].str()).second) << "listed twice: " << line;
  }
  int named = 0;
  for (std::int32_t value = -1000; value < 0; ++value) {
    if (ErrorName(value).empty()) continue;
    ++named;
    EXPECT_TRUE(documented.contains(value)) << ErrorName(value) << " is not documented";
  }
  EXPECT_GT(named, 0);
  EXPECT_EQ(documented.size(), static_cast<std::size_t>(named));
}

}  // namespace
}  // namespace tessik::sim
