/*
 * Turns drags and commands into a selection or a floating paste and applies them to the field the
 * caller passes in. A drag runs through PressAt, DragTo and Release, and its cells go through
 * Select, which clips them. The commands take their rectangle from EditArea, so they work with or
 * without a selection, and hand the resulting edit back. A paste begins with BeginPaste and
 * touches no cells until StampPaste. Rectangles are half-open: right and bottom lie one past the
 * last cell.
 */
#include "game/field_editor.h"

#include "patterns/text_pattern.h"
#include "render/view_transform.h"

#include <algorithm>
#include <utility>

const char* const kTurnDoesNotFitText = "The turned cells do not fit on the playfield.";

namespace
{

CRect WholeField(const CPlayfield& field)
{
    // A negative size counts as 0, giving an empty rectangle rather than an inverted one.
    return CRect{0, 0, std::max(field.m_nWidth, 0), std::max(field.m_nHeight, 0)};
}

// The cells from corner a to corner b, both included.
CRect Spanning(CPoint a, CPoint b)
{
    // The corners may come in any order. (5, 2) and (3, 4) give left 3, top 2, right 6, bottom 5:
    // three by three cells.
    return CRect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1,
                 std::max(a.y, b.y) + 1};
}

} // namespace

CRect CellsToPixels(const CViewTransform& view, const CRect& cells)
{
    if (cells.IsRectEmpty())
        return {};
    // Cell edges lie halfway between neighbouring centres; the lattice goes on
    // beyond the field, so the outer edges are found the same way.
    const auto edge = [](int before, int after) { return (before + after + 1) / 2; };
    // Centres at 10 and 20 put the edge at 15. A right edge uses the same pair of centres as the
    // left edge of the next cell, so adjoining rectangles meet without gap or overlap.
    return CRect{edge(view.CentreX(cells.left - 1), view.CentreX(cells.left)),
                 edge(view.CentreY(cells.top - 1), view.CentreY(cells.top)),
                 edge(view.CentreX(cells.right - 1), view.CentreX(cells.right)),
                 edge(view.CentreY(cells.bottom - 1), view.CentreY(cells.bottom))};
}

// ---- The selection -----------------------------------------------------------

void CFieldEditor::Select(const CPlayfield& field, const CRect& cells)
{
    m_selection = ClipToField(field, cells);
}

void CFieldEditor::SelectAll(const CPlayfield& field)
{
    // Select leaves a paste alone, so it is dropped here.
    m_paste.reset();
    Select(field, WholeField(field));
}

std::string CFieldEditor::SelectionText() const
{
    if (!HasSelection())
        return {};
    return "Selection " + std::to_string(m_selection.Width()) + " \u00d7 " +
           std::to_string(m_selection.Height());
}

bool CFieldEditor::PressAt(const CPlayfield& field, std::optional<CPoint> cell)
{
    (void)field;
    m_bDragMoved = false;
    if (!cell)
    {
        // A press beside the field is outside any selection.
        m_dragFrom.reset();
        const bool had = HasSelection();
        RemoveSelection();
        return had;
    }
    // An existing selection stays for now: DragTo replaces it, or Release decides after a plain
    // click.
    m_dragFrom = *cell;
    return false;
}

bool CFieldEditor::DragTo(const CPlayfield& field, std::optional<CPoint> cell)
{
    if (!m_dragFrom || !cell)
        return false;
    // Movement within the pressed cell is still a click. Once the drag has left it, coming back
    // counts and selects that one cell.
    if (!m_bDragMoved && cell->x == m_dragFrom->x && cell->y == m_dragFrom->y)
        return false;
    m_bDragMoved = true;
    const CRect before = m_selection;
    Select(field, Spanning(*m_dragFrom, *cell));
    return !(before == m_selection);
}

