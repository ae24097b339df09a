// Text patterns stamped on a packed field give the live cells and the
// population the byte playfield gets, wherever the box lands in a word.
#include "patterns/packed_pattern.h"

#include "core/playfield.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>

namespace
{

// A random box of cells, a third of them alive, with its reader's count.
CTextPattern RandomPattern(std::int32_t width, std::int32_t height, std::uint32_t seed)
{
    std::mt19937 random(seed);
    CTextPattern pattern;
    pattern.m_nWidth = width;
    pattern.m_nHeight = height;
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x)
            if (random() % 3 == 0)
                pattern.SetAlive(x, y);
    pattern.CountPopulation();
    return pattern;
}

TEST(PackedPatternTest, StampedAnywhere_MatchesThePlayfieldStamp)
{
    struct CCase
    {
        std::int32_t boxWidth, boxHeight, fieldWidth, fieldHeight, left, top;
    };
    // Offsets on a word boundary and just past and before one; boxes ending
    // at the field's last word and its last cell.
    const CCase cases[] = {
        {3, 3, 7, 5, 2, 1},       {64, 2, 64, 2, 0, 0},      {64, 2, 129, 3, 1, 1},
        {64, 2, 129, 3, 63, 0},   {65, 4, 200, 4, 64, 0},    {130, 5, 200, 9, 70, 4},
        {2500, 3, 2500, 3, 0, 0}, {2436, 7, 2500, 9, 64, 1}, {2437, 2, 2500, 2, 63, 0},
        {1, 1, 1, 1, 0, 0},       {1, 2500, 3, 2500, 2, 0},  {100, 100, 2500, 2500, 2400, 2400},
    };
    for (const CCase& c : cases)
    {
        const CTextPattern pattern = RandomPattern(
            c.boxWidth, c.boxHeight, static_cast<std::uint32_t>(c.boxWidth * 31 + c.left));
        CPatternPlacement placement;
        placement.nWidth = c.fieldWidth;
        placement.nHeight = c.fieldHeight;
        placement.nLeft = c.left;
        placement.nTop = c.top;
        const std::unique_ptr<CPlayfield> expected = BuildTextPatternPlayfield(pattern, placement);
        const CBitLife life = BuildTextPatternBitLife(pattern, placement);
        const std::string where = std::to_string(c.boxWidth) + " x " + std::to_string(c.boxHeight) +
                                  " at " + std::to_string(c.left) + ", " + std::to_string(c.top);
        ASSERT_EQ(life.GetWidth(), c.fieldWidth) << where;
        ASSERT_EQ(life.GetHeight(), c.fieldHeight) << where;
        EXPECT_EQ(life.GetPopulation(), expected->m_nPopulation) << where;
        for (std::int32_t y = 0; y < c.fieldHeight; ++y)
            for (std::int32_t x = 0; x < c.fieldWidth; ++x)
                ASSERT_EQ(life.IsAlive(x, y), expected->m_current[y][x] == kCellAlive)
                    << where << ": cell " << x << ", " << y;
    }
}

} // namespace
