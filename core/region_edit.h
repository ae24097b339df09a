// Edits of a rectangle of the current generation: stamping a block of cells
// at a place, turning (rotating, flipping) a rectangle's cells in place,
// emptying inside or outside a rectangle, and filling one at random.
//
// Every operation returns a CRegionEdit, the record of what it changed, which
// takes the edit back (Undo) and makes it again (Redo) on the same field. A
// record holds the area's cells before and after the edit, or, for a turn of
// a square that only moves cells about, just the turn, which is undone by the
// opposite turn.
//
// Rectangles are cell rectangles (right and bottom exclusive). Cells keep
// their states when they are moved (a fading cell moves with its shade);
// stamping takes only whether a block's cell is alive. The mirror pixels, the
// population, the last history entry and the maximum follow every change, as
// with CPlayfield::SetCell.
#pragma once

#include "core/playfield.h"
#include "platform/base/geometry.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// How a stamp meets the cells under it: Or adds the block's live cells and
// leaves the others; Copy makes the area the block (its dead cells empty);
// Xor turns the cells under the block's live cells (alive becomes empty).
enum class CStampMode
{
    Or,
    Copy,
    Xor,
};

enum class CTurn
{
    Clockwise,
    Anticlockwise,
    FlipLeftRight,
    FlipTopBottom,
};

// The turn that takes `turn` back.
[[nodiscard]] constexpr CTurn OppositeTurn(CTurn turn)
{
    switch (turn)
    {
    case CTurn::Clockwise:
        return CTurn::Anticlockwise;
    case CTurn::Anticlockwise:
        return CTurn::Clockwise;
    default:
        return turn;
    }
}

// The rectangle that the cells of `area` land in when turned: the same for a
// flip; for a rotation the sides exchanged about the same centre (an odd
// difference of the sides puts the half cell up and left). A rotation and
// its opposite give back the rectangle they started from.
[[nodiscard]] CRect TurnedRect(const CRect& area, CTurn turn);

// A block of cells, row after row: a pattern to stamp, or cells copied out of
// a field. Only aliveness counts when a block is stamped.
class CCellBlock
{
public:
    CCellBlock() = default;
    // A block of width x height empty cells (sizes of 0 or less: an empty block).
    CCellBlock(int width, int height);
    // The cells of `area` of the field's current generation, clipped to it.
    CCellBlock(const CPlayfield& field, const CRect& area);

    [[nodiscard]] int Width() const { return m_nWidth; }
    [[nodiscard]] int Height() const { return m_nHeight; }
    [[nodiscard]] bool IsEmpty() const { return m_nWidth == 0 || m_nHeight == 0; }
    // Expects 0 <= x < Width(), 0 <= y < Height().
    [[nodiscard]] CellState At(int x, int y) const { return m_cells[Index(x, y)]; }
    void Set(int x, int y, CellState s) { m_cells[Index(x, y)] = s; }
    [[nodiscard]] const CellState* Row(int y) const { return m_cells.data() + Index(0, y); }
    // The number of live cells.
    [[nodiscard]] std::size_t Population() const;
    // The block turned (a rotation exchanges width and height).
    [[nodiscard]] CCellBlock Turned(CTurn turn) const;

private:
    [[nodiscard]] std::size_t Index(int x, int y) const
    {
        return std::size_t(y) * std::size_t(m_nWidth) + std::size_t(x);
    }

    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<CellState> m_cells;
};

class CRegionEdit
{
public:
    // Puts the field back as it was before the edit (the cells, the mirror,
    // the population, the last history entry). Expects the field the edit was
    // made on, as the edit left it.
    void Undo(CPlayfield& field) const;
    // Makes the edit again on the field as Undo left it.
    void Redo(CPlayfield& field) const;

    // The cells the edit may have changed (empty for an edit that changed
    // nothing): what a redraw after Undo or Redo has to cover.
    [[nodiscard]] const CRect& Area() const { return m_area; }
    [[nodiscard]] bool IsEmpty() const { return m_area.IsRectEmpty(); }
    // The cells whose state the edit changed, row after row. A turn of a
    // square names every cell of its area.
    [[nodiscard]] std::vector<CPoint> ChangedCells() const;
    // An area of more than kLargeEditCells cells: its cells are better drawn
    // by one whole redraw than one by one (and not listed by ChangedCells'
    // callers, which would hold 8 bytes per cell).
    static constexpr std::size_t kLargeEditCells = 1000000;
    [[nodiscard]] bool IsLarge() const;
    // Bytes held, for the bounds of an edit history.
    [[nodiscard]] std::size_t Bytes() const;

    // An edit of `area` from the cells `before` to `after` (area's cells row
    // after row); used by the operations below.
    static CRegionEdit Cells(const CRect& area, std::vector<CellState> before,
                             std::vector<CellState> after);
    // A turn of the square `area` in place.
    static CRegionEdit SquareTurn(const CRect& area, CTurn turn);

private:
    CRect m_area;
    std::optional<CTurn> m_turn;
    std::vector<CellState> m_before;
    std::vector<CellState> m_after;
};

// Stamps `block` with its top left cell at `at` (cells off the field are
// left out) in `mode`.
CRegionEdit StampBlock(CPlayfield& field, const CCellBlock& block, CPoint at, CStampMode mode);

// Turns the cells of `area` (clipped to the field) in place. The cells move
// to TurnedRect; the cells of `area` that the turned rectangle does not cover
// become empty, and the turned cells replace what lay under them. Returns
// nothing and changes nothing when the turned rectangle leaves the field.
std::optional<CRegionEdit> TurnCells(CPlayfield& field, const CRect& area, CTurn turn);

// Empties the cells of `area` (clipped to the field).
CRegionEdit ClearInside(CPlayfield& field, const CRect& area);
// Empties every cell of the field outside `area`.
CRegionEdit ClearOutside(CPlayfield& field, const CRect& area);

// Empties `area` (clipped to the field), then makes `draws` random draws of a
// cell in it (a row, then a column, from `source`, as CPlayfield::Seed) and
// sets each drawn cell alive.
CRegionEdit FillRandom(CPlayfield& field, const CRect& area, int draws,
                       const CRandomSource& source = {});

// The cells of `area` of the field's current generation, clipped to it.
[[nodiscard]] CRect ClipToField(const CPlayfield& field, const CRect& area);
