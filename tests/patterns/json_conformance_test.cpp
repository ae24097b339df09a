// The reader over the conformance files in tests/data: every file of test_parsing/
// must give the status of expected.tsv, and stop where expected_positions.tsv
// says, with that line and position.
#include "patterns/json_document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Runs the reader over a folder of sample files and compares the results with two tab-separated
// tables. ReadTable turns a table into rows of text fields; one test then checks the status of
// each listed file and that table and folder match, the other checks the stop offset, line and
// position.
const std::filesystem::path kSuite = std::filesystem::path(BRIMORA_TEST_DATA_DIR) / "jsontestsuite";

// The tab-separated fields of every non-empty line of a file.
std::vector<std::vector<std::string>> ReadTable(const std::filesystem::path& path)
{
    std::vector<std::vector<std::string>> rows;
    // A file that cannot be opened gives no rows, which the callers catch by asserting the row
    // count.
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty())
            continue;
        std::vector<std::string> fields;
        std::istringstream split(line);
        std::string field;
        // Two tabs in a row give an empty field, but a tab at the very end of a line gives none.
        while (std::getline(split, field, '\t'))
            fields.push_back(field);
        rows.push_back(fields);
    }
    return rows;
}

TEST(JsonConformance, EveryFileGivesTheExpectedStatus)
{
    const auto rows = ReadTable(kSuite / "expected.tsv");
    ASSERT_EQ(rows.size(), 318u) << "expected.tsv not found or incomplete under " << kSuite;

    std::set<std::string> listed;
    for (const auto& row : rows)
    {
        // The third field, a note shown on failure, is optional.
        ASSERT_GE(row.size(), 2u);
        listed.insert(row[0]);
        const CJsonDocument doc(kSuite / "test_parsing" / row[0]);
        EXPECT_EQ(doc.m_nStatus, std::stoi(row[1]))
            << row[0] << (row.size() > 2 ? " (" + row[2] + ")" : std::string());
    }

    // Every file of the folder is covered by the table.
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kSuite / "test_parsing"))
    {
        ++files;
        EXPECT_TRUE(listed.count(entry.path().filename().string()) == 1)
            << entry.path().filename() << " has no expected status";
    }
    // With 318 rows, 318 files and each file listed, no name can be in the table twice or lack its
    // file.
    EXPECT_EQ(files, 318u);
}

TEST(JsonConformance, EveryFileStopsAtTheExpectedPosition)
{
    const auto rows = ReadTable(kSuite / "expected_positions.tsv");
    ASSERT_EQ(rows.size(), 318u) << "expected_positions.tsv not found or incomplete";
    for (const auto& row : rows)
    {
        ASSERT_EQ(row.size(), 5u) << row[0];
        const CJsonDocument doc(kSuite / "test_parsing" / row[0]);
        const int status = std::stoi(row[1]);
        ASSERT_EQ(doc.m_nStatus, status) << row[0];
        // Without any text there is no stop position to compare.
        if (status == kJsonNothingRead)
            continue;
        EXPECT_EQ(doc.GetPosition() - doc.GetTextBegin(), std::stol(row[2])) << row[0];
        // Starting at -1, which is no valid line or position, shows that the call really sets
        // both.
        int line = -1;
        int pos = -1;
        (void)doc.GetErrorPosition(line, pos);
        EXPECT_EQ(line, std::stoi(row[3])) << row[0];
        EXPECT_EQ(pos, std::stoi(row[4])) << row[0];
    }
}

} // namespace
