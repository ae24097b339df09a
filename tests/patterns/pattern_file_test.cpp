// Pattern files without the view: the exact bytes written, the checks and
// texts of the loader's steps, ReadRows, and saving then loading again.
#include "patterns/pattern_file.h"
#include "support/field_art.h"

#include "core/playfield.h"
#include "core/rule.h"
#include "patterns/json_document.h"
#include "patterns/pattern_rows.h"
#include "platform/base/archive.h"

#include "support/test_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// The bytes WritePatternFile produces, caught in a memory file so that line ends and separators
// can be compared exactly.
std::string Written(const CPlayfield& playfield)
{
    CMemFile file;
    {
        // The archive buffers what it is given. It is closed, and its scope ended, before the
        // length is taken, or bytes still in the buffer would be missing from the text.
        CArchive ar(&file, CArchive::store, 4096);
        WritePatternFile(ar, playfield);
        ar.Close();
    }
    // The length is read first because Detach gives the buffer away. From then on this function
    // owns it and must release it with std::free after copying it into the string.
    const auto length = static_cast<std::size_t>(file.GetLength());
    BYTE* bytes = file.Detach();
    std::string text(reinterpret_cast<const char*>(bytes), length);
    std::free(bytes);
    return text;
}

// Runs the loader's steps over `text`; the playfield, or the refusal's text.
struct CLoadResult
{
    // Null exactly when BuildPatternPlayfield threw. In that case strError holds the exception's
    // text, and otherwise strError stays empty.
    std::unique_ptr<CPlayfield> pPlayfield;
    std::string strError;
};

CLoadResult Load(const std::string& text, bool withBitmap = false)
{
    const std::vector<std::uint8_t> bytes = Bytes(text);
    const CJsonDocument doc(bytes.data(), bytes.data() + bytes.size());
    // ASSERT_EQ returns without a value, so it can't be used in a function that returns a result.
    // The texts given here must be valid JSON: the refusals under test concern what the JSON says,
    // not its syntax.
    EXPECT_EQ(doc.m_nStatus, kJsonValid) << "text: " << text;
    CLoadResult result;
    try
    {
        result.pPlayfield = BuildPatternPlayfield(doc, withBitmap);
    }
    catch (const std::exception& e)
    {
        result.strError = e.what();
    }
    return result;
}

// Builds a pattern file from raw JSON fragments. The values are pasted in unquoted, so a caller
// can put a string, an array or null where a number belongs. The version comes last in the
// parameters so that it can default to 1.
std::string Pattern(const std::string& width, const std::string& height, const std::string& data,
                    const std::string& version = "1")
{
    return "{\"version\":" + version + ",\"width\":" + width + ",\"height\":" + height +
           ",\"data\":" + data + "}";
}

TEST(PatternWrite, ThreeByTwoExample_ExactBytes)
{
    // The 3 in the art is a cell that isn't alive. The file has no sign for it, so the first row
    // is written as "x..".
    const auto playfield = Board({
        "x3.",
        ".xx",
    });
    EXPECT_EQ(Written(*playfield), "{\r\n"
                                   "\"version\":1,\r\n"
                                   "\"width\":3,\r\n"
                                   "\"height\":2,\r\n"
                                   "\"data\":\r\n"
                                   "[\r\n"
                                   "\"x..\",\r\n"
                                   "\".xx\"\r\n"
                                   "]\r\n"
                                   "}");
}

TEST(PatternWrite, EmptyPlayfield_DataIsJustTheBrackets)
{
    // With no rows there is no blank line between the brackets, and both sizes are still written
    // as 0.
    const CPlayfield playfield(0, 0, false);
    EXPECT_EQ(Written(playfield),
              "{\r\n\"version\":1,\r\n\"width\":0,\r\n\"height\":0,\r\n\"data\":\r\n[\r\n]\r\n}");
}

TEST(PatternWrite, RowsComeFromTheCurrentGeneration)
{
    auto playfield = Board({"x.", ".."});
    // The live cell is put in the next generation, and the swap makes that the current one. The
    // cell at 0, 0 moves out of sight with the old generation, so writing the wrong buffer would
    // give "x." and "..".
    playfield->m_next[1][1] = kCellAlive;
    playfield->SwapGenerations();
    EXPECT_THAT(Written(*playfield), testing::HasSubstr("\"..\",\r\n\".x\""));
}

