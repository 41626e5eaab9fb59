// tessik.exe as a script runs it: real processes under Wine, the simulated library
// with several dongles, output through files; the journal proves every open closed once.

#include "command_steps.h"
#include "tessik_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace gui_tests {
namespace {

// The default dongle and generated ones with UIDs 1 to 3.
const std::string several_dongles = "tessik-sim-state 1\ndongle uid=-1163005939 hid=12648430\nattach 3\n";

std::string hex_of(const std::string& bytes)
{
    std::string text;
    char digits[3];
    for (const char c : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(c));
        text += digits;
    }
    return text;
}

void expect_balanced(const TessikFolder& tessik)
{
    const std::vector<std::string> journal = read_lines(tessik.journal_path());
    EXPECT_FALSE(journal.empty());
    EXPECT_EQ(unbalanced_handles(journal), "");
}

struct RoundTrip {
    const char* name;
    std::wstring text;
    std::string code_page_bytes;  // the text in code page 1252, as the library stores it
};

void PrintTo(const RoundTrip& trip, std::ostream* os) { *os << trip.name; }

class WriteThenRead : public testing::TestWithParam<RoundTrip> {};

TEST_P(WriteThenRead, GivesBackTheTextAsTextHexAndJson)
{
    const RoundTrip& trip = GetParam();
    TessikFolder tessik;
    tessik.write_state(several_dongles);

    const TessikResult write = tessik.run({L"write", L"--uid", L"2", L"--block", L"3", L"--text", trip.text});
    EXPECT_EQ(write.exit_code, 0u) << write.err;
    EXPECT_EQ(write.out, "") << "write prints no result";
    EXPECT_EQ(lines_of(write.err), (std::vector<std::string>{"Find: 4 tessik;", "2", "Write OK"}));

    const TessikResult read = tessik.run({L"read", L"--uid", L"0x2", L"--block", L"3"});
    EXPECT_EQ(read.exit_code, 0u) << read.err;
    EXPECT_EQ(read.out, utf8(trip.text) + "\r\n");
    EXPECT_EQ(lines_of(read.err), (std::vector<std::string>{"Find: 4 tessik;",
                                      "Data read from the dongle: " + utf8(trip.text)}));

    const TessikResult hex = tessik.run({L"read", L"--uid", L"2", L"--block", L"3", L"--hex"});
    EXPECT_EQ(hex.exit_code, 0u);
    const std::string bytes_hex = hex_of(trip.code_page_bytes);
    EXPECT_EQ(hex.out, bytes_hex + std::string(1024 - bytes_hex.size(), '0') + "\r\n");

    const TessikResult json = tessik.run({L"read", L"--json", L"--uid", L"2", L"--block", L"3"});
    EXPECT_EQ(json.exit_code, 0u);
    std::string escaped;
    for (const char c : utf8(trip.text)) {
        if (c == '"' || c == '\\') {
            escaped += '\\';
        }
        escaped += c;
    }
    EXPECT_EQ(json.out, "{\"command\":\"read\",\"uid\":2,\"block\":3,\"result\":0,\"text\":\"" + escaped +
                            "\",\"ok\":true}\r\n");
    // Only dongle 2 holds it.
    const TessikResult other = tessik.run({L"read", L"--uid", L"1", L"--block", L"3"});
    EXPECT_EQ(other.out, "\r\n");
    expect_balanced(tessik);
}

INSTANTIATE_TEST_SUITE_P(Texts, WriteThenRead,
    testing::Values(RoundTrip{"Ascii", L"Serial 0042, customer \"ACME\"", "Serial 0042, customer \"ACME\""},
        RoundTrip{"CodePage", L"Gr\u00FC\u00DFe \u20AC", "Gr\xFC\xDF" "e \x80"},
        RoundTrip{"Empty", L"", ""},
        RoundTrip{"Longest", std::wstring(255, L'x'), std::string(255, 'x')}),
    [](const testing::TestParamInfo<RoundTrip>& param) { return std::string(param.param.name); });

