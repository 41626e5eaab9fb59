#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/state_format.h"

namespace tessik::sim {
namespace {

std::string Readme() {
  std::ifstream readme(TESSIK_SIMULATOR_README);
  EXPECT_TRUE(readme) << TESSIK_SIMULATOR_README;
  std::ostringstream text;
  text << readme.rdbuf();
  return text.str();
}

// The text of each ``` block of the README.
std::vector<std::string> CodeBlocks(const std::string& readme) {
  std::vector<std::string> blocks;
  std::istringstream in(readme);
  bool inBlock = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("```", 0) == 0) {
      if (!inBlock) blocks.emplace_back();
      inBlock = !inBlock;
    } else if (inBlock) {
      blocks.back() += line + "\n";
    }
  }
  return blocks;
}

// People write state files from simulator/README.md's table: it must list exactly the statements
// the parser reads, in the library's order and words.
TEST(StateStatementTable, TheDeveloperGuideTableMatchesTheParser) {
  std::istringstream readme(Readme());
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

// The file a missing one is created as is shown as the library writes it, and the example is a valid file.
TEST(StateStatementTable, TheDeveloperGuideShowsTheDefaultFileAndAValidExample) {
  const std::vector<std::string> blocks = CodeBlocks(Readme());
  int stateFiles = 0;
  for (const std::string& block : blocks) {
    if (block.find(kStateHeader) == std::string::npos) continue;
    ++stateFiles;
    const ParseResult parsed = ParseState(block);
    EXPECT_TRUE(parsed.state.has_value()) << parsed.error << "\n" << block;
  }
  EXPECT_EQ(stateFiles, 2);
  EXPECT_NE(std::find(blocks.begin(), blocks.end(), FormatState(DefaultState())), blocks.end())
      << "simulator/README.md does not show the default state file as\n"
      << FormatState(DefaultState());
}

// The README's examples of forces, e.g. `force read 0 uid=7`, are lines the parser takes.
TEST(StateStatementTable, TheDeveloperGuidesForcesAreValidLines) {
  const std::string readme = Readme();
  int examples = 0;
  for (std::size_t start = readme.find("`force "); start != std::string::npos;
       start = readme.find("`force ", start + 1)) {
    const std::string line = readme.substr(start + 1, readme.find('`', start + 1) - start - 1);
    if (line.find('<') != std::string::npos) continue;  // a syntax, not an example
    ++examples;
    const ParseResult parsed = ParseState(std::string(kStateHeader) + "\n" + line + "\n");
    EXPECT_TRUE(parsed.state.has_value()) << line << ": " << parsed.error;
  }
  EXPECT_GT(examples, 0);
}

}  // namespace
}  // namespace tessik::sim
