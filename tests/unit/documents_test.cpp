// The documents' tables and lists that restate the product's lists (the entry points of
// device/entry_points.h, the commands of app/commands.h, the record's columns), and the
// text limit and the block's bytes they name, hold to them.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/commands.h"
#include "batch/csv.h"
#include "device/blocks.h"
#include "device/entry_points.h"
#include "station/station_record.h"

namespace {

std::string SourceFile(const std::string& path) {
  std::ifstream file(std::string(TESSIK_SOURCE_DIR) + "/" + path, std::ios::binary);
  EXPECT_TRUE(file) << path;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The C spelling a document gives: no std::, no blanks, (void) for no parameters.
std::string Spelling(std::string text) {
  text = std::regex_replace(text, std::regex(R"(std::|\s)"), "");
  return std::regex_replace(text, std::regex(R"(\(void\))"), "()");
}

struct Listed {
  std::string name;
  std::string signature;
};

std::vector<Listed> ListedEntryPoints() {
  std::vector<Listed> listed;
#define TSK_LISTED(result, name, parameters) listed.push_back({#name, Spelling(#result " " #name #parameters)});
  TSK_ENTRY_POINTS(TSK_LISTED)
#undef TSK_LISTED
  return listed;
}

// The rows of the Markdown table that follows the header row starting with header.
std::vector<std::string> TableRows(const std::string& document, const std::string& header) {
  std::vector<std::string> rows;
  std::istringstream lines(document);
  bool inTable = false;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with(header)) {
      inTable = true;
    } else if (inTable && line.starts_with("|")) {
      if (!line.starts_with("| ---")) rows.push_back(line);
    } else if (inTable) {
      break;
    }
  }
  return rows;
}

TEST(Documents, TheSimulatorsTableOfCallsIsTheListOfEntryPoints) {
  const std::vector<std::string> rows = TableRows(SourceFile("simulator/README.md"), "| Call |");
  std::vector<std::string> documented;
  const std::regex call(R"(^\| `([^`]+)` \|)");
  for (const std::string& row : rows) {
    std::smatch match;
    EXPECT_TRUE(std::regex_search(row, match, call)) << row;
    documented.push_back(Spelling(match[1].str()));
  }
  std::vector<std::string> listed;
  for (const Listed& entry : ListedEntryPoints()) listed.push_back(entry.signature);
  EXPECT_EQ(documented, listed) << "simulator/README.md, the table of calls";
}

TEST(Documents, TheJournalTableHasALineForEachEntryPoint) {
  const std::vector<std::string> rows = TableRows(SourceFile("simulator/README.md"), "| Event |");
  std::vector<std::string> documented;
  const std::regex call(R"(^\| `(TSK_\w+)` \|)");
  for (const std::string& row : rows) {
    std::smatch match;
    if (std::regex_search(row, match, call)) documented.push_back(match[1].str());
  }
  std::vector<std::string> listed;
  for (const Listed& entry : ListedEntryPoints()) listed.push_back(entry.name);
  EXPECT_EQ(documented, listed) << "simulator/README.md, the journal's lines";
}

std::string Narrow(const wchar_t* text) {
  std::string narrow;
  for (; *text != 0; ++text) narrow.push_back(static_cast<char>(*text));
  return narrow;
}

// Each command of the window is named where the user reads about its button and under
// its word in the zip's list of tessik's commands.
TEST(Documents, NameEachCommandOfTheWindow) {
  const std::string readme = SourceFile("README.md");
  const std::string zipReadme = SourceFile("packaging/README.txt");
  for (const CommandInfo& command : kCommands) {
    const std::string caption = Narrow(command.caption);
    const std::string word = Narrow(command.word);
    EXPECT_NE(readme.find("Click **" + caption + "**"), std::string::npos) << "README.md says nothing of " << caption;
    EXPECT_TRUE(std::regex_search(zipReadme, std::regex("\n  tessik " + word + " ")))
        << "packaging/README.txt lists no tessik " << word;
  }
}

// A document's text with each run of blanks and line ends as one blank, however its lines are wrapped.
std::string Prose(const std::string& path) { return std::regex_replace(SourceFile(path), std::regex(R"(\s+)"), " "); }

// The user's guides state the text limit and a block's bytes where they say what tessik checks.
TEST(Documents, StateTheTextLimit) {
  EXPECT_NE(Prose("README.md").find("the text's " + std::to_string(kTextLimit) + " characters"), std::string::npos)
      << "README.md names another text limit than " << kTextLimit;
  const std::string guide = Prose("docs/tessik.md");
  const std::string bytes = std::to_string(kReadBufferSize - 1);
  for (const std::string& statement :
       {"a line break, more than " + std::to_string(kTextLimit) + " characters",
        "more than " + bytes + " bytes in the system's code page", "at most " + bytes + " bytes and no `00`"}) {
    EXPECT_NE(guide.find(statement), std::string::npos) << "docs/tessik.md does not say \"" << statement << "\"";
  }
}

// The simulator's reference states the block and the read buffer the tool is built for.
TEST(Documents, StateTheBlockSize) {
  const std::string readme = SourceFile("simulator/README.md");
  EXPECT_NE(readme.find("blocks (index 0.." + std::to_string(kLastBlock) + ") of up to " +
                        std::to_string(kReadBufferSize - 1) + " bytes each"),
            std::string::npos)
      << "simulator/README.md names other blocks than " << kLastBlock + 1 << " of " << kReadBufferSize - 1 << " bytes";
  EXPECT_NE(readme.find("`buffer` (" + std::to_string(kReadBufferSize) + " bytes)"), std::string::npos)
      << "simulator/README.md names another read buffer than " << kReadBufferSize << " bytes";
  // And the user's guides the block numbers.
  const std::string range = "(0 to " + std::to_string(kLastBlock) + ")";
  for (const auto& [guide, words] : {std::pair{"README.md", "the block number "}, {"packaging/README.txt", "block "}}) {
    EXPECT_NE(Prose(guide).find(words + range), std::string::npos)
        << guide << " names other block numbers than " << range;
  }
}

// README.md's example of a record begins with the header a new record gets, and its lines
// are such a record's lines (read against the rows they name).
TEST(Documents, ShowARecordInTheRecordsColumns) {
  const std::string readme = SourceFile("README.md");
  const std::string header = RecordHeader(NewRecordColumns());
  const std::size_t at = readme.find("```\n" + header);
  ASSERT_NE(at, std::string::npos) << "README.md shows no record beginning with " << header;
  const std::string example = readme.substr(at + 4, readme.find("```", at + 4) - at - 4);
  const CsvRecords csv = ParseCsv(example);
  ASSERT_TRUE(csv.error.empty()) << testing::PrintToString(csv.error);
  ASSERT_GT(csv.records.size(), 1u);
  const RecordColumns columns = NewRecordColumns();
  const auto field = [&columns](const CsvRecord& line, const char* name) {
    return line.fields.at(static_cast<std::size_t>(std::find(columns.begin(), columns.end(), name) - columns.begin()));
  };
  std::vector<BatchRow> rows;
  for (std::size_t i = 1; i < csv.records.size(); ++i) {
    const CsvRecord& line = csv.records[i];
    ASSERT_EQ(line.fields.size(), columns.size()) << "README.md's record, line " << line.line;
    rows.push_back({.line = std::stoul(field(line, "line")),
                    .uid = field(line, "uid"),
                    .block = field(line, "block"),
                    .text = field(line, "text")});
  }
  EXPECT_EQ(ParseRecord(example, rows).problems, std::vector<std::wstring>{});
}

}  // namespace
