// The selection, its commands with the live box in its place, the floating
// paste, and the edits on the undo history.
#include "game/field_editor.h"
#include "game/undo_stack.h"
#include "render/view_transform.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// Builds a playfield from text, one string per row: 'x' is a live cell, any other character an
// empty one. The first row sets the width, so no later row may be shorter; an empty list gives a 0
// x 0 field.
std::unique_ptr<CPlayfield> Field(const std::vector<std::string>& rows)
{
    const int height = int(rows.size());
    const int width = height == 0 ? 0 : int(rows[0].size());
    auto field = std::make_unique<CPlayfield>(width, height, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            field->m_current[y][x] = rows[y][x] == 'x' ? kCellAlive : kCellEmpty;
    // The cells were written straight into m_current, so the population has to be counted before
    // it is copied into the maximum and the history.
    field->CountPopulation();
    field->m_nMaxPopulation = field->m_nPopulation;
    field->m_history.push_back(field->m_nPopulation);
    return field;
}

// The reverse of Field, for comparing whole fields as text. Only kCellAlive becomes 'x'; a cell in
// any other state reads as '.'.
std::vector<std::string> Rows(const CPlayfield& field)
{
    std::vector<std::string> rows;
    for (int y = 0; y < field.m_nHeight; ++y)
    {
        std::string row;
        for (int x = 0; x < field.m_nWidth; ++x)
            row += field.m_current[y][x] == kCellAlive ? 'x' : '.';
        rows.push_back(row);
    }
    return rows;
}

using Rect = CRect;

// Both corner cells belong to the selection, while the rectangle's right and bottom are exclusive:
// corners (4, 2) and (1, 0) give left 1, top 0, right 4 + 1 = 5 and bottom 2 + 1 = 3.
TEST(FieldEditorTest, DragSelectsBetweenCorners_InEitherDirection)
{
    auto field = Field({"......", "......", "......"});
    CFieldEditor editor;
    EXPECT_FALSE(editor.PressAt(*field, CPoint{4, 2}));
    EXPECT_TRUE(editor.DragTo(*field, CPoint{1, 0}));
    EXPECT_TRUE(editor.Release() == false);
    EXPECT_EQ(editor.Selection(), (Rect{1, 0, 5, 3}));
    EXPECT_EQ(editor.SelectionText(), "Selection 4 \u00d7 3");
    // A drag out and back makes one cell.
    editor.PressAt(*field, CPoint{2, 1});
    editor.DragTo(*field, CPoint{3, 1});
    editor.DragTo(*field, CPoint{2, 1});
    editor.Release();
    EXPECT_EQ(editor.Selection(), (Rect{2, 1, 3, 2}));
}

// Release returns true when the click took the selection away. The rectangle 1, 1, 3, 3 holds
// columns and rows 1 and 2, so cell (1, 2) is inside and (5, 0) outside.
TEST(FieldEditorTest, ClickOutsideRemovesTheSelection_InsideKeepsIt)
{
    auto field = Field({"......", "......", "......"});
    CFieldEditor editor;
    editor.Select(*field, Rect{1, 1, 3, 3});
    editor.PressAt(*field, CPoint{1, 2});
    EXPECT_FALSE(editor.Release());
    EXPECT_TRUE(editor.HasSelection());
    editor.PressAt(*field, CPoint{5, 0});
    EXPECT_TRUE(editor.Release());
    EXPECT_FALSE(editor.HasSelection());
    EXPECT_EQ(editor.SelectionText(), "");
    // Beside the field.
    editor.Select(*field, Rect{1, 1, 3, 3});
    // With no cell under the pointer the press itself removes the selection and returns true,
    // without waiting for Release.
    EXPECT_TRUE(editor.PressAt(*field, std::nullopt));
    EXPECT_FALSE(editor.HasSelection());
}

TEST(FieldEditorTest, SelectAllAndSelect_AreClippedToTheField)
{
    auto field = Field({"....", "...."});
    CFieldEditor editor;
    editor.SelectAll(*field);
    EXPECT_EQ(editor.Selection(), (Rect{0, 0, 4, 2}));
    // Left -3 becomes 0, and right and bottom 9 become 4 and 2. The next rectangle starts at
    // column 5, beyond the field, so nothing is left of it and the earlier selection goes too.
    editor.Select(*field, Rect{-3, 1, 9, 9});
    EXPECT_EQ(editor.Selection(), (Rect{0, 1, 4, 2}));
    editor.Select(*field, Rect{5, 0, 7, 1});
    EXPECT_FALSE(editor.HasSelection());
}

TEST(FieldEditorTest, WithoutSelection_CommandsActOnTheLiveBox)
{
    auto field = Field({"......", ".x....", "..xx..", "......"});
    CFieldEditor editor;
    // The live cells are (1, 1), (2, 2) and (3, 2), so the box spans columns 1 to 3 and rows 1 to
    // 2. The flip swaps columns 1 and 3 within it.
    EXPECT_EQ(editor.EditArea(*field), (Rect{1, 1, 4, 3}));
    const CCellBlock copied = editor.CopyArea(*field);
    EXPECT_EQ(copied.Width(), 3);
    EXPECT_EQ(copied.Height(), 2);
    const std::optional<CRegionEdit> edit = editor.Turn(*field, CTurn::FlipLeftRight);
    ASSERT_TRUE(edit.has_value());
    EXPECT_EQ(Rows(*field), (std::vector<std::string>{"......", "...x..", ".xx...", "......"}));
    // An empty field has no live box: nothing to act on.
    auto empty = Field({"...", "..."});
    EXPECT_TRUE(editor.ClearSelection(*empty).IsEmpty());
    EXPECT_TRUE(editor.EditArea(*empty).IsRectEmpty());
}

TEST(FieldEditorTest, SelectionCommands_ActOnTheSelectionOnly)
{
    const std::vector<std::string> rows{"xxxx", "xxxx", "xxxx"};
    {
        auto field = Field(rows);
        CFieldEditor editor;
        editor.Select(*field, Rect{1, 0, 3, 2});
        editor.ClearSelection(*field);
        EXPECT_EQ(Rows(*field), (std::vector<std::string>{"x..x", "x..x", "xxxx"}));
    }
    {
        auto field = Field(rows);
        CFieldEditor editor;
        editor.Select(*field, Rect{1, 0, 3, 2});
        editor.ClearOutside(*field);
        EXPECT_EQ(Rows(*field), (std::vector<std::string>{".xx.", ".xx.", "...."}));
    }
    {
        auto field = Field({"....", "....", "...."});
        CFieldEditor editor;
        editor.Select(*field, Rect{0, 1, 4, 2});
        // A counter times a constant, wrapping at 32 bits, makes the random source repeatable.
        // Rows 0 and 2 must stay empty, so a population above zero can only come from the selected
        // row 1.
        std::uint32_t n = 0;
        editor.FillRandom(*field, 40, [&n] { return n++ * 2654435761u; });
        EXPECT_EQ(Rows(*field)[0], "....");
        EXPECT_EQ(Rows(*field)[2], "....");
        EXPECT_GT(field->m_nPopulation, 0u);
    }
}

TEST(FieldEditorTest, Turn_MovesTheSelection_OrIsRefusedAtTheEdge)
{
    auto field = Field({"......", "......", ".xxx..", "......", "......"});
    CFieldEditor editor;
    // The 3 x 1 selection turns about its middle cell (2, 2) into column 2, rows 1 to 3, and the
    // selection follows the cells.
    editor.Select(*field, Rect{1, 2, 4, 3});
    ASSERT_TRUE(editor.Turn(*field, CTurn::Clockwise).has_value());
    EXPECT_EQ(editor.Selection(), (Rect{2, 1, 3, 4}));
    EXPECT_EQ(Rows(*field),
              (std::vector<std::string>{"......", "..x...", "..x...", "..x...", "......"}));
    // Along the top edge a row of three has no room to stand up.
    auto top = Field({"xxx", "...", "..."});
    editor.Select(*top, Rect{0, 0, 3, 1});
    // Turned about (1, 0) the row would need rows -1 to 1. Turn then returns no edit and leaves
    // cells and selection as they were, rather than clipping the pattern.
    EXPECT_FALSE(editor.Turn(*top, CTurn::Anticlockwise).has_value());
    EXPECT_EQ(editor.Selection(), (Rect{0, 0, 3, 1}));
    EXPECT_EQ(Rows(*top), (std::vector<std::string>{"xxx", "...", "..."}));
}

TEST(FieldEditorTest, FloatingPaste_MovesTurnsStamps_AndTheStampIsOneUndoStep)
{
    auto pattern = Field({"x..", "x..", "xx."});
    auto field = Field({"x....", ".....", ".....", "....."});
    CFieldEditor editor;
    editor.Select(*field, Rect{0, 0, 2, 2});
    // The block is centred on the given cell: 3 x 3 around (4, 4) gives 3, 3, 6, 6, which reaches
    // beyond the 5 x 4 field. A floating paste may do that; the calls that move and turn it are
    // not even given the field.
    editor.BeginPaste(CCellBlock(*pattern, Rect{0, 0, 3, 3}), CPoint{4, 4});
    EXPECT_FALSE(editor.HasSelection());
    EXPECT_EQ(editor.PasteRect(), (Rect{3, 3, 6, 6}));
    editor.MovePasteTo(CPoint{2, 1});
    EXPECT_EQ(editor.PasteRect(), (Rect{1, 0, 4, 3}));
    editor.MovePasteBy(1, 1);
    EXPECT_EQ(editor.PasteRect(), (Rect{2, 1, 5, 4}));
    // The left column becomes the top row and the foot ends up below its left end: "xxx" over
    // "x..", stamped from (2, 1).
    editor.TurnPaste(CTurn::Clockwise);
    const CRegionEdit edit = editor.StampPaste(*field);
    EXPECT_FALSE(editor.IsPasting());
    const std::vector<std::string> stamped{"x....", "..xxx", "..x..", "....."};
    EXPECT_EQ(Rows(*field), stamped);

    CUndoStack undo;
    // The stamp has already changed the field; the stack takes the record of it. One Undo takes
    // back all four stamped cells and brings the population from 5 to 1.
    undo.PushRegion(edit);
    const CUndoOutcome undone = undo.Undo(*field, {}, false);
    EXPECT_EQ(undone.kind, CUndoOutcome::Kind::Stroke);
    EXPECT_EQ(undone.cells.size(), 4u);
    EXPECT_EQ(Rows(*field), (std::vector<std::string>{"x....", ".....", ".....", "....."}));
    EXPECT_EQ(field->m_nPopulation, 1u);
    undo.Redo(*field, {}, false);
    EXPECT_EQ(Rows(*field), stamped);
    EXPECT_EQ(field->m_nPopulation, 5u);
}

TEST(FieldEditorTest, Stamp_GivesEachModesCells)
{
    struct Case
    {
        CStampMode mode;
        std::vector<std::string> expected;
    };
    // The block covers columns 0 to 2. In row 2 the field's "x.x" meets the block's "xx.": Or
    // joins them to "xxx", Copy overwrites with "xx.", empty cells included, and Xor keeps the
    // cells that differ, ".xx".
    const Case cases[] = {
        {CStampMode::Or, {"xx...", "xx...", "xxx.."}},
        {CStampMode::Copy, {"x....", "x....", "xx..."}},
        {CStampMode::Xor, {".x...", ".x...", ".xx.."}},
    };
    for (const Case& c : cases)
    {
        auto pattern = Field({"x..", "x..", "xx."});
        auto field = Field({"xx...", "xx...", "x.x.."});
        CFieldEditor editor;
        editor.SetPasteMode(c.mode);
        editor.BeginPaste(CCellBlock(*pattern, Rect{0, 0, 3, 3}), CPoint{1, 1});
        editor.StampPaste(*field);
        EXPECT_EQ(Rows(*field), c.expected) << int(c.mode);
    }
}

TEST(FieldEditorTest, TurnPaste_TurnsAboutTheCentre)
{
    auto pattern = Field({"xxx"});
    CFieldEditor editor;
    editor.BeginPaste(CCellBlock(*pattern, Rect{0, 0, 3, 1}), CPoint{5, 5});
    EXPECT_EQ(editor.PasteRect(), (Rect{4, 5, 7, 6}));
    // The centre cell (5, 5) stays put: a row over columns 4 to 6 becomes a column over rows 4 to
    // 6, and the opposite turn restores the first rectangle without drift.
    editor.TurnPaste(CTurn::Clockwise);
    EXPECT_EQ(editor.PasteRect(), (Rect{5, 4, 6, 7}));
    EXPECT_EQ(editor.PasteBlock().Width(), 1);
    editor.TurnPaste(CTurn::Anticlockwise);
    EXPECT_EQ(editor.PasteRect(), (Rect{4, 5, 7, 6}));
    editor.DropPaste();
    EXPECT_FALSE(editor.IsPasting());
    EXPECT_TRUE(editor.PasteRect().IsRectEmpty());
}

TEST(FieldEditorTest, FieldReplaced_ForgetsSelectionPasteAndChange)
{
    auto field = Field({"xx", ".."});
    CFieldEditor editor;
    editor.SelectAll(*field);
    editor.MarkChanged();
    EXPECT_TRUE(editor.IsChanged());
    editor.OnFieldReplaced();
    EXPECT_FALSE(editor.HasSelection());
    EXPECT_FALSE(editor.IsChanged());
    // The paste gets its own round because BeginPaste drops the selection.
    editor.BeginPaste(CCellBlock(*field, Rect{0, 0, 2, 1}), CPoint{0, 0});
    editor.OnFieldReplaced();
    EXPECT_FALSE(editor.IsPasting());
}

TEST(FieldEditorTest, CellsToPixels_CoversWhatCellAtAnswers)
{
    CViewTransform view;
    view.SetLayout(CRect{0, 0, 610, 410}, 60, 40);
    for (const CRect cells : {CRect{0, 0, 60, 40}, CRect{3, 5, 4, 6}, CRect{10, 2, 30, 9}})
    {
        // The conversion has to agree with CellAt: the first and last pixel of the rectangle land
        // in the given cells, the pixels just left and right of it do not. Right and bottom are
        // exclusive, hence the - 1 below.
        const CRect pixels = CellsToPixels(view, cells);
        ASSERT_FALSE(pixels.IsRectEmpty());
        const auto inside = [&](CPoint p)
        {
            const std::optional<CPoint> cell = view.CellAt(p);
            return cell && cells.PtInRect(*cell);
        };
        EXPECT_TRUE(inside(CPoint{pixels.left, pixels.top}));
        EXPECT_TRUE(inside(CPoint{pixels.right - 1, pixels.bottom - 1}));
        // Beyond the field's edge the nearest cell answers, which is inside.
        if (cells.left > 0)
        {
            EXPECT_FALSE(inside(CPoint{pixels.left - 1, pixels.top}));
        }
        if (cells.right < 60)
        {
            EXPECT_FALSE(inside(CPoint{pixels.right, pixels.bottom - 1}));
        }
    }
}

} // namespace