TEST(Tessik, TakesTheTextFromStandardInputAsUtf8)
{
    TessikFolder tessik;
    tessik.write_state(several_dongles);
    const TessikResult write = tessik.run({L"write", L"--uid", L"1", L"--block", L"0", L"--text", L"-"},
        "\xEF\xBB\xBFZeile \xC3\xBC" "ber stdin\r\nnot this line\r\n");
    EXPECT_EQ(write.exit_code, 0u) << write.err;
    EXPECT_EQ(tessik.run({L"read", L"--uid", L"1", L"--block", L"0"}).out, "Zeile \xC3\xBC" "ber stdin\r\n");
}

TEST(Tessik, SeesWhatTheWindowWroteAndTheWindowSeesWhatItWrote)
{
    TessikFolder tessik;
    tessik.write_state(several_dongles);
    Session window({.simulator = true, .simulator_state = tessik.state_file()});

    const std::wstring from_console = L"written by tessik.exe, \u00E0 la carte";
    const TessikResult write =
        tessik.run({L"write", L"--uid", default_uid, L"--block", L"2", L"--text", from_console});
    ASSERT_EQ(write.exit_code, 0u) << write.err;
    EXPECT_EQ(read_block(window, 2).back(), read_label + from_console);

    const std::wstring from_window = L"written in the window";
    EXPECT_EQ(write_block(window, 4, from_window).back(), write_ok_line);
    const TessikResult read = tessik.run({L"read", L"--uid", default_uid, L"--block", L"4"});
    EXPECT_EQ(read.exit_code, 0u) << read.err;
    EXPECT_EQ(read.out, utf8(from_window) + "\r\n");
    EXPECT_EQ(window.close(), std::optional<DWORD>(0));
    expect_balanced(tessik);
}

enum class Library { simulator, partial, none };

struct ExitCase {
    const char* name;
    std::vector<std::wstring> words;
    DWORD exit_code;
    std::string out;            // exactly, or
    std::string err_contains;   // a part of standard error
    std::string state = several_dongles;
    Library library = Library::simulator;
};

const std::string header = "tessik-sim-state 1\n";

