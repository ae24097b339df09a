// Edits of the current generation: the cell, its mirror pixel, the
// population, the history's last entry and the maximum move together.
#include "core/core_test_support.h"

#include <gtest/gtest.h>

namespace
{

using core_test::Board;
using core_test::CurrentArt;
using core_test::MakeField;

// The population always equals the live cells, and the history's last entry
// the population.
void ExpectCountsConsistent(const CPlayfield& field)
{
    std::uint32_t alive = 0;
    for (int y = 0; y < field.m_nHeight; ++y)
        for (int x = 0; x < field.m_nWidth; ++x)
            alive += field.m_current[y][x] == kCellAlive;
    EXPECT_EQ(field.m_nPopulation, alive);
    ASSERT_FALSE(field.m_history.empty());
    EXPECT_EQ(field.m_history.back(), field.m_nPopulation);
    EXPECT_GE(field.m_nMaxPopulation, field.m_nPopulation);
}

TEST(PlayfieldEditTest, SetCell_DrawAndEraseKeepCountsAndMirror)
{
    auto field = MakeField({"....", ".x3.", "...."}, true);
    EXPECT_EQ(field->SetCell(0, 0, kCellAlive), kCellEmpty);
    EXPECT_EQ(field->SetCell(1, 1, kCellEmpty), kCellAlive);
    EXPECT_EQ(field->SetCell(2, 1, kCellAlive), 3);
    EXPECT_EQ(field->SetCell(3, 2, kCellAlive), kCellEmpty);
    EXPECT_EQ(CurrentArt(*field), Board({"x...", "..x.", "...x"}));
    ExpectCountsConsistent(*field);
    EXPECT_EQ(field->m_nMaxPopulation, 3u);
    // The mirror shows the drawn cells red and the erased one white.
    EXPECT_EQ(field->m_bitmapRows[0][0], kCellAlive);
    EXPECT_EQ(field->m_bitmapRows[1][1], kCellLastFading);
    EXPECT_EQ(field->m_bitmapRows[1][2], kCellAlive);
    // Setting a cell to the state it has changes nothing.
    EXPECT_EQ(field->SetCell(0, 0, kCellAlive), kCellAlive);
    EXPECT_EQ(field->m_nPopulation, 3u);
}

TEST(PlayfieldEditTest, ClearCells_EmptiesTheFieldAndKeepsTheGeneration)
{
    auto field = MakeField({"xx.", ".x7", "x.."}, true);
    field->Step();
    field->SwapGenerations();
    const std::int32_t generation = field->m_nGeneration;
    field->ClearCells();
    EXPECT_EQ(CurrentArt(*field), Board({"...", "...", "..."}));
    EXPECT_EQ(field->m_nGeneration, generation);
    EXPECT_EQ(field->m_history.size(), std::size_t(generation) + 1);
    ExpectCountsConsistent(*field);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(field->m_bitmapRows[y][x], kCellLastFading) << x << "," << y;
}

TEST(PlayfieldEditTest, SyncBitmap_MirrorFollowsTheCells)
{
    auto field = MakeField({"x5.", "o.x"}, true);
    for (BYTE* row : field->m_bitmapRows)
        std::fill_n(row, 3, BYTE{7});
    field->SyncBitmap();
    const BYTE expected[2][3] = {{0, 5, 24}, {24, 24, 0}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(field->m_bitmapRows[y][x], expected[y][x]) << x << "," << y;
}

} // namespace
