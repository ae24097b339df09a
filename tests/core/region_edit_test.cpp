// Edits of a rectangle: stamps in the three modes, turns, clearing inside and
// outside, random fills. Every edit is undone and redone, and each time the
// cells, the mirror and the counts must be exactly what they were.
#include "core/core_test_support.h"
#include "core/region_edit.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

// Turns by name in test output.
inline std::ostream& operator<<(std::ostream& out, CTurn turn)
{
    // There is no default, so the compiler can warn when a turn is added without a name. A value
    // outside the enumeration prints nothing.
    switch (turn)
    {
    case CTurn::Clockwise:
        return out << "clockwise";
    case CTurn::Anticlockwise:
        return out << "anticlockwise";
    case CTurn::FlipLeftRight:
        return out << "flip left-right";
    case CTurn::FlipTopBottom:
        return out << "flip top-bottom";
    }
    return out;
}

namespace
{

using core_test::Board;
using core_test::CurrentArt;
using core_test::MakeField;
using core_test::Shape;

constexpr CTurn kTurns[] = {CTurn::Clockwise, CTurn::Anticlockwise, CTurn::FlipLeftRight,
                            CTurn::FlipTopBottom};

// Everything an edit may touch, to compare a field with itself later.
struct CFieldState
{
    // The current generation as drawn by CurrentArt. The next buffer is not compared.
    std::string cells;
    // Pixels from the top row down, without the padding bytes; empty when the field has no bitmap.
    std::vector<BYTE> mirror;
    std::uint32_t population = 0;
    // Only the newest entry, since an edit changes the current generation's count and not the
    // earlier ones. The maximum population is left out as well, because an undo need not bring it
    // back.
    std::uint32_t lastHistory = 0;
    // Compares all four members, so a difference in a single pixel is enough to fail a test.
    friend bool operator==(const CFieldState&, const CFieldState&) = default;
};

// The mirror is not printed, so when the two printed states look alike, the difference lies in the
// pixels or the last history entry.
std::ostream& operator<<(std::ostream& out, const CFieldState& state)
{
    return out << state.cells << "population " << state.population;
}

// Needs at least one history entry, because back() on an empty vector is undefined.
CFieldState StateOf(const CPlayfield& field)
{
    CFieldState state{CurrentArt(field), {}, field.m_nPopulation, field.m_history.back()};
    if (field.m_hBitmap != nullptr)
        for (int y = 0; y < field.m_nHeight; ++y)
            state.mirror.insert(state.mirror.end(), field.m_bitmapRows[y],
                                field.m_bitmapRows[y] + field.m_nWidth);
    return state;
}

// The counts agree with the cells, and the mirror shows them.
void ExpectConsistent(const CPlayfield& field)
{
    std::uint32_t alive = 0;
    for (int y = 0; y < field.m_nHeight; ++y)
        for (int x = 0; x < field.m_nWidth; ++x)
        {
            // The comparison adds 1 for a live cell and 0 for others, so fading cells do not count
            // towards the population.
            alive += field.m_current[y][x] == kCellAlive;
            if (field.m_hBitmap != nullptr)
            {
                // The mirror holds the state itself up to 24; an empty cell, 25, shows as 24.
                EXPECT_EQ(field.m_bitmapRows[y][x],
                          std::min<int>(field.m_current[y][x], kCellLastFading))
                    << x << "," << y;
            }
        }
    EXPECT_EQ(field.m_nPopulation, alive);
    EXPECT_EQ(field.m_history.back(), field.m_nPopulation);
    EXPECT_GE(field.m_nMaxPopulation, field.m_nPopulation);
}

// Undo gives back `before`, Redo the state the edit made, twice over.
void ExpectUndoRedo(CPlayfield& field, const CRegionEdit& edit, const CFieldState& before)
{
    // The field must still be as the edit left it, as this is the state that Redo has to
    // reproduce. The second round shows that undoing and redoing do not use the edit up. The field
    // ends redone, so callers can go on checking the edited state.
    const CFieldState after = StateOf(field);
    for (int round = 0; round < 2; ++round)
    {
        edit.Undo(field);
        EXPECT_EQ(StateOf(field), before) << "undone, round " << round;
        edit.Redo(field);
        EXPECT_EQ(StateOf(field), after) << "redone, round " << round;
    }
}

// Random states, every one of them, with the mirror set from the cells.
std::unique_ptr<CPlayfield> RandomField(Shape shape, std::uint32_t seed)
{
    auto field = std::make_unique<CPlayfield>(shape.width, shape.height, true);
    core_test::FillRandom(*field, seed);
    field->SyncBitmap();
    return field;
}

// The temporary field is destroyed on return, so the block has to hold its own cells. The
// rectangle's right and bottom are exclusive, hence the plain width and height.
CCellBlock BlockOf(const std::vector<std::string>& rows)
{
    auto field = MakeField(rows);
    return CCellBlock(*field, CRect{0, 0, field->m_nWidth, field->m_nHeight});
}

// ---- Stamps ------------------------------------------------------------------

struct StampCase
{
    const char* name;
    std::vector<std::string> field;
    std::vector<std::string> block;
    // Where the block's top left cell lands. It may be negative or past the edge; the part off the
    // field is cut away.
    CPoint at;
    CStampMode mode;
    std::vector<std::string> expected;
};

// Lets the test framework print a failing case by its name.
std::ostream& operator<<(std::ostream& out, const StampCase& c)
{
    return out << c.name;
}

class StampTest : public ::testing::TestWithParam<StampCase>
{
};

// The state is taken after MakeField and before the stamp, so it is exactly what Undo must give
// back. The consistency check comes first, so that the redone state is compared with one already
// known to agree with its counts.
TEST_P(StampTest, StampsThenUndoesAndRedoes)
{
    const StampCase& c = GetParam();
    auto field = MakeField(c.field, true);
    const CFieldState before = StateOf(*field);
    const CRegionEdit edit = StampBlock(*field, BlockOf(c.block), c.at, c.mode);
    EXPECT_EQ(CurrentArt(*field), Board(c.expected));
    ExpectConsistent(*field);
    ExpectUndoRedo(*field, edit, before);
}

// Or lights cells under live block cells and leaves the others, so the 3 at column 1 becomes
// alive. Copy also empties cells under dead ones: "xxxxx" under ".x." at column 1 becomes "x.x.x".
// Xor empties a live cell and lights any other, so a fading 7 counts as dead and becomes alive. In
// the left and top cut, the offset (-1, -2) leaves only the last two cells of the block's third
// row, which land at the start of row 0.
INSTANTIATE_TEST_SUITE_P(Modes, StampTest,
                         ::testing::Values(StampCase{"or keeps the cells under dead ones",
                                                     {"x3...", ".....", "...5x"},
                                                     {"x.x", ".x."},
                                                     {1, 0},
                                                     CStampMode::Or,
                                                     {"xx.x.", "..x..", "...5x"}},
                                           StampCase{"copy empties under dead ones",
                                                     {"x3...", "xxxxx", "...5x"},
                                                     {"x.x", ".x."},
                                                     {1, 0},
                                                     CStampMode::Copy,
                                                     {"xx.x.", "x.x.x", "...5x"}},
                                           StampCase{"xor turns the cells under live ones",
                                                     {"xx...", ".x7..", "....."},
                                                     {"xx", "xx"},
                                                     {1, 0},
                                                     CStampMode::Xor,
                                                     {"x.x..", "..x..", "....."}},
                                           StampCase{"cut at the right and bottom edges",
                                                     {"....", "....", "...."},
                                                     {"xxx", "x.x", "xxx"},
                                                     {2, 1},
                                                     CStampMode::Or,
                                                     {"....", "..xx", "..x."}},
                                           StampCase{"cut at the left and top edges",
                                                     {"....", "....", "...."},
                                                     {"xxx", "x.x", "xxx"},
                                                     {-1, -2},
                                                     CStampMode::Copy,
                                                     {"xx..", "....", "...."}},
                                           StampCase{"a 1 x N block down a 1 x N field",
                                                     {".", "x", ".", "."},
                                                     {"x", ".", "x"},
                                                     {0, 1},
                                                     CStampMode::Xor,
                                                     {".", ".", ".", "x"}},
                                           StampCase{"wholly off the field changes nothing",
                                                     {"x..", "..."},
                                                     {"xx"},
                                                     {3, 0},
                                                     CStampMode::Copy,
                                                     {"x..", "..."}}));

// ---- Turns ---------------------------------------------------------------------

struct TurnCase
{
    const char* name;
    std::vector<std::string> field;
    // Left, top, right, bottom, with right and bottom exclusive: {1, 1, 4, 2} is three cells of
    // row 1.
    CRect area;
    CTurn turn;
    std::vector<std::string> expected;
};

// Several cases share a name, so the turn is printed with it to tell them apart.
std::ostream& operator<<(std::ostream& out, const TurnCase& c)
{
    return out << c.name << ", " << c.turn;
}

class TurnTest : public ::testing::TestWithParam<TurnCase>
{
};

TEST_P(TurnTest, TurnsThenUndoesAndRedoes)
{
    const TurnCase& c = GetParam();
    auto field = MakeField(c.field, true);
    // Sets the whole mirror from the cells, so the later pixel comparison starts from a matching
    // state.
    field->SyncBitmap();
    const CFieldState before = StateOf(*field);
    const std::optional<CRegionEdit> edit = TurnCells(*field, c.area, c.turn);
    // TurnCells returns no edit when the turned rectangle would leave the field. The ASSERT stops
    // the test here, since reading an empty optional below would be undefined.
    ASSERT_TRUE(edit.has_value());
    EXPECT_EQ(CurrentArt(*field), Board(c.expected));
    ExpectConsistent(*field);
    ExpectUndoRedo(*field, *edit, before);
}

// Clockwise, each new row is an old column read from the bottom up: in the L, column 1 holds ".",
// ".", "x" and becomes "x..". An oblong turns about its centre: the 4 x 2 area {1, 1, 5, 3}
// becomes {2, 0, 4, 4}, covers what lay there, and leaves the cells it moved out of empty. Fading
// cells such as 3 and 7 move with their state.
INSTANTIATE_TEST_SUITE_P(Shapes, TurnTest,
                         ::testing::Values(TurnCase{"an L in a square",
                                                    {"x..", "x..", "xx3"},
                                                    {0, 0, 3, 3},
                                                    CTurn::Clockwise,
                                                    {"xxx", "x..", "3.."}},
                                           TurnCase{"an L in a square",
                                                    {"x..", "x..", "xx3"},
                                                    {0, 0, 3, 3},
                                                    CTurn::Anticlockwise,
                                                    {"..3", "..x", "xxx"}},
                                           TurnCase{"an L in a square",
                                                    {"x..", "x..", "xx3"},
                                                    {0, 0, 3, 3},
                                                    CTurn::FlipLeftRight,
                                                    {"..x", "..x", "3xx"}},
                                           TurnCase{"an L in a square",
                                                    {"x..", "x..", "xx3"},
                                                    {0, 0, 3, 3},
                                                    CTurn::FlipTopBottom,
                                                    {"xx3", "x..", "x.."}},
                                           TurnCase{"a 1 x 3 row stands up about its centre",
                                                    {".....", "x.xx.", "....."},
                                                    {1, 1, 4, 2},
                                                    CTurn::Clockwise,
                                                    {".....", "x.x..", "..x.."}},
                                           TurnCase{"a 3 x 1 column lies down about its centre",
                                                    {".x.", ".7.", ".x.", "..."},
                                                    {1, 0, 2, 3},
                                                    CTurn::Anticlockwise,
                                                    {"...", "x7x", "...", "..."}},
                                           TurnCase{"an oblong covers the cells beside it",
                                                    {"......", ".xx...", ".x.3..", "......"},
                                                    {1, 1, 5, 3},
                                                    CTurn::Clockwise,
                                                    {"..xx..", "...x..", "..3...", "......"}},
                                           TurnCase{"a 1 x N row flips in place",
                                                    {"xx.3."},
                                                    {0, 0, 5, 1},
                                                    CTurn::FlipLeftRight,
                                                    {".3.xx"}},
                                           TurnCase{"a square at the bottom right corner",
                                                    {"....", "....", "..x.", "..xx"},
                                                    {2, 2, 4, 4},
                                                    CTurn::Clockwise,
                                                    {"....", "....", "..xx", "..x."}}));

TEST(TurnCellsTest, RotationLeavingTheField_IsRefusedAndChangesNothing)
{
    // A row of four at the top turned about its centre would reach row -1.
    auto field = MakeField({"xxxx", "....", "...."}, true);
    // A refusal has to come before any cell is written, so the state is compared as a whole after
    // each attempt.
    const CFieldState before = StateOf(*field);
    for (const CTurn turn : {CTurn::Clockwise, CTurn::Anticlockwise})
    {
        EXPECT_FALSE(TurnCells(*field, CRect{0, 0, 4, 1}, turn).has_value()) << turn;
        EXPECT_EQ(StateOf(*field), before) << turn;
    }
    // A 1 x N field has no room for a rotation of more than one cell.
    auto line = MakeField({"x.x"});
    // The row of three would need three rows. A single cell turns onto itself, and that still
    // counts as an edit.
    EXPECT_FALSE(TurnCells(*line, CRect{0, 0, 3, 1}, CTurn::Clockwise).has_value());
    EXPECT_TRUE(TurnCells(*line, CRect{0, 0, 1, 1}, CTurn::Clockwise).has_value());
}

// When the sides differ by an odd number, as with 5 x 2 and 2 x 7, the centre cannot be kept
// exactly and the corner is rounded. The opposite turn has to round the other way; otherwise a
// turn and its undoing would shift the rectangle by a cell.
TEST(TurnCellsTest, RotationAndItsOpposite_GiveBackTheRectangle)
{
    for (const CRect r : {CRect{3, 4, 8, 6}, CRect{2, 2, 4, 9}, CRect{0, 0, 1, 7}})
        for (const CTurn turn : kTurns)
        {
            const CRect turned = TurnedRect(r, turn);
            EXPECT_EQ(turned.Width() * turned.Height(), r.Width() * r.Height()) << turn;
            EXPECT_EQ(TurnedRect(turned, OppositeTurn(turn)), r) << turn;
        }
}

// The in-place turns of squares (tiled, with and without the vector kernels)
// against the turn of a plain block, on random fields whose squares have
// whole tiles and the rows and columns past them, at the field's edges.
class SquareTurnTest : public ::testing::TestWithParam<Shape>
{
};

TEST_P(SquareTurnTest, MatchesTheBlockTurn_AndUndoesAndRedoes)
{
    const Shape shape = GetParam();
    // The largest square that fits the field.
    const int side = std::min(shape.width, shape.height);
    // At the bottom right, so that the square touches two edges of the field.
    const CRect area{shape.width - side, shape.height - side, shape.width, shape.height};
    for (const CTurn turn : kTurns)
    {
        // The seed depends on the side and the turn, so the cases get different cells and a
        // failure can be repeated.
        auto field = RandomField(shape, std::uint32_t(side * 7 + int(turn)));
        const CFieldState before = StateOf(*field);
        // Must be taken before TurnCells, which changes the cells it reads.
        const CCellBlock expected = CCellBlock(*field, area).Turned(turn);
        const std::optional<CRegionEdit> edit = TurnCells(*field, area, turn);
        ASSERT_TRUE(edit.has_value()) << shape << ", " << turn;
        // Read back after the turn, so both sides of the comparison are blocks with the same
        // coordinates from 0.
        const CCellBlock turned(*field, area);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                ASSERT_EQ(turned.At(x, y), expected.At(x, y))
                    << shape << ", " << turn << " at " << x << "," << y;
        // The mirror moved with the cells.
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                ASSERT_EQ(field->m_bitmapRows[y][x],
                          std::min<int>(field->m_current[y][x], kCellLastFading))
                    << shape << ", " << turn << " at " << x << "," << y;
        // Turning a square only rearranges its own cells, so the population cannot change. An
        // oblong has no such guarantee, since it covers other cells.
        EXPECT_EQ(field->m_nPopulation, before.population);
        ExpectUndoRedo(*field, *edit, before);
    }
}

// The square's side is the shorter one, so 1 x 9 and 9 x 1 test a single cell at either end of a
// line. Sides 15, 16 and 17 lie around a multiple of 16, 32 is a whole multiple, and 35 and 67 are
// 3 past one.
INSTANTIATE_TEST_SUITE_P(Sides, SquareTurnTest,
                         ::testing::Values(Shape{1, 1}, Shape{1, 9}, Shape{9, 1}, Shape{15, 15},
                                           Shape{16, 16}, Shape{17, 20}, Shape{32, 32},
                                           Shape{50, 35}, Shape{67, 67}),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             // The framework allows only letters, digits and underscores in these
                             // names, so the sides are joined with an x.
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

TEST(TurnCellsTest, FourQuarterTurns_GiveBackTheAreasCells)
{
    for (const Shape shape : {Shape{1, 6}, Shape{6, 1}, Shape{7, 7}, Shape{40, 25}})
        for (const CTurn turn : {CTurn::Clockwise, CTurn::Anticlockwise})
        {
            // Leaves a margin of 10 cells around the area. The 40 x 25 shape needs the most height
            // when turned: 40 rows instead of 25 reach at most 8 rows beyond the area.
            auto field = RandomField(Shape{shape.width + 20, shape.height + 20}, 11);
            const CFieldState before = StateOf(*field);
            // Centred, so that every quarter turn fits.
            const CRect area{10, 10, 10 + shape.width, 10 + shape.height};
            const CCellBlock was(*field, area);
            // Follows the cells from turn to turn. Each quarter turn has to start from the
            // rectangle the last one produced, because an oblong's cells no longer fill the
            // original area.
            CRect at = area;
            for (int i = 0; i < 4; ++i)
            {
                ASSERT_TRUE(TurnCells(*field, at, turn).has_value()) << shape << ", " << i;
                at = TurnedRect(at, turn);
            }
            // Checked before the cells are compared: if the rounding drifted, the area would hold
            // other cells.
            EXPECT_EQ(at, area) << shape;
            const CCellBlock inside(*field, area);
            for (int y = 0; y < shape.height; ++y)
                for (int x = 0; x < shape.width; ++x)
                    ASSERT_EQ(inside.At(x, y), was.At(x, y)) << shape << " at " << x << "," << y;
            // A square moves only its own cells; an oblong empties what its
            // turns passed over.
            if (shape.width == shape.height)
            {
                // The whole state is compared here, including the cells around the square and the
                // mirror.
                EXPECT_EQ(StateOf(*field), before) << shape;
            }
            ExpectConsistent(*field);
        }
}

// The 3 x 2 block becomes 2 x 3: its columns, read from the bottom up, give ".x", ".x" and "3.".
// Turned returns a new block and leaves the original as it was.
TEST(CellBlockTest, Turned_MovesEveryCellAndExchangesTheSides)
{
    const CCellBlock block = BlockOf({"xx.", "..3"});
    const CCellBlock turned = block.Turned(CTurn::Clockwise);
    ASSERT_EQ(turned.Width(), 2);
    ASSERT_EQ(turned.Height(), 3);
    auto field = std::make_unique<CPlayfield>(2, 3, false);
    // A new field has an empty history, and an edit updates the last entry, so there has to be one
    // before the stamp.
    field->m_history.push_back(0);
    StampBlock(*field, turned, CPoint{0, 0}, CStampMode::Copy);
    // The block keeps the 3, but the stamp treats it as dead, so Copy empties that cell instead of
    // writing a fading state.
    EXPECT_EQ(CurrentArt(*field), Board({".x", ".x", ".."}));
    EXPECT_EQ(turned.At(0, 2), 3);
    // Counts only live cells, so the 3 is left out.
    EXPECT_EQ(block.Population(), 2u);
}

// ---- Clearing and filling ------------------------------------------------------

TEST(ClearTest, InsideAndOutside_EmptyTheirPartAndUndo)
{
    const std::vector<std::string> rows{"x3x.x", ".xx..", "x..xx"};
    {
        auto field = MakeField(rows, true);
        const CFieldState before = StateOf(*field);
        // The bottom of 9 lies past the three rows, so the rectangle has to be cut to the field
        // before any cell is written.
        const CRegionEdit edit = ClearInside(*field, CRect{1, 0, 3, 9});
        EXPECT_EQ(CurrentArt(*field), Board({"x...x", ".....", "x..xx"}));
        ExpectConsistent(*field);
        ExpectUndoRedo(*field, edit, before);
    }
    {
        auto field = MakeField(rows, true);
        const CFieldState before = StateOf(*field);
        // Keeps columns 1 and 2 of rows 0 and 1 as they are, fading 3 included, and empties
        // everything else.
        const CRegionEdit edit = ClearOutside(*field, CRect{1, 0, 3, 2});
        EXPECT_EQ(CurrentArt(*field), Board({".3x..", ".xx..", "....."}));
        ExpectConsistent(*field);
        ExpectUndoRedo(*field, edit, before);
        // The field began with 8 live cells and now has 3; the maximum does not fall with the
        // population.
        EXPECT_EQ(field->m_nMaxPopulation, 8u);
    }
}

// Three draws light between one and three cells, as they may repeat. The frame around the area has
// 16 live cells, and none of them may be lost.
TEST(FillRandomTest, FillsOnlyTheArea_AtTheDrawsGiven)
{
    auto field = MakeField({"xxxxxx", "x....x", "x....x", "xxxxxx"}, true);
    const CFieldState before = StateOf(*field);
    // The standard fixes the numbers this generator gives for a seed, so the test sees the same
    // draws on any platform.
    std::mt19937 random(5);
    const CRegionEdit edit =
        FillRandom(*field, CRect{1, 1, 5, 3}, 3, [&random] { return std::uint32_t(random()); });
    const CCellBlock inside(*field, CRect{1, 1, 5, 3});
    EXPECT_GE(inside.Population(), 1u);
    EXPECT_LE(inside.Population(), 3u);
    EXPECT_EQ(field->m_nPopulation, 16u + inside.Population());
    ExpectConsistent(*field);
    ExpectUndoRedo(*field, edit, before);

    // No draws leave the area empty.
    auto cleared = MakeField({"xx", "xx"});
    // The area is emptied first and then nothing is drawn. A count of 0 means no cells here,
    // whereas Seed takes 0 as its default density.
    FillRandom(*cleared, CRect{0, 0, 2, 1}, 0);
    EXPECT_EQ(CurrentArt(*cleared), Board({"..", "xx"}));
}

// The block covers two cells, but the first is already alive, so only (1, 0) is listed: changed
// cells are those whose state differs, not all those under the stamp.
TEST(RegionEditTest, ChangedCells_NameWhatChanged)
{
    auto field = MakeField({"x..", "..."});
    const CRegionEdit edit = StampBlock(*field, BlockOf({"xx"}), CPoint{0, 0}, CStampMode::Or);
    const std::vector<CPoint> changed = edit.ChangedCells();
    // Stops the test when the list is empty, before its first element is read.
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].x, 1);
    EXPECT_EQ(changed[0].y, 0);
}

} // namespace
