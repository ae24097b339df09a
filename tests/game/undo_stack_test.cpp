// The edit history: strokes undone in place, whole fields restored from
// their snapshots, redo after undo, the bounds, and the packed snapshots.
#include "core/core_test_support.h"
#include "game/undo_stack.h"

#include <gtest/gtest.h>

#include <random>

namespace
{

using core_test::Board;
using core_test::CurrentArt;
using core_test::MakeField;

// View state given to Undo and Redo where a test does not follow it. Its 60 x 40 need not match
// the small fields below, because undoing a stroke changes only the cells of the field passed in.
const CViewFieldState kRandomGame{"", 60, 40, {}};

// Paints the cells at once and returns what changed, so the field already shows the stroke before
// PushStroke stores it. Pushing does not paint.
std::vector<CCellChange> Stroke(CPlayfield& field, std::initializer_list<CPoint> cells, CellState s)
{
    CStrokeRecorder recorder;
    for (const CPoint c : cells)
        recorder.Paint(field, c.x, c.y, s);
    return recorder.Take();
}

TEST(UndoStackTest, StrokesUndoAndRedoInPlace)
{
    auto field = MakeField({".....", ".x...", "....."});
    CUndoStack stack;
    stack.PushStroke(Stroke(*field, {{0, 0}, {1, 0}, {2, 0}}, kCellAlive));
    stack.PushStroke(Stroke(*field, {{1, 1}, {1, 0}}, kCellEmpty));
    EXPECT_EQ(CurrentArt(*field), Board({"x.x..", ".....", "....."}));

    // Cell (1, 0) is in both strokes, so they must be undone newest first: this Undo makes it
    // alive again, and the next one returns it to empty.
    auto outcome = stack.Undo(*field, kRandomGame, false);
    EXPECT_EQ(outcome.kind, CUndoOutcome::Kind::Stroke);
    EXPECT_EQ(outcome.cells.size(), 2u);
    EXPECT_EQ(CurrentArt(*field), Board({"xxx..", ".x...", "....."}));
    stack.Undo(*field, kRandomGame, false);
    EXPECT_EQ(CurrentArt(*field), Board({".....", ".x...", "....."}));
    EXPECT_EQ(field->m_nPopulation, 1u);
    EXPECT_FALSE(stack.CanUndo());
    EXPECT_EQ(stack.Undo(*field, kRandomGame, false).kind, CUndoOutcome::Kind::None);

    // Redo goes the other way, oldest first. Replayed in reverse order, (1, 0) would end alive
    // instead of empty.
    stack.Redo(*field, kRandomGame, false);
    stack.Redo(*field, kRandomGame, false);
    EXPECT_EQ(CurrentArt(*field), Board({"x.x..", ".....", "....."}));
    EXPECT_FALSE(stack.CanRedo());
}

TEST(UndoStackTest, StrokeOverItsOwnCells_UndoesToTheFirstState)
{
    auto field = MakeField({"3.."});
    CStrokeRecorder recorder;
    recorder.Paint(*field, 0, 0, kCellAlive);
    recorder.Paint(*field, 1, 0, kCellAlive);
    recorder.Paint(*field, 0, 0, kCellEmpty);
    recorder.Paint(*field, 1, 0, kCellEmpty); // back where it started
    // Take merges repeated paints of a cell into one change from its first state to its last. Cell
    // 0 goes 3, alive, empty and is kept as 3 to empty; cell 1 ends as it began and is dropped,
    // which leaves one entry.
    const auto cells = recorder.Take();
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].before, 3);
    EXPECT_EQ(cells[0].after, kCellEmpty);
    CUndoStack stack;
    stack.PushStroke(cells);
    stack.Undo(*field, kRandomGame, false);
    EXPECT_EQ(CurrentArt(*field), Board({"3.."}));
}

TEST(UndoStackTest, NewStepClearsRedo)
{
    auto field = MakeField({"...."});
    CUndoStack stack;
    stack.PushStroke(Stroke(*field, {{0, 0}}, kCellAlive));
    stack.Undo(*field, kRandomGame, false);
    ASSERT_TRUE(stack.CanRedo());
    // The undone stroke can no longer be redone once another is pushed, so the count below is 1,
    // not 2.
    stack.PushStroke(Stroke(*field, {{3, 0}}, kCellAlive));
    EXPECT_FALSE(stack.CanRedo());
    EXPECT_EQ(stack.UndoCount(), 1u);
}