TEST(PatternRoundTrip, SaveThenLoad_RestoresLivingCellsAndStartsHistoryOver)
{
    // The digits stand for cells that aren't alive, and they come back as plain '.'. The living
    // ones number 2 + 2 + 2 + 0 + 10 = 16, which is the population expected below.
    const std::vector<std::string> board = {
        "x...x.....", ".x1.x..24.", "..x.x.....", "..........", "xxxxxxxxxx",
    };
    auto original = Board(board);
    original->m_nGeneration = 37;
    // One entry for each generation from 0 to 37, hence 38. None of it is in the file: the loaded
    // history holds a single entry, the population counted while loading.
    original->m_history.assign(38, 5);

    const CLoadResult loaded = Load(Written(*original));
    ASSERT_EQ(loaded.strError, "");
    const CPlayfield& copy = *loaded.pPlayfield;
    EXPECT_EQ(copy.m_nWidth, 10);
    EXPECT_EQ(copy.m_nHeight, 5);
    EXPECT_THAT(Picture(copy), testing::ElementsAre("x...x.....", //
                                                    ".x..x.....", //
                                                    "..x.x.....", //
                                                    "..........", //
                                                    "xxxxxxxxxx"));
    EXPECT_EQ(copy.m_nPopulation, 16u);
    EXPECT_EQ(copy.m_nMaxPopulation, 16u);
    EXPECT_THAT(copy.m_history, testing::ElementsAre(16u));
    EXPECT_EQ(copy.m_nGeneration, 0);
}

TEST(PatternRoundTrip, BitmapMirror_LiveCellsAreZeroOthersStayWhite)
{
    const CLoadResult loaded = Load(Pattern("3", "2", R"(["x.x", ".x"])"), true);
    ASSERT_EQ(loaded.strError, "");
    const CPlayfield& p = *loaded.pPlayfield;
    ASSERT_NE(p.m_hBitmap, nullptr);
    // A live cell sets its pixel to 0 and the others keep 24. The second row has two characters
    // for a width of 3, so its last pixel is one that no character touches.
    const std::vector<std::vector<int>> expected = {{0, 24, 0}, {24, 0, 24}};
    for (int y = 0; y < 2; ++y)
    {
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(p.m_bitmapRows[y][x], expected[y][x]) << "pixel " << x << "," << y;
    }
}

TEST(PatternRead, RowBytes_OnlyLowerCaseXIsAlive)
{
    // Capital X, 'o' and the space all count as dead, and an empty row leaves its whole line dead.
    // A row may be shorter than the width, but not longer.
    const CLoadResult loaded = Load(Pattern("5", "3", R"(["XxX", "", "x.o x"])"));
    ASSERT_EQ(loaded.strError, "");
    EXPECT_THAT(Picture(*loaded.pPlayfield), testing::ElementsAre(".x...", //
                                                                  ".....", //
                                                                  "x...x"));
}

TEST(PatternRead, ContentProblems_GiveTheirTexts)
{
    struct CCase
    {
        std::string text;
        std::string error; // empty: loads
    };
    const CCase cases[] = {
        {Pattern("2", "1", R"(["xx"])"), ""},
        {Pattern("2", "1", R"(["xx"])", "2"), ""},
        {Pattern("2", "1", R"(["xx"])", "1.5"), ""},
        {Pattern("2", "1", R"(["xx"])", "-7e3"), ""},
        {Pattern("2", "1", R"(["xx"])", "\"1\""), "version not numeric"},
        {Pattern("2", "1", R"(["xx"])", "true"), "version not numeric"},
        {Pattern("2", "1", R"(["xx"])", "null"), "version not numeric"},
        {R"({"width":2,"height":1,"data":["xx"]})", "version not numeric"},
        {R"([1,2,3])", "version not numeric"},
        {R"({"version":1,"height":1,"data":["xx"]})", "width not numeric"},
        {Pattern("\"2\"", "1", R"(["xx"])"), "width not numeric"},
        {R"({"version":1,"width":2,"data":["xx"]})", "height not numeric"},
        {Pattern("2", "[1]", R"(["xx"])"), "height not numeric"},
        {R"({"version":1,"width":2,"height":1})", "data not an array"},
        {Pattern("2", "1", R"({"0":"xx"})"), "data not an array"},
        {Pattern("2", "1", R"("xx")"), "data not an array"},
        {Pattern("2", "2", R"(["xx"])"), "array size too small"},
        {Pattern("2", "1", R"(["xx", "xx"])"), "array size too small"},
        {Pattern("2", "0", R"([])"), "pattern size 2 x 0 refused: width and height must both be 0 "
                                     "or both at least 1"},
        {Pattern("2", "2", R"(["xx", 1])"), "data row not string"},
        {Pattern("2", "2", R"(["xx", null])"), "data row not string"},
        {Pattern("2", "1", R"(["x\u0078"])"), "row string has escape chars"},
        {Pattern("9", "1", R"(["a\\b"])"), "row string has escape chars"},
        {Pattern("2", "1", R"(["xxx"])"), "row string longer than width"},
        // Members in another order, and others besides, are fine.
        {R"({"data":["x"],"extra":{},"height":1,"width":1,"version":0})", ""},
        // The names are raw bytes: an escaped name is another name.
        {R"({"version":1,"w\u0069dth":2,"height":1,"data":["xx"]})", "width not numeric"},
    };
    for (const CCase& c : cases)
    {
        const CLoadResult loaded = Load(c.text);
        EXPECT_EQ(loaded.strError, c.error) << "text: " << c.text;
        // A refusal leaves no playfield behind, and a playfield comes with no error text.
        EXPECT_EQ(loaded.pPlayfield != nullptr, c.error.empty()) << "text: " << c.text;
    }
}

