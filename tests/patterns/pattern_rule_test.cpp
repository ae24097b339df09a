// The rule and the torus of the text formats: read from the file, carried to
// the playfield, written back by the RLE writer and read again.
#include "patterns/rle.h"
#include "patterns/text_pattern.h"

#include "core/playfield.h"
#include "core/rule.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// One text together with what is expected both of the pattern read from it and of the playfield
// built from that pattern.
struct CRuleCase
{
    CPatternFormat format;
    std::string text;
    // The spelling RuleText gives, which may differ from the one in the text: b3678/s34678 is
    // expected as B3678/S34678.
    const char* rule;
    CTopology topology;
    // 0 x 0 stands for a text whose rule gives no field size.
    std::int32_t fieldWidth;
    std::int32_t fieldHeight;
};

TEST(PatternRule, EachFormatOpensWithItsOwnRule_AndTheFieldPlaysIt)
{
    // Digits without letters put survival first, so 125/36 is expected as B36/S125. After the
    // colon, P gives a bounded field and T a wrapped one, in either case of the letter. B2 alone
    // leaves survival empty (B2/S), and a header without a rule gives B3/S23.
    const CRuleCase cases[] = {
        {CPatternFormat::Rle, "x = 3, y = 3, rule = B36/S23\nbo$2bo$3o!\n", "B36/S23",
         CTopology::Bounded, 0, 0},
        {CPatternFormat::Rle, "x = 3, y = 3, rule = b3678/s34678:P20,10\nbo$2bo$3o!\n",
         "B3678/S34678", CTopology::Bounded, 20, 10},
        {CPatternFormat::Rle, "x = 3, y = 3, rule = B3/S23:T12,9\nbo$2bo$3o!\n", "B3/S23",
         CTopology::Wrapped, 12, 9},
        {CPatternFormat::Rle, "x = 3, y = 3, rule = 125/36:t8,8\nbo$2bo$3o!\n", "B36/S125",
         CTopology::Wrapped, 8, 8},
        {CPatternFormat::Life105, "#Life 1.05\n#R 23/36\n#P 0 0\n.*\n", "B36/S23",
         CTopology::Bounded, 0, 0},
        {CPatternFormat::Life105, "#Life 1.05\n#R B2\n#P 0 0\n.*\n", "B2/S", CTopology::Bounded, 0,
         0},
        {CPatternFormat::Rle, "x = 3, y = 3\nbo$2bo$3o!\n", "B3/S23", CTopology::Bounded, 0, 0},
    };
    for (const CRuleCase& c : cases)
    {
        const CTextPattern pattern = ReadTextPattern(c.format, c.text);
        EXPECT_EQ(RuleText(pattern.m_rule), c.rule) << c.text;
        EXPECT_EQ(pattern.m_topology, c.topology) << c.text;
        EXPECT_EQ(pattern.m_nFieldWidth, c.fieldWidth) << c.text;
        EXPECT_EQ(pattern.m_nFieldHeight, c.fieldHeight) << c.text;

        const auto playfield =
            BuildTextPatternPlayfield(pattern, PlacePattern(pattern, 60, 40, false));
        EXPECT_EQ(RuleText(playfield->m_rule), c.rule) << c.text;
        EXPECT_EQ(playfield->m_topology, c.topology) << c.text;
        // Without a size in the text there is no expected playfield size to compare.
        if (c.fieldWidth != 0)
        {
            EXPECT_EQ(playfield->m_nWidth, c.fieldWidth) << c.text;
            EXPECT_EQ(playfield->m_nHeight, c.fieldHeight) << c.text;
        }
    }
}

// A HighLife game on a torus saves as its whole field with ":T" and opens as
// the same game; a bounded one writes its rule without a field.
TEST(PatternRule, RleSaveWritesTheRuleAndTheTorus_AndReadsBackTheSameGame)
{
    CPlayfield torus(7, 5, false);
    torus.m_rule = ParseRule("B36/S23").rule;
    torus.m_topology = CTopology::Wrapped;
    // Rows come first in the index: the live cells are x = 2, y = 1 and x = 6, y = 3.
    torus.m_current[1][2] = kCellAlive;
    torus.m_current[3][6] = kCellAlive;
    torus.CountPopulation();
    // LiveBox is asked for here and in the bounded save below, so the topology alone makes the
    // written extents differ.
    const std::string text = FormatRle(torus, {}, CRleExtent::LiveBox);
    EXPECT_NE(text.find("x = 7, y = 5, rule = B36/S23:T7,5\n"), std::string::npos) << text;

    const CTextPattern pattern = ReadTextPattern(CPatternFormat::Rle, text);
    const auto reopened = BuildTextPatternPlayfield(pattern, PlacePattern(pattern, 60, 40, false));
    EXPECT_EQ(reopened->m_rule, torus.m_rule);
    EXPECT_EQ(reopened->m_topology, CTopology::Wrapped);
    // The loop below indexes the reopened field up to 7 x 5, so a wrong size has to end the test
    // here.
    ASSERT_EQ(reopened->m_nWidth, 7);
    ASSERT_EQ(reopened->m_nHeight, 5);
    // Cells are compared at the same coordinates, so a shifted pattern fails too.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(reopened->m_current[y][x] == kCellAlive, torus.m_current[y][x] == kCellAlive)
                << x << ", " << y;

    torus.m_topology = CTopology::Bounded;
    const std::string bounded = FormatRle(torus, {}, CRleExtent::LiveBox);
    // Columns 2 to 6 and rows 1 to 3 make the 5 x 3 box. The line end in the searched text makes
    // sure no field suffix follows the rule.
    EXPECT_NE(bounded.find("x = 5, y = 3, rule = B36/S23\n"), std::string::npos) << bounded;
}

} // namespace