namespace
{

// The widths lie on either side of the limit for large edits: 1001 x 1000 = 1001000 cells and 10 x
// 1000 = 10000. The small edit lists its whole region, although flipping one live cell changes
// just two cells.
TEST(UndoStackRegionTest, LargeEdit_AsksForAWholeRedraw_SmallOneListsItsCells)
{
    for (const int width : {1001, 10})
    {
        auto field = std::make_unique<CPlayfield>(width, 1000, false);
        field->m_history.push_back(0);
        field->SetCell(0, 0, kCellAlive);
        std::optional<CRegionEdit> edit =
            TurnCells(*field, CRect{0, 0, width, 1000}, CTurn::FlipLeftRight);
        ASSERT_TRUE(edit.has_value());
        EXPECT_EQ(edit->IsLarge(), width == 1001);
        CUndoStack undo;
        // The edit is moved away here, so IsLarge has to be read before.
        undo.PushRegion(std::move(*edit));
        const CUndoOutcome outcome = undo.Undo(*field, {}, false);
        EXPECT_EQ(outcome.kind, CUndoOutcome::Kind::Stroke);
        EXPECT_EQ(outcome.bRedrawAll, width == 1001) << width;
        EXPECT_EQ(outcome.cells.size(), width == 1001 ? 0U : std::size_t(width) * 1000) << width;
        EXPECT_EQ(field->m_current[0][0], kCellAlive) << width;
    }
}

} // namespace