bool CFieldEditor::Release()
{
    if (!m_dragFrom)
        return false;
    const CPoint from = *m_dragFrom;
    m_dragFrom.reset();
    // A click (no drag) outside the selection removes it.
    if (m_bDragMoved || !HasSelection() || m_selection.PtInRect(from))
        return false;
    RemoveSelection();
    return true;
}

CRect CFieldEditor::EditArea(const CPlayfield& field) const
{
    // Clipped again, because this field need not be the one the selection was made on.
    if (HasSelection())
        return ClipToField(field, m_selection);
    const CLiveBox box = FindLiveBox(field);
    return CRect{box.nLeft, box.nTop, box.nLeft + box.nWidth, box.nTop + box.nHeight};
}

CRegionEdit CFieldEditor::ClearSelection(CPlayfield& field)
{
    return ClearInside(field, EditArea(field));
}

CRegionEdit CFieldEditor::ClearOutside(CPlayfield& field)
{
    const CRect area = EditArea(field);
    // The :: is needed: the member of the same name hides the free function.
    return ::ClearOutside(field, area);
}

CRegionEdit CFieldEditor::FillRandom(CPlayfield& field, int draws, const CRandomSource& source)
{
    return ::FillRandom(field, EditArea(field), draws, source);
}

std::optional<CRegionEdit> CFieldEditor::Turn(CPlayfield& field, CTurn turn)
{
    const CRect area = EditArea(field);
    std::optional<CRegionEdit> edit = TurnCells(field, area, turn);
    // A refused turn leaves the selection alone, and turning the live box creates none.
    if (edit && HasSelection())
        m_selection = TurnedRect(area, turn);
    return edit;
}

CCellBlock CFieldEditor::CopyArea(const CPlayfield& field) const
{
    return CCellBlock(field, EditArea(field));
}

// ---- The floating paste --------------------------------------------------------

void CFieldEditor::BeginPaste(CCellBlock block, CPoint centre)
{
    m_selection = {};
    m_dragFrom.reset();
    // The corner is a placeholder; MovePasteTo needs the block in place to work from its size.
    m_paste = CPaste{std::move(block), {}};
    MovePasteTo(centre);
}

void CFieldEditor::MovePasteTo(CPoint cell)
{
    if (!m_paste)
        return;
    // Halves round down: at x 10 a block 5 wide covers 8 to 12, one 4 wide 8 to 11.
    m_paste->at = CPoint{cell.x - m_paste->block.Width() / 2, cell.y - m_paste->block.Height() / 2};
}

void CFieldEditor::MovePasteBy(int dx, int dy)
{
    if (!m_paste)
        return;
    m_paste->at.x += dx;
    m_paste->at.y += dy;
}

void CFieldEditor::TurnPaste(CTurn turn)
{
    if (!m_paste)
        return;
    // Taken before the block is replaced, since PasteRect reads its current size.
    const CRect turned = TurnedRect(PasteRect(), turn);
    m_paste->block = m_paste->block.Turned(turn);
    m_paste->at = CPoint{turned.left, turned.top};
}

const CCellBlock& CFieldEditor::PasteBlock() const
{
    // Static, so the returned reference stays valid without a paste.
    static const CCellBlock none;
    return m_paste ? m_paste->block : none;
}

CRect CFieldEditor::PasteRect() const
{
    if (!m_paste)
        return {};
    return CRect{m_paste->at.x, m_paste->at.y, m_paste->at.x + m_paste->block.Width(),
                 m_paste->at.y + m_paste->block.Height()};
}

CRegionEdit CFieldEditor::StampPaste(CPlayfield& field)
{
    if (!m_paste)
        return {};
    CRegionEdit edit = StampBlock(field, m_paste->block, m_paste->at, m_pasteMode);
    m_paste.reset();
    return edit;
}

void CFieldEditor::OnFieldReplaced()
{
    // The mouse mode, paste mode and a pending float request carry over to the new field.
    m_selection = {};
    m_dragFrom.reset();
    m_paste.reset();
    m_bChanged = false;
}