TEST(PatternRead, Sizes_ConvertedLikeStrtolAndCheckedBeforeBuilding)
{
    struct CCase
    {
        std::string width;
        std::string height;
        std::string data;
        // A negative value marks a refused case. The loadedHeight of such a row is then not looked
        // at.
        int loadedWidth; // -1: refused with `error`
        int loadedHeight;
        std::string error;
    };
    // Three empty rows match a height of 3 and fit any width, so neither the row count nor a row's
    // length can be what decides a case.
    const std::string empty3 = R"(["","",""])";
    // Conversion stops at the first character that isn't a digit, so 1e3 gives 1, 2.9E-1 gives 2
    // and 0.9 gives 0, which is then refused beside a height of 3. A number too large becomes
    // 2147483647 and fails the limit on a side. The refusals with "[]" show that sizes are checked
    // before rows are counted: 65536 x 65536 has no rows at all, yet its size is what the text
    // names.
    const CCase cases[] = {
        {"3.7", "3", empty3, 3, 3, ""},
        {"1e3", "3", empty3, 1, 3, ""},
        {"2.9E-1", "3", empty3, 2, 3, ""},
        {"-0", "0", "[]", 0, 0, ""},
        {"0", "0", "[]", 0, 0, ""},
        {"0", "5", R"(["","","","",""])", -1, 0,
         "pattern size 0 x 5 refused: width and height must both be 0 or both at least 1"},
        {"0.9", "3", empty3, -1, 0,
         "pattern size 0 x 3 refused: width and height must both be 0 or both at least 1"},
        {"65536", "65536", "[]", -1, 0,
         "pattern size 65536 x 65536 refused: a side may be at most 65535 cells"},
        {"99999999999999999999", "3", empty3, -1, 0,
         "pattern size 2147483647 x 3 refused: a side may be at most 65535 cells"},
        {"-1", "3", empty3, -1, 0, "vector too long"},
        {"3", "-1", "[]", -1, 0, "vector too long"},
        {"-99999999999999999999", "-1", "[]", -1, 0, "vector too long"},
    };
    for (const CCase& c : cases)
    {
        const std::string text = Pattern(c.width, c.height, c.data);
        const CLoadResult loaded = Load(text);
        if (c.loadedWidth < 0)
        {
            EXPECT_EQ(loaded.strError, c.error) << "text: " << text;
            EXPECT_EQ(loaded.pPlayfield, nullptr) << "text: " << text;
            // A refused case has no playfield, so the size checks below would dereference null.
            continue;
        }
        ASSERT_NE(loaded.pPlayfield, nullptr) << "text: " << text << " error " << loaded.strError;
        EXPECT_EQ(loaded.pPlayfield->m_nWidth, c.loadedWidth) << "text: " << text;
        EXPECT_EQ(loaded.pPlayfield->m_nHeight, c.loadedHeight) << "text: " << text;
    }
}

TEST(PatternRead, ConvertPatternNumber_SaturatesToThe32BitRange)
{
    struct CCase
    {
        std::string number;
        std::int32_t value;
    };
    // The limits are those of 32 bits even where long has 64, so 2147483648 already saturates. The
    // lowest value is written as -2147483647 - 1 because 2147483648 doesn't fit an int and the
    // minus is applied after the literal. -0.5 stops at the point and gives 0.
    const CCase cases[] = {
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"-2147483649", -2147483647 - 1},
        {"12345678901234567890123", 2147483647},
        {"-12345678901234567890123", -2147483647 - 1},
        {"42.999", 42},
        {"-0.5", 0},
    };
    for (const CCase& c : cases)
    {
        // The brackets make the number element 0 of an array, which is what GetAt(0) fetches.
        const std::vector<std::uint8_t> bytes = Bytes("[" + c.number + "]");
        const CJsonDocument doc(bytes.data(), bytes.data() + bytes.size());
        ASSERT_EQ(doc.m_nStatus, kJsonValid) << c.number;
        EXPECT_EQ(ConvertPatternNumber(doc.GetAt(0)), c.value) << c.number;
    }
}