const ExitCase exit_cases[] = {
    {"FindCounts", {L"find"}, 0, "4\r\n", "Find: 4 tessik;"},
    {"FindJson", {L"find", L"--json"}, 0, "{\"command\":\"find\",\"result\":4,\"ok\":true}\r\n", "Find: 4 tessik;"},
    {"Help", {L"--help"}, 0, "", ""},
    {"Version", {L"--version"}, 0, "tessik 1.0.0\r\n", ""},
    {"FindNone", {L"find"}, 1, "0\r\n", "ERROR: Not found any tessik", header},
    {"FindForcedError", {L"find"}, 1, "", "ERROR: FFFFFFFB; Please refer to Developer Guide for error descriptions.",
        header + "force find -5\nattach 1\n"},
    {"WriteNoDongle", {L"write", L"--uid", L"1", L"--block", L"0", L"--text", L"t"}, 1, "",
        "ERROR: Not found any tessik", header},
    {"WriteUnknownUid", {L"write", L"--uid", L"99", L"--block", L"0", L"--text", L"t"}, 1, "",
        "ERROR: FFFFFFFF; Please refer"},
    {"ReadBadBlock", {L"read", L"--uid", L"1", L"--block", L"7"}, 1, "", "ERROR: FFFFFFFB; Please refer"},
    {"ReadJsonError", {L"read", L"--uid", L"1", L"--block", L"7", L"--json"}, 1,
        "{\"command\":\"read\",\"uid\":1,\"block\":7,\"result\":-5,\"text\":\"\",\"ok\":false,\"message\":"
        "\"ERROR: FFFFFFFB; Please refer to Developer Guide for error descriptions.\"}\r\n", ""},
    {"BadUsage", {L"write", L"--uid", L"1", L"--text", L"t"}, 2, "", "tessik: 'write' needs the option --block"},
    {"NoCommand", {}, 2, "", "no command given"},
    {"UidNotANumber", {L"write", L"--uid", L"12x", L"--block", L"0", L"--text", L"t"}, 2, "",
        "'12x' is not a valid integer value."},
    {"BlockNotANumber", {L"read", L"--uid", L"1", L"--block", L"$G"}, 2, "", "'$G' is not a valid integer value."},
    {"TextNotInCodePage", {L"write", L"--uid", L"1", L"--block", L"0", L"--text", L"\u4E2D"}, 2, "",
        "can not hold; nothing was written to the dongle."},
    {"TextTooLong", {L"write", L"--uid", L"1", L"--block", L"0", L"--text", std::wstring(256, L'x')}, 2, "",
        "at most 255"},
    {"NoLibrary", {L"find"}, 3, "", "Can not find Tessik.dll", several_dongles, Library::none},
    {"NoLibraryWrite", {L"write", L"--uid", L"1", L"--block", L"0", L"--text", L"t"}, 3, "",
        "Can not run the command: Tessik.dll is not loaded", several_dongles, Library::none},
    {"EntryMissing", {L"read", L"--uid", L"1", L"--block", L"0"}, 3, "",
        "Can not run the command: Tessik.dll does not export TSK_Read, TSK_Close", several_dongles, Library::partial},
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class ExitCodes : public testing::TestWithParam<ExitCase> {};

TEST_P(ExitCodes, TellTheScriptWhatHappened)
{
    const ExitCase& c = GetParam();
    TessikFolder tessik;
    tessik.write_state(c.state);
    if (c.library == Library::none) {
        tessik.replace_library(nullptr);
    } else if (c.library == Library::partial) {
        const fs::path partial = partial_fixture();
        tessik.replace_library(&partial);
    }
    const TessikResult result = tessik.run(c.words);
    EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
    if (std::string(c.name) == "Help") {
        EXPECT_NE(result.out.find("Exit codes:\r\n  0  success"), std::string::npos) << result.out;
    } else {
        EXPECT_EQ(result.out, c.out);
    }
    EXPECT_NE(result.err.find(c.err_contains), std::string::npos) << result.err;
    if (c.library == Library::simulator && c.exit_code != 0 && !result.err.empty() && c.exit_code != 2) {
        expect_balanced(tessik);
    }
    if (c.exit_code == 2 || c.exit_code == 3) {
        // Nothing was written: the file is as the test left it.
        std::ifstream in(tessik.state_file(), std::ios::binary);
        const std::string state{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(state, c.state);
    }
}

INSTANTIATE_TEST_SUITE_P(Tessik, ExitCodes, testing::ValuesIn(exit_cases),
    [](const testing::TestParamInfo<ExitCase>& param) { return std::string(param.param.name); });

TEST(Batch, WritesAndVerifies200RowsAndReportsEachFailedOne)
{
    TessikFolder tessik;
    // Eight dongles; reads of dongle 5 are forced to fill in nothing, so its row cannot verify.
    tessik.write_state(header + "attach 8\nforce read 0 uid=5\n");
    std::string csv = "uid,block,text\r\n";
    std::map<std::pair<int, int>, std::string> expected_blocks;
    const int unknown_uid_row = 40;
    const int bad_number_row = 90;
    const int mismatch_row = 150;
    for (int row = 1; row <= 200; ++row) {
        int uid = 1 + row % 8;
        if (uid == 5) {
            uid = 6;  // dongle 5 only in the mismatch row
        }
        const int block = row % 5;
        std::string text = "SN-" + std::to_string(100000 + row) + ", \"customer\" " + std::to_string(row % 7);
        std::string uid_text = std::to_string(uid);
        std::string block_text = std::to_string(block);
        if (row == unknown_uid_row) {
            uid_text = "99";
        } else if (row == bad_number_row) {
            block_text = "1x";
        } else if (row == mismatch_row) {
            uid_text = "$5";
        } else {
            expected_blocks[{uid, block}] = text;
        }
        std::string quoted_text = "\"";
        for (const char c : text) {
            quoted_text += c == '"' ? std::string("\"\"") : std::string(1, c);
        }
        csv += uid_text + "," + block_text + "," + quoted_text + "\"\r\n";
    }
    tessik.write_file(L"rows.csv", csv);

    const TessikResult result = tessik.run({L"batch", (tessik.folder().root() / L"rows.csv").wstring(), L"--json"});
    EXPECT_EQ(result.exit_code, 4u) << "a mismatch is the worst failure";
    // Row n is on line n + 1, after the header.
    const std::vector<std::string> err = lines_of(result.err);
    const std::vector<std::string> expected_err = {
        "line 41: ERROR: FFFFFFFF; Please refer to Developer Guide for error descriptions.",
        "line 91: '1x' is not a valid integer value.",
        "line 151: read back \"\", not the text written",
        "197 written, 3 failed",
    };
    EXPECT_EQ(err, expected_err);
    const std::vector<std::string> json = lines_of(result.out);
    ASSERT_EQ(json.size(), 200u);
    EXPECT_NE(json[149].find("\"uid\":5,\"block\":0,\"result\":0,"), std::string::npos) << json[149];
    EXPECT_NE(json[149].find("\"ok\":false"), std::string::npos) << json[149];
    EXPECT_NE(json[0].find("\"ok\":true"), std::string::npos) << json[0];

    // Every written block holds the text of its last row.
    for (const auto& [where, text] : expected_blocks) {
        const TessikResult read = tessik.run({L"read", L"--uid", std::to_wstring(where.first), L"--block",
            std::to_wstring(where.second)});
        EXPECT_EQ(read.out, text + "\r\n") << "uid " << where.first << " block " << where.second;
    }
    const std::vector<std::string> journal = read_lines(tessik.journal_path());
    EXPECT_EQ(unbalanced_handles(journal), "");
    std::size_t opened = 0;
    for (const std::string& line : journal) {
        opened += line.starts_with("TSK_Open") && line.find(" -> -") == std::string::npos ? 1 : 0;
    }
    // Write and read-back open the dongle once each; the bad block number is found after opening.
    EXPECT_EQ(opened, 2u * 198 + 1 + expected_blocks.size());
}

TEST(Batch, StopsBeforeWritingAnythingWhenTheFileIsBad)
{
    TessikFolder tessik;
    tessik.write_state(several_dongles);
    struct BadFile {
        std::string csv;
        std::string err;
    };
    const BadFile files[] = {
        {"1,0,a\n", "rows.csv: line 1: the header line uid,block,text is missing; nothing was written"},
        {"uid,block,text\n1,0,a\n2,0,\"open\n", "rows.csv: line 3: a quoted field has no closing quote"},
        {"uid,block,text\n1,0,a\n2,0\n", "rows.csv: line 3: expected 3 fields (uid,block,text), found 2"},
    };
    for (const BadFile& file : files) {
        tessik.write_file(L"rows.csv", file.csv);
        const TessikResult result = tessik.run({L"batch", L"..\\rows.csv"});
        EXPECT_EQ(result.exit_code, 2u) << file.csv;
        EXPECT_NE(result.err.find(file.err), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(tessik.journal_path())) << "the library was not even loaded";
    }
    const TessikResult missing = tessik.run({L"batch", L"no-such.csv"});
    EXPECT_EQ(missing.exit_code, 2u);
    EXPECT_NE(missing.err.find("can not read the file no-such.csv"), std::string::npos) << missing.err;
}

} // namespace
} // namespace gui_tests
