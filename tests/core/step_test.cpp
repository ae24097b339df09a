// The generation rule on small boards, run once per interior kernel; each
// board also runs embedded in a wider field so that the block-wise part of the
// kernels sees it, not only their short-row part.
#include "core_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace core_test;

namespace
{

// `rows` moved `left` columns to the right inside a field `width` wide.
std::vector<std::string> Embed(const std::vector<std::string>& rows, int left, int width)
{
    // A cell drawn at column x ends up at column left + x, which is why the tests index `m_next`
    // with `left` added. PadRight then brings the shifted rows to the field width.
    std::vector<std::string> out;
    for (const auto& row : rows)
        out.push_back(std::string(static_cast<std::size_t>(left), '.') + row);
    return PadRight(out, width);
}

// The placements a small board is tried in: as drawn, and at two offsets in a
// field wide enough for whole blocks.
std::vector<int> Lefts()
{
    // The callers pass `left + 40` as the width, so the three fields are 40, 57 and 80 columns
    // wide and the board starts at a different distance from the left edge in each.
    return {0, 17, 40};
}

// Adds nothing to KernelTest. It gives these tests a suite name of their own, which the
// instantiation at the end of the file runs over the kernels.
class StepTest : public KernelTest
{
};

// Each cell of a block has exactly three live neighbours and survives, while a cell beside the
// block sees at most two, so nothing is born. The last board is all block and has no cells around
// it.
TEST_P(StepTest, BlockStaysPut_AlsoInCorners)
{
    const std::vector<std::vector<std::string>> boards = {
        {"......", "..xx..", "..xx..", "......"},
        {"xx....", "xx....", "......", "......"},
        {"......", "......", "....xx", "....xx"},
        {"xx", "xx"},
    };
    for (const auto& board : boards)
    {
        auto field = MakeField(board);
        // The swap makes the computed generation the current one, so from the second cycle on the
        // kernel works on its own output.
        for (int cycle = 0; cycle < 4; ++cycle)
        {
            EXPECT_FALSE(field->Step()) << Board(board);
            EXPECT_EQ(NextArt(*field), Board(board));
            EXPECT_EQ(field->m_nPopulation, 4u) << Board(board);
            field->SwapGenerations();
        }
    }
}

// The arms of the blinker only move between 0 and 1 and stay far below 12, so the flag depends on
// the corner cell alone. That cell touches none of the blinker's cells and ages by one in each
// step, which makes it 5 + step.
TEST_P(StepTest, BlinkerAlternatesZeroAndOne_FlagClearsOnceTheRestHasFaded)
{
    for (int left : Lefts())
    {
        // The fading cell in the corner ages from 5: steps 8 ... 20 take it
        // from 12 ... 24 onwards, and only those raise the flag.
        auto field = MakeField(
            Embed({"5......", ".......", "...x...", "...x...", "...x...", ".......", "......."},
                  left, left + 40));
        // The centre of the blinker after the shift: with left = 17 it is at column 20. It has two
        // live neighbours in both phases and therefore stays alive.
        const int cx = left + 3;
        const int cy = 3;
        for (int step = 1; step <= 40; ++step)
        {
            // Step writes to `m_next` and already updates the population, so the checks come
            // before the swap.
            const bool fading = field->Step();
            EXPECT_EQ(fading, step >= 8 && step <= 20) << "step " << step << " left " << left;
            // The blinker starts upright, so odd steps leave it lying. The two cells it has just
            // left are then in state 1, the first state after alive.
            const bool horizontal = step % 2 == 1;
            EXPECT_EQ(field->m_next[cy][cx], kCellAlive);
            EXPECT_EQ(field->m_next[cy][cx - 1], horizontal ? 0 : 1) << "step " << step;
            EXPECT_EQ(field->m_next[cy][cx + 1], horizontal ? 0 : 1) << "step " << step;
            EXPECT_EQ(field->m_next[cy - 1][cx], horizontal ? 1 : 0) << "step " << step;
            EXPECT_EQ(field->m_next[cy + 1][cx], horizontal ? 1 : 0) << "step " << step;
            EXPECT_EQ(field->m_nPopulation, 3u);
            field->SwapGenerations();
        }
    }
}

// The middle cell keeps two neighbours and lives, both ends have one and go to 1, and the cell to
// the right of the middle sees all three and is born. If column 0 were also a neighbour of the
// last column, a second birth would show there in row 2.
TEST_P(StepTest, VerticalTripleOnLeftEdge_DoesNotWrapToTheRight)
{
    auto field = MakeField({".....", "x....", "x....", "x....", "....."});
    field->Step();
    EXPECT_EQ(NextArt(*field), Board({".....", "1....", "xx...", "1....", "....."}));
    EXPECT_EQ(field->m_nPopulation, 2u);

    auto wide = MakeField(PadRight({".", "x", "x", "x", "."}, 50));
    wide->Step();
    EXPECT_EQ(NextArt(*wide), Board(PadRight({".", "1", "xx", "1", "."}, 50)));
}

// The cell below the middle is born in row 1. With the rows joined top to bottom, the same three
// cells would also give a birth in the last row.
TEST_P(StepTest, HorizontalTripleOnTopEdge_DoesNotWrapToTheBottom)
{
    for (int left : Lefts())
    {
        auto field = MakeField(Embed({".xxx.", ".....", ".....", "....."}, left, left + 40));
        field->Step();
        EXPECT_EQ(NextArt(*field),
                  Board(Embed({".1x1.", "..x..", ".....", "....."}, left, left + 40)))
            << "left " << left;
    }
}

// Step 1 turns alive (0) into 1, so after step n the state is n until it rests at 25. Step 13
// makes 12 into 13 and step 25 makes 24 into 25, which are the first and last steps to raise the
// flag.
TEST_P(StepTest, LoneCellAgesToEmpty_FlagOnlyWhileAgingFromTwelveToTwentyFour)
{
    for (int left : Lefts())
    {
        auto field = MakeField(Embed({"...", ".x.", "..."}, left, left + 40));
        for (int step = 1; step <= 30; ++step)
        {
            const bool fading = field->Step();
            const int expected = std::min(step, 25);
            EXPECT_EQ(field->m_next[1][left + 1], expected) << "step " << step;
            EXPECT_EQ(fading, step >= 13 && step <= 25) << "step " << step << " left " << left;
            EXPECT_EQ(field->m_nPopulation, 0u);
            field->SwapGenerations();
        }
    }
}

// The centre sees the three live cells above it and is born whatever state it was in. For states
// 12 to 24 the birth takes the place of the ageing step, so the flag must stay down there too. The
// ends of the top row go from 0 to 1, which does not raise it either.
TEST_P(StepTest, ThreeNeighbours_BirthFromEmptyAndEveryFadingState_WithoutFlag)
{
    for (int s = 1; s <= kCellEmpty; ++s)
    {
        for (int left : Lefts())
        {
            const std::string middle = {'.', CharFromCell(static_cast<CellState>(s)), '.'};
            auto field = MakeField(Embed({"xxx", middle, "..."}, left, left + 40));
            const bool fading = field->Step();
            EXPECT_EQ(field->m_next[1][left + 1], kCellAlive) << "state " << s << " left " << left;
            EXPECT_FALSE(fading) << "state " << s << " left " << left;
            EXPECT_EQ(field->m_nPopulation, 2u) << "state " << s; // the born cell and (1, 0)
        }
    }
}

TEST_P(StepTest, NeighbourCount_DecidesSurvivalBirthAndAgeing)
{
    // The eight neighbours of the centre, in the order they are made alive.
    const int dx[] = {-1, 0, 1, -1, 1, -1, 0, 1};
    // `dx[i]` and `dy[i]` belong together. A case with n neighbours uses the first n pairs, so n =
    // 2 sets the cells above left and directly above.
    const int dy[] = {-1, -1, -1, 0, 0, 1, 1, 1};
    struct Case
    {
        CellState centre;
        int n;
        CellState expected;
    };
    std::vector<Case> cases;
    // Nine counts for four centre states give 36 cases. Alive stays with 2 or 3 neighbours and
    // otherwise becomes 1; the other states become alive only with exactly 3. Without a birth, 7
    // moves to 8, 24 to 25, and 25 stays where it is.
    for (int n = 0; n <= 8; ++n)
    {
        cases.push_back({0, n, static_cast<CellState>(n == 2 || n == 3 ? 0 : 1)});
        cases.push_back({7, n, static_cast<CellState>(n == 3 ? 0 : 8)});
        cases.push_back({24, n, static_cast<CellState>(n == 3 ? 0 : 25)});
        cases.push_back({25, n, static_cast<CellState>(n == 3 ? 0 : 25)});
    }
    for (const Case& c : cases)
    {
        for (int left : Lefts())
        {
            // In a 5 x 5 board the centre and its eight neighbours lie off the border, so only the
            // count matters. Only the centre is checked, as the outer cells change in their own
            // way.
            std::vector<std::string> rows = {".....", ".....", ".....", ".....", "....."};
            rows[2][2] = CharFromCell(c.centre);
            for (int i = 0; i < c.n; ++i)
                rows[2 + dy[i]][2 + dx[i]] = 'x';
            auto field = MakeField(Embed(rows, left, left + 40));
            field->Step();
            EXPECT_EQ(field->m_next[2][left + 2], c.expected)
                << "centre " << int(c.centre) << " n " << c.n << " left " << left << Board(rows);
        }
    }
}

// In one row a cell has at most two neighbours, so no birth is possible. The middle of the triple
// survives the first step with two, then stands alone and dies in the second, while the ends age
// from 1 to 2.
TEST_P(StepTest, SingleRow_NoBirths_TripleShrinksToMiddleThenDies)
{
    auto field = MakeField({".xxx."});
    field->Step();
    EXPECT_EQ(NextArt(*field), Board({".1x1."}));
    EXPECT_EQ(field->m_nPopulation, 1u);
    field->SwapGenerations();
    field->Step();
    EXPECT_EQ(NextArt(*field), Board({".212."}));
    EXPECT_EQ(field->m_nPopulation, 0u);

    // Inner cells have two neighbours and live; the two end cells have one and die.
    auto full = MakeField({"xxxxxx"});
    full->Step();
    EXPECT_EQ(NextArt(*full), Board({"1xxxx1"}));

    // No cell here has more than one live neighbour, including the pair, so all of them die at
    // once.
    auto gaps = MakeField({"x.x.x.xx.x"});
    gaps->Step();
    EXPECT_EQ(NextArt(*gaps), Board({"1.1.1.11.1"}));
}

// The counterpart of the single row: with no columns to either side, the middle cell survives on
// the cells above and below it and nothing is born.
TEST_P(StepTest, SingleColumn_TripleShrinksToMiddle)
{
    auto field = MakeField({".", "x", "x", "x", "."});
    field->Step();
    EXPECT_EQ(NextArt(*field), Board({".", "1", "x", "1", "."}));
}

// The only cell has no neighbours at all. Going from 0 to 1 is not a step that raises the flag.
TEST_P(StepTest, OneByOne_LiveCellDies_EmptyStaysEmpty)
{
    auto live = MakeField({"x"});
    EXPECT_FALSE(live->Step());
    EXPECT_EQ(NextArt(*live), Board({"1"}));
    EXPECT_EQ(live->m_nPopulation, 0u);

    auto empty = MakeField({"."});
    EXPECT_FALSE(empty->Step());
    EXPECT_EQ(NextArt(*empty), Board({"."}));
}

TEST_P(StepTest, NoCells_StepTouchesNothing_StillCountsTheGeneration)
{
    struct Shape
    {
        int width;
        int height;
    };
    // Either side or both may be zero, and a negative width together with no rows must also be
    // accepted.
    for (Shape shape : {Shape{0, 0}, Shape{0, 5}, Shape{5, 0}, Shape{-5, 0}})
    {
        CPlayfield field(shape.width, shape.height, true);
        EXPECT_FALSE(field.Step()) << shape.width << " x " << shape.height;
        EXPECT_FALSE(field.Step());
        EXPECT_EQ(field.m_nGeneration, 2);
        // Seed was not called on this field, so the two zeros are the entries of the two steps,
        // with none for a generation 0.
        EXPECT_EQ(field.m_history, (std::vector<std::uint32_t>{0, 0}));
        EXPECT_EQ(field.m_nPopulation, 0u);
    }
}

TEST_P(StepTest, LiveCellsInEveryCorner_CountOnceEach)
{
    // A 2 x 2 field: every cell has three live neighbours and survives.
    auto tiny = MakeField({"xx", "xx"});
    tiny->Step();
    EXPECT_EQ(tiny->m_nPopulation, 4u);
    EXPECT_EQ(tiny->m_history.back(), 4u);

    // Four blocks separated by gaps, so the whole board stands still. If opposite edges touched,
    // the corner cell (0, 0) would see further live cells at the right edge, have more than three
    // neighbours and die.
    auto field = MakeField({"xx....xx", "xx....xx", "........", "xx....xx", "xx....xx"});
    field->Step();
    EXPECT_EQ(NextArt(*field), CurrentArt(*field));
    EXPECT_EQ(field->m_nPopulation, 16u);
}

// Step reads `m_current` and writes `m_next`; without a swap its input is unchanged and so is the
// result. The generation number and the history advance on each call all the same, so a caller has
// to pair each Step with one swap.
TEST_P(StepTest, StepTwiceWithoutSwap_ComputesTheSameGenerationAndCountsItTwice)
{
    auto field = MakeField({".....", "..x..", "..x..", "..x..", "....."});
    field->Step();
    const std::string first = NextArt(*field);
    field->Step();
    EXPECT_EQ(NextArt(*field), first);
    EXPECT_EQ(field->m_nGeneration, 2);
    // The first 3 is the starting board's entry, the other two come from the steps.
    EXPECT_EQ(field->m_history, (std::vector<std::uint32_t>{3, 3, 3}));
}

TEST_P(StepTest, AfterKSteps_GenerationIsKAndHistoryHoldsKPlusOneEntries)
{
    CPlayfield field(120, 90, false);
    field.Seed(0);
    for (int k = 1; k <= 60; ++k)
    {
        field.Step();
        field.SwapGenerations();
        ASSERT_EQ(field.m_nGeneration, k);
        // One entry for the seeded generation 0 and one for each step, so the entry for generation
        // k is at index k.
        ASSERT_EQ(field.m_history.size(), static_cast<std::size_t>(k) + 1);
        ASSERT_EQ(field.m_history.back(), field.m_nPopulation);
        ASSERT_EQ(field.m_nMaxPopulation,
                  *std::max_element(field.m_history.begin(), field.m_history.end()));
    }
}

// A glider moves one cell diagonally in four generations, so 60 steps carry it 15 cells. The field
// of 26 rows and 60 columns is large enough that it meets no edge and keeps its five cells.
TEST_P(StepTest, Glider_KeepsTheFlagRaised)
{
    auto field = MakeField(PadRight({"", ".x", "..x", "xxx", "", "", "", "", "", "", "", "", "",
                                     "", "",   "",    "",    "", "", "", "", "", "", "", "", ""},
                                    60));
    for (int step = 1; step <= 60; ++step)
    {
        const bool fading = field->Step();
        // A cell that dies in step 1 reaches 12 after step 12 and can raise the flag from step 13
        // on. The test asks for it from step 14, by which time the trail behind the glider keeps
        // supplying cells of that age.
        if (step >= 14)
        {
            EXPECT_TRUE(fading) << "step " << step;
        }
        EXPECT_EQ(field->m_nPopulation, 5u) << "step " << step;
        field->SwapGenerations();
    }
}

// Runs each test above once for each kernel that AvailableKernels returns; KernelName gives the
// instances their names.
INSTANTIATE_TEST_SUITE_P(Kernels, StepTest, ::testing::ValuesIn(AvailableKernels()), KernelName);

} // namespace