TEST(PatternRead, RowsBeforeAFailure_AreDiscardedWithThePlayfield)
{
    // ReadRows on a playfield the caller keeps: the population is not
    // recorded when a later row fails.
    const std::vector<std::uint8_t> bytes = Bytes(Pattern("2", "2", R"(["xx", "xxx"])"));
    const CJsonDocument doc(bytes.data(), bytes.data() + bytes.size());
    // Its size matches the document's 2 x 2, so the failure comes from the second row alone, which
    // has three characters for a width of 2. The first row has been read by then.
    CPlayfield playfield(2, 2, false);
    EXPECT_THROW(ReadRows(playfield, doc), std::runtime_error);
    // The history gets its first entry after the last row has been read, so a failure in between
    // leaves it as empty as the constructor made it.
    EXPECT_TRUE(playfield.m_history.empty());
}

// A game of another rule, or on a torus, keeps them in a "rule" member after
// "data"; a Conway game on a bounded field is written without one.
TEST(PatternRule, AnotherRuleOrATorus_WritesARuleMember_AndReadsBack)
{
    struct CCase
    {
        const char* rule;
        CTopology topology;
        const char* member; // nullptr: none
    };
    // The board is 3 x 2, so a torus is written as the suffix ":T3,2" after the rule. Conway's
    // rule needs the member too once the field wraps, because the topology is kept nowhere else in
    // the file.
    const CCase cases[] = {
        {"B3/S23", CTopology::Bounded, nullptr},
        {"B36/S23", CTopology::Bounded, ",\r\n\"rule\":\"B36/S23\"\r\n}"},
        {"B3/S23", CTopology::Wrapped, ",\r\n\"rule\":\"B3/S23:T3,2\"\r\n}"},
        {"B2/S", CTopology::Wrapped, ",\r\n\"rule\":\"B2/S:T3,2\"\r\n}"},
    };
    for (const CCase& c : cases)
    {
        auto playfield = Board({"x..", ".xx"});
        playfield->m_rule = ParseRule(c.rule).rule;
        playfield->m_topology = c.topology;
        const std::string text = Written(*playfield);
        if (c.member == nullptr)
            EXPECT_EQ(text.find("rule"), std::string::npos) << text;
        else
            EXPECT_THAT(text, ::testing::EndsWith(std::string("]") + c.member)) << text;
        const CLoadResult loaded = Load(text);
        ASSERT_NE(loaded.pPlayfield, nullptr) << loaded.strError;
        // The torus suffix becomes the topology and is no longer part of the rule, so this text is
        // the bare one the case started from.
        EXPECT_EQ(RuleText(loaded.pPlayfield->m_rule), c.rule);
        EXPECT_EQ(loaded.pPlayfield->m_topology, c.topology) << c.rule;
    }
}

TEST(PatternRule, RefusedRuleMembers_SayWhy)
{
    const std::string rows = R"(["x..",".xx"])";
    struct CCase
    {
        std::string rule;
        const char* error;
    };
    // "\/" is a valid JSON escape for '/', but the member is taken as raw bytes, so a string with
    // any escape is refused. T4,2 parses as a rule but disagrees with the 3 x 2 of the file. For
    // "B3/S23/2" just the start of the text is compared, because the parser's own reason follows
    // it.
    const CCase cases[] = {
        {"3", "rule not a string without escape chars"},
        {R"("B3\/S23")", "rule not a string without escape chars"},
        {R"("B3/S23/2")", "rule \"B3/S23/2\" refused: "},
        {R"("B3/S23:T4,2")", "rule \"B3/S23:T4,2\" refused: its field is not the pattern's size"},
    };
    for (const CCase& c : cases)
    {
        const std::string text = "{\"version\":1,\"width\":3,\"height\":2,\"data\":" + rows +
                                 ",\"rule\":" + c.rule + "}";
        EXPECT_THAT(Load(text).strError, ::testing::StartsWith(c.error)) << text;
    }
}

} // namespace
