#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "model/state_format.h"

namespace tessik::sim {
namespace {

// People write state files from simulator/README.md's table: it must list exactly the statements
// the parser reads, in the library's order and words.
TEST(StateStatementTable, TheDeveloperGuideTableMatchesTheParser) {
  std::ifstream readme(TESSIK_SIMULATOR_README);
  ASSERT_TRUE(readme) << TESSIK_SIMULATOR_README;
  std::vector<std::string> documented;
  bool inTable = false;
  for (std::string line; std::getline(readme, line);) {
    if (line == "| Line | Meaning |") {
      inTable = true;
      continue;
    }
    if (!inTable || line.rfind("| ---", 0) == 0) continue;
    if (line.empty() || line[0] != '|') break;
    documented.push_back(line);
  }
  std::vector<std::string> expected;
  for (const StatementDoc& statement : StateStatements()) {
    expected.push_back("| " + statement.syntax + " | " + statement.meaning + " |");
  }
  EXPECT_EQ(documented, expected);
}

}  // namespace
}  // namespace tessik::sim
