// The packed step against CPlayfield::Step: the live cells and the population
// of every generation, on random fields of edge shapes (widths around the
// 64-cell words and the 8-word blocks, one row, one column), on one thread
// and in bands on 1 ... 6 threads, once per kernel.
#include "core/bit_life.h"
#include "core/step_pool.h"

#include "core_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace core_test;

namespace
{

// The first cell where the packed field and the playfield's current
// generation disagree on being alive, as text; empty when none does.
std::string FirstDifference(const CBitLife& life, const CPlayfield& field)
{
    for (int y = 0; y < field.m_nHeight; ++y)
        for (int x = 0; x < field.m_nWidth; ++x)
            if (life.IsAlive(x, y) != (field.m_current[y][x] == kCellAlive))
                return "cell (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    return {};
}

// The bits past the width in each row's last word, which must stay clear.
bool PaddingIsClear(const CBitLife& life)
{
    const int spare = life.GetRowWords() * 64 - life.GetWidth();
    if (spare == 0)
        return true;
    for (int y = 0; y < life.GetHeight(); ++y)
        if ((life.GetRow(y)[life.GetRowWords() - 1] >> (64 - spare)) != 0)
            return false;
    return true;
}

// A random field (fading states among the dead) stepped by CPlayfield::Step
// and, packed, by `step`, compared after each of `generations` generations.
template <typename StepFunction>
void CheckAgainstPlayfield(const Shape& shape, int generations, std::uint32_t seed,
                           StepFunction step, const std::string& what)
{
    CPlayfield field(shape.width, shape.height, false);
    FillRandom(field, seed);
    CBitLife life = PackPlayfield(field);
    ASSERT_EQ(life.GetPopulation(), field.m_nPopulation) << shape << " " << what;
    ASSERT_EQ(FirstDifference(life, field), "") << shape << " " << what << " packed";
    for (int generation = 1; generation <= generations; ++generation)
    {
        field.Step();
        field.SwapGenerations();
        const std::uint32_t population = step(life);
        ASSERT_EQ(population, field.m_nPopulation) << shape << " " << what << " gen " << generation;
        ASSERT_EQ(life.GetPopulation(), population) << shape << " " << what;
        ASSERT_EQ(FirstDifference(life, field), "")
            << shape << " " << what << " gen " << generation;
        ASSERT_TRUE(PaddingIsClear(life)) << shape << " " << what << " gen " << generation;
    }
}

const std::vector<Shape>& EdgeShapes()
{
    static const std::vector<Shape> shapes = {
        {1, 1},   {2, 2},    {3, 3},    {1, 40},   {40, 1},  {2, 9},    {63, 5},
        {64, 5},  {65, 5},   {127, 4},  {128, 4},  {129, 4}, {448, 3},  {511, 6},
        {512, 6}, {513, 6},  {575, 3},  {576, 3},  {577, 3}, {1030, 9}, {2500, 5},
        {5, 700}, {130, 90}, {2500, 2}, {2, 2500}, {64, 1},  {1, 64},   {700, 700},
    };
    return shapes;
}

class BitLifeTest : public KernelTest
{
};

TEST_P(BitLifeTest, EdgeShapesOnOneThread_MatchThePlayfieldStep)
{
    for (const Shape& shape : EdgeShapes())
    {
        CheckAgainstPlayfield(
            shape, shape.width * shape.height > 100000 ? 12 : 40,
            static_cast<std::uint32_t>(shape.width * 7919 + shape.height),
            [](CBitLife& life) { return life.Step(); }, "one thread");
        if (HasFatalFailure())
            return;
    }
}

// Bands forced onto small fields, so that band boundaries fall next to the
// first and last rows, between any two rows, or leave a band empty (more
// bands than rows); also more bands than threads.
TEST_P(BitLifeTest, EdgeShapesInAnyNumberOfBands_MatchThePlayfieldStep)
{
    for (int threads = 1; threads <= 6; ++threads)
    {
        CParallelExecutor pool(threads);
        for (const Shape& shape : EdgeShapes())
        {
            const int bands = 3 * threads - 1;
            CheckAgainstPlayfield(
                shape, 10, static_cast<std::uint32_t>(shape.width * 1000 + shape.height + threads),
                [&](CBitLife& life) { return life.StepInBands(pool, bands); },
                std::to_string(threads) + " threads, " + std::to_string(bands) + " bands");
            if (HasFatalFailure())
                return;
        }
    }
}

// The largest field, cut by Step itself, over many generations.
TEST_P(BitLifeTest, LargestFieldCutByStep_MatchesThePlayfieldStep)
{
    for (int threads : {1, 2, 3})
    {
        CParallelExecutor pool(threads);
        CBitLife probe(2500, 2500);
        EXPECT_EQ(BitStepBandCount(probe, threads),
                  threads == 1 ? 1 : threads * kStepBandsPerThread);
        CheckAgainstPlayfield(
            {2500, 2500}, threads == 1 ? 30 : 8, 11u + static_cast<std::uint32_t>(threads),
            [&](CBitLife& life) { return life.Step(pool); }, std::to_string(threads) + " threads");
        if (HasFatalFailure())
            return;
    }
}

// Every cell alive: each border cell's neighbours are counted without the
// outside, so the corners (3 neighbours) live and the edges (5) die.
TEST_P(BitLifeTest, FullField_LosesAllButItsCorners)
{
    for (const Shape& shape : {Shape{65, 3}, Shape{130, 130}, Shape{1, 1}, Shape{2, 2}})
    {
        CBitLife life(shape.width, shape.height);
        for (int y = 0; y < shape.height; ++y)
            for (int x = 0; x < shape.width; ++x)
                life.SetAlive(x, y, true);
        life.CountPopulation();
        ASSERT_EQ(life.GetPopulation(), static_cast<std::uint32_t>(shape.width * shape.height));
        const std::uint32_t population = life.Step();
        const std::uint32_t corners = shape.width == 1 ? 0 : 4;
        EXPECT_EQ(population, corners) << shape;
        EXPECT_EQ(life.IsAlive(0, 0), corners != 0) << shape;
        EXPECT_EQ(life.IsAlive(shape.width - 1, shape.height - 1), corners != 0) << shape;
        EXPECT_TRUE(PaddingIsClear(life)) << shape;
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, BitLifeTest, ::testing::ValuesIn(AvailableKernels()), KernelName);

// Packing keeps the live cells only; unpacking writes them back with every
// other cell empty, and the population.
TEST(BitLifeConversionTest, PackAndUnpack_KeepTheLiveCells)
{
    const std::vector<std::string> rows = {
        "x.1o.xx",
        "..x...a",
        "xxxxxxx",
    };
    const auto field = MakeField(PadRight(rows, 70));
    const CBitLife life = PackPlayfield(*field);
    EXPECT_EQ(life.GetWidth(), 70);
    EXPECT_EQ(life.GetHeight(), 3);
    EXPECT_EQ(life.GetRowWords(), 2);
    EXPECT_EQ(life.GetPopulation(), 11u);
    EXPECT_EQ(FirstDifference(life, *field), "");

    CPlayfield copy(70, 3, false);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 70; ++x)
            copy.m_current[y][x] = static_cast<CellState>(x % 26); // every state
    UnpackPlayfield(life, copy);
    EXPECT_EQ(CurrentArt(copy), Board(PadRight({"x....xx", "..x....", "xxxxxxx"}, 70)));
    EXPECT_EQ(copy.m_nPopulation, 11u);
}

TEST(BitLifeConversionTest, CellsOutsideAreDead_EmptyFieldsHaveNone)
{
    CBitLife life(3, 2);
    life.SetAlive(2, 1, true);
    life.SetAlive(0, 0, true);
    life.SetAlive(0, 0, false);
    life.CountPopulation();
    EXPECT_EQ(life.GetPopulation(), 1u);
    EXPECT_TRUE(life.IsAlive(2, 1));
    for (auto [x, y] : {std::pair{-1, 0}, {3, 1}, {2, -1}, {2, 2}, {0, 0}})
        EXPECT_FALSE(life.IsAlive(x, y)) << x << ", " << y;

    for (const Shape& shape : {Shape{0, 0}, Shape{0, 5}, Shape{5, 0}})
    {
        CBitLife empty(shape.width, shape.height);
        EXPECT_EQ(empty.GetWidth() * empty.GetHeight(), 0) << shape;
        EXPECT_EQ(empty.Step(), 0u) << shape;
        CParallelExecutor pool(2);
        EXPECT_EQ(empty.StepInBands(pool, 4), 0u) << shape;
        EXPECT_EQ(BitStepBandCount(empty, 4), 1) << shape;
    }
    CPlayfield none(0, 0, false);
    EXPECT_EQ(PackPlayfield(none).GetPopulation(), 0u);
}

TEST(BitStepBandCountTest, SmallFieldsStayInOneBand_LargeOnesTakeSeveralPerThread)
{
    const CBitLife small(60, 40);
    const CBitLife large(2500, 2500);
    const CBitLife justTwo(64 * static_cast<int>(kMinBitBandWords), 2);
    EXPECT_EQ(BitStepBandCount(small, 8), 1);
    EXPECT_EQ(BitStepBandCount(large, 1), 1);
    EXPECT_EQ(BitStepBandCount(large, 2), 2 * kStepBandsPerThread);
    EXPECT_EQ(BitStepBandCount(large, kMaxExecutorThreads), 40 * 2500 / kMinBitBandWords);
    EXPECT_EQ(BitStepBandCount(justTwo, 8), 2);
}

} // namespace