// Undo and redo across replaced fields: New (another field, same size),
// Open (another size and a path), strokes between them.
TEST(UndoStackTest, AcrossNewAndOpen_EachFieldComesBackWithItsState)
{
    std::unique_ptr<CPlayfield> field = MakeField({"x.x", ".x."}, true);
    // Step and SwapGenerations go together: the first computes the next generation, the second
    // makes it current. The field now has a past, generation 1 with two history entries, that its
    // snapshot must carry.
    field->Step();
    field->SwapGenerations();
    const std::string first = CurrentArt(*field);
    CViewFieldState view = kRandomGame;
    CUndoStack stack;
    // A failed assertion in here leaves only the lambda, not the test. The outcome is taken by
    // value because its field is moved out.
    const auto install = [&](CUndoOutcome outcome)
    {
        ASSERT_EQ(outcome.kind, CUndoOutcome::Kind::Field);
        field = std::move(outcome.field);
        view = outcome.view;
    };

    // New: a fresh field of the same size.
    stack.PushField(std::make_unique<CFieldSnapshot>(*field, view));
    // This assignment destroys the old field, so its snapshot had to be pushed first.
    field = MakeField({"...", "xxx"}, true);
    stack.PushStroke(Stroke(*field, {{0, 0}}, kCellAlive));
    const std::string second = CurrentArt(*field);
    // Open: a 4 x 1 file.
    stack.PushField(std::make_unique<CFieldSnapshot>(*field, view));
    field = MakeField({"x..x"}, true);
    view = CViewFieldState{"/patterns/four.gameoflife", 4, 1, {}};

    // The current field and view are passed in so that the stack can keep them for Redo; the path
    // and width checked at the end come back this way.
    install(stack.Undo(*field, view, true)); // Open taken back
    EXPECT_EQ(CurrentArt(*field), second);
    EXPECT_EQ(view, kRandomGame);
    // The stroke was painted on a field object that no longer exists. It is undone on the restored
    // one.
    stack.Undo(*field, view, true);          // the stroke
    install(stack.Undo(*field, view, true)); // New taken back
    EXPECT_EQ(CurrentArt(*field), first);
    EXPECT_EQ(field->m_nGeneration, 1);
    EXPECT_EQ(field->m_history.size(), 2u);
    EXPECT_EQ(field->m_nPopulation, field->m_history.back());
    // Passing true to Undo asks for a field with its bitmap, whose rows must be filled from the
    // restored cells.
    ASSERT_NE(field->m_hBitmap, nullptr);
    EXPECT_EQ(field->m_bitmapRows[0][1], field->m_current[0][1]);

    install(stack.Redo(*field, view, true)); // New again
    stack.Redo(*field, view, true);          // the stroke again
    EXPECT_EQ(CurrentArt(*field), second);
    install(stack.Redo(*field, view, true)); // Open again
    EXPECT_EQ(CurrentArt(*field), Board({"x..x"}));
    EXPECT_EQ(view.strPath, "/patterns/four.gameoflife");
    EXPECT_EQ(view.nWidth, 4);
}

TEST(UndoStackTest, SnapshotRoundTripsEveryStateAndRun)
{
    // Runs of every length around the code boundaries, every state, rows
    // that do not end where runs do.
    CPlayfield field(997, 13, false);
    std::mt19937 random(7);
    int x = 0;
    int y = 0;
    // These lengths add up to 5553 cells. All but the last run fit in row 0; the run of 5000
    // starts at column 553 and ends in row 5.
    for (int length : {1, 2, 7, 8, 9, 127, 128, 135, 136, 5000})
    {
        const auto s = CellState(random() % 26);
        for (int i = 0; i < length && y < 13; ++i)
        {
            field.m_current[y][x] = s;
            if (++x == 997)
                x = 0, ++y;
        }
    }
    // The remaining 7408 cells each draw their own state, so long runs are rare here.
    while (y < 13)
    {
        field.m_current[y][x] = CellState(random() % 26);
        if (++x == 997)
            x = 0, ++y;
    }
    // The cells were written directly, so the population must be counted before it goes into the
    // history.
    field.CountPopulation();
    field.m_history = {5, 9, field.m_nPopulation};
    field.m_nGeneration = 2;
    const CFieldSnapshot snapshot(field, kRandomGame);
    const auto restored = snapshot.Restore(false);
    EXPECT_EQ(CurrentArt(*restored), CurrentArt(field));
    EXPECT_EQ(restored->m_history, field.m_history);
    // At worst one byte per cell, with 64 bytes to spare for the three history entries and the
    // like.
    EXPECT_LE(snapshot.Bytes(), sizeof(CFieldSnapshot) + 997 * 13 + 64);
}

TEST(UndoStackTest, SnapshotOfALargeSparseFieldIsSmall)
{
    CPlayfield field(2500, 2500, false);
    field.m_current[1250][1250] = kCellAlive;
    field.CountPopulation();
    field.m_history.push_back(1);
    const CFieldSnapshot snapshot(field, kRandomGame);
    // There are 6,250,000 cells, so the long empty stretches on both sides of the one live cell
    // must pack to almost nothing.
    EXPECT_LT(snapshot.Bytes(), 1024u);
    EXPECT_EQ(snapshot.Restore(false)->m_current[1250][1250], kCellAlive);
}

TEST(UndoStackTest, Bounds_OldestStepsGoFirst)
{
    auto field = MakeField({std::string(200, '.')});
    CUndoStack stack;
    for (int i = 0; i < int(kMaxUndoSteps) + 30; ++i)
        stack.PushStroke(Stroke(*field, {{i % 200, 0}}, i % 2 == 0 ? kCellAlive : CellState(3)));
    EXPECT_EQ(stack.UndoCount(), kMaxUndoSteps);
    // Worst-case snapshots of the largest field: every cell differs from its
    // neighbour, one byte per cell. At least 20 of them fit.
    CPlayfield large(2500, 2500, false);
    for (int y = 0; y < 2500; ++y)
        for (int x = 0; x < 2500; ++x)
            large.m_current[y][x] = CellState((x + y) % 2 == 0 ? kCellAlive : 5);
    large.m_history.assign(1000, 0);
    const CFieldSnapshot worst(large, kRandomGame);
    ASSERT_GE(worst.Bytes(), std::size_t(2500) * 2500);
    for (int i = 0; i < 30; ++i)
        stack.PushField(std::make_unique<CFieldSnapshot>(worst));
    // Thirty snapshots need at least 187,500,000 bytes and twenty at least 125,000,000, so the
    // byte bound must fall between them. The strokes pushed earlier are older and go before any
    // snapshot.
    EXPECT_LE(stack.Bytes(), kMaxUndoBytes);
    EXPECT_GE(stack.UndoCount(), 20u);
    EXPECT_LT(stack.UndoCount(), 30u);
}

} // namespace
