/*
 * Keeps the undo and redo history as two stacks of steps, where a step is a list of changed cells,
 * a region edit or a packed snapshot of a whole field. Pushing a step empties the redo side; Undo
 * and Redo both go through Move, which plays the step nearest the present and hands it to the
 * other side. A running byte count follows both stacks so that Trim can hold them to their limits.
 * The stroke recorder gathers painted cells into the list that a stroke step takes.
 */
#include "game/undo_stack.h"

#include <algorithm>
#include <utility>

namespace
{

// Packed cells: runs of one state, in row order. A code byte holds the state
// in its low 5 bits (0 ... 25) and the run length in its top 3: 0 ... 6 mean
// runs of 1 ... 7, 7 means a run of 8 or more whose length minus 8 follows as
// 7-bit groups, low group first, the high bit set on all but the last. A run
// of one costs a byte, so no field packs larger than its cell count.
constexpr int kStateBits = 5;
constexpr std::uint8_t kStateMask = (1u << kStateBits) - 1;
constexpr std::uint32_t kLongRun = 8;

// The length must be at least 1, as the short form stores it minus 1. A run of 300 cells of state
// 1 takes three bytes: 225 (7 in the top bits, 1 below), then the remaining 292 as 164 (36 with
// the high bit set) and 2.
void PutRun(std::vector<std::uint8_t>& out, CellState s, std::uint32_t length)
{
    if (length < kLongRun)
    {
        out.push_back(std::uint8_t(s | (length - 1) << kStateBits));
        return;
    }
    out.push_back(std::uint8_t(s | 7u << kStateBits));
    std::uint32_t rest = length - kLongRun;
    while (rest >= 0x80)
    {
        // The flag covers bit 7 of the rest, but the shift makes that bit the lowest of the next
        // group, so nothing is lost.
        out.push_back(std::uint8_t(rest | 0x80));
        rest >>= 7;
    }
    out.push_back(std::uint8_t(rest));
}

std::vector<std::uint8_t> Pack(const CPlayfield& field)
{
    std::vector<std::uint8_t> out;
    if (field.m_nWidth <= 0 || field.m_nHeight <= 0)
        return out;
    bool open = false;
    CellState state = 0;
    std::uint32_t length = 0;
    // The rows are read as one sequence and a run may cross a row's end: a 100 by 100 field of one
    // state packs into three bytes.
    for (const CellState* row : field.m_current)
        for (int x = 0; x < field.m_nWidth; ++x)
        {
            // The limit ends a run before the 32-bit count could wrap; the cells after it open
            // another run of the same state.
            if (open && row[x] == state && length < 0xFFFFFFF0u)
            {
                ++length;
                continue;
            }
            if (open)
                PutRun(out, state, length);
            open = true;
            state = row[x];
            length = 1;
        }
    // The last run is still open here. The size check at the top means there was at least one
    // cell, so its length is not 0.
    PutRun(out, state, length);
    out.shrink_to_fit();
    return out;
}

// The packed bytes carry no size, so the field must already have the width and height it was
// packed with. An empty field has no cells to fill, and the loop ends before the division by its
// width.
void Unpack(const std::vector<std::uint8_t>& packed, CPlayfield& field)
{
    const std::size_t width = std::size_t(std::max(field.m_nWidth, 0));
    std::size_t cell = 0;
    const std::size_t cells = width * std::size_t(std::max(field.m_nHeight, 0));
    for (std::size_t i = 0; i < packed.size() && cell < cells;)
    {
        const std::uint8_t code = packed[i++];
        const auto s = CellState(code & kStateMask);
        std::size_t length = (code >> kStateBits) + 1u;
        if (length == kLongRun)
        {
            std::size_t rest = 0;
            for (int shift = 0; i < packed.size(); shift += 7)
            {
                const std::uint8_t group = packed[i++];
                rest |= std::size_t(group & 0x7F) << shift;
                if ((group & 0x80) == 0)
                    break;
            }
            length += rest;
        }
        length = std::min(length, cells - cell);
        while (length > 0)
        {
            const std::size_t x = cell % width;
            // A run is filled one row at a time: at width 10, a run of 12 from cell 7 fills 3
            // cells of the first row and 9 of the second.
            const std::size_t n = std::min(length, width - x);
            std::fill_n(field.m_current[cell / width] + x, n, s);
            cell += n;
            length -= n;
        }
    }
}

} // namespace

CFieldSnapshot::CFieldSnapshot(const CPlayfield& field, CViewFieldState view)
    : m_view(std::move(view)), m_nWidth(field.m_nWidth), m_nHeight(field.m_nHeight),
      m_nGeneration(field.m_nGeneration), m_nPopulation(field.m_nPopulation),
      m_nMaxPopulation(field.m_nMaxPopulation), m_nHistoryFirst(field.m_nHistoryFirst),
      m_history(field.m_history), m_packed(Pack(field)), m_rule(field.m_rule),
      m_topology(field.m_topology)
{
}

std::unique_ptr<CPlayfield> CFieldSnapshot::Restore(bool withBitmap) const
{
    auto field = std::make_unique<CPlayfield>(m_nWidth, m_nHeight, withBitmap);
    Unpack(m_packed, *field);
    field->m_nGeneration = m_nGeneration;
    field->m_nPopulation = m_nPopulation;
    field->m_nMaxPopulation = m_nMaxPopulation;
    field->m_history = m_history;
    field->m_nHistoryFirst = m_nHistoryFirst;
    field->m_rule = m_rule;
    field->m_topology = m_topology;
    // Unpack writes straight into the rows, so the bitmap is matched to them once all cells are in
    // place.
    field->SyncBitmap();
    return field;
}

// Counts capacities, the memory really held, and adds the reset point's own total where there is
// one.
std::size_t CFieldSnapshot::Bytes() const
{
    return sizeof(*this) + m_packed.capacity() + m_history.capacity() * sizeof(std::uint32_t) +
           m_view.strPath.capacity() + (m_view.pResetPoint ? m_view.pResetPoint->Bytes() : 0);
}

std::size_t CUndoStack::CStep::Bytes() const
{
    return sizeof(*this) + cells.capacity() * sizeof(CCellChange) +
           (snapshot ? snapshot->Bytes() : 0) + (region ? region->Bytes() : 0);
}

void CUndoStack::PushStroke(std::vector<CCellChange> cells, bool changedBefore)
{
    if (cells.empty())
        return;
    cells.shrink_to_fit();
    Push(CStep{std::move(cells), nullptr, std::nullopt, changedBefore});
}

void CUndoStack::PushRegion(CRegionEdit edit, bool changedBefore)
{
    if (edit.IsEmpty())
        return;
    Push(CStep{{}, nullptr, std::move(edit), changedBefore});
}

void CUndoStack::PushField(std::unique_ptr<CFieldSnapshot> before)
{
    if (!before)
        return;
    // Read before the move below, which leaves the pointer null.
    const bool changed = before->ViewState().bChanged;
    Push(CStep{{}, std::move(before), std::nullopt, changed});
}

// Saving makes every other game in the history a changed one. After strokes A and B, an undo of B
// and a save, only "after A" and "before B" count as unchanged: undoing A reports a change, and
// redoing it reports none.
void CUndoStack::MarkSaved()
{
    for (std::deque<CStep>* side : {&m_undo, &m_redo})
        for (CStep& step : *side)
        {
            step.bChangedBefore = true;
            step.bChangedAfter = true;
        }
    // The saved game is the one after the newest edit and before the next
    // one to redo (a snapshot holds another game).
    if (!m_undo.empty() && !m_undo.back().snapshot)
        m_undo.back().bChangedAfter = false;
    if (!m_redo.empty() && !m_redo.back().snapshot)
        m_redo.back().bChangedBefore = false;
}

void CUndoStack::Clear()
{
    m_undo.clear();
    m_redo.clear();
    m_nBytes = 0;
}

void CUndoStack::Push(CStep step)
{
    // Sizes are measured from the steps themselves, so they come off the count before the steps
    // go.
    for (const CStep& s : m_redo)
        m_nBytes -= s.Bytes();
    m_redo.clear();
    m_nBytes += step.Bytes();
    m_undo.push_back(std::move(step));
    Trim();
}

// Both sides count towards both limits. Neither loop removes the last remaining step, so a single
// edit larger than kMaxUndoBytes can still be undone.
void CUndoStack::Trim()
{
    const auto over = [this]
    { return m_undo.size() + m_redo.size() > kMaxUndoSteps || m_nBytes > kMaxUndoBytes; };
    // The oldest undo steps go first; the newest undo step always stays.
    while (over() && m_undo.size() > 1)
    {
        m_nBytes -= m_undo.front().Bytes();
        m_undo.pop_front();
    }
    // Then the redo steps farthest from the present.
    while (over() && !m_redo.empty() && m_undo.size() + m_redo.size() > 1)
    {
        m_nBytes -= m_redo.front().Bytes();
        m_redo.pop_front();
    }
}

CUndoOutcome CUndoStack::Undo(CPlayfield& field, const CViewFieldState& view, bool withBitmap)
{
    return Move(m_undo, m_redo, field, view, withBitmap, true);
}

CUndoOutcome CUndoStack::Redo(CPlayfield& field, const CViewFieldState& view, bool withBitmap)
{
    return Move(m_redo, m_undo, field, view, withBitmap, false);
}

CUndoOutcome CUndoStack::Move(std::deque<CStep>& from, std::deque<CStep>& to, CPlayfield& field,
                              const CViewFieldState& view, bool withBitmap, bool undo)
{
    CUndoOutcome outcome;
    if (from.empty())
        return outcome;
    CStep& step = from.back();
    // Playing a step may change its size, for instance when one snapshot replaces another, so the
    // old size is noted now and exchanged for the new one below.
    const std::size_t bytesBefore = step.Bytes();
    if (step.snapshot)
    {
        // Built before anything changes, so that a failure leaves all as it was.
        outcome.field = step.snapshot->Restore(withBitmap);
        outcome.view = step.snapshot->ViewState();
        outcome.kind = CUndoOutcome::Kind::Field;
        outcome.bChanged = step.bChangedBefore;
        // The present game takes the place of the one handed out, so the same step serves the
        // opposite direction. Its changed flag goes with it: in a snapshot step, bChangedBefore
        // belongs to the game held, whichever side the step is on. The field passed in is left
        // alone; the caller gets the restored one in the outcome.
        step.snapshot = std::make_unique<CFieldSnapshot>(field, view);
        step.bChangedBefore = view.bChanged;
    }
    else if (step.region)
    {
        outcome.bChanged = undo ? step.bChangedBefore : step.bChangedAfter;
        // Like a stroke, it always meets the field it was made on.
        if (undo)
            step.region->Undo(field);
        else
            step.region->Redo(field);
        outcome.kind = CUndoOutcome::Kind::Stroke;
        outcome.bRedrawAll = step.region->IsLarge();
        if (!outcome.bRedrawAll)
            outcome.cells = step.region->ChangedCells();
    }
    else
    {
        outcome.kind = CUndoOutcome::Kind::Stroke;
        outcome.bChanged = undo ? step.bChangedBefore : step.bChangedAfter;
        // With room for every cell reserved, the list does not have to grow while the field is
        // being changed.
        outcome.cells.reserve(step.cells.size());
        // Undone in reverse order. Every whole-field change is a step of its
        // own, so a stroke always meets the field it was drawn on; the bounds
        // check only guards the cell access.
        const auto apply = [&](const CCellChange& c)
        {
            if (c.x < 0 || c.y < 0 || c.x >= field.m_nWidth || c.y >= field.m_nHeight)
                return;
            field.SetCell(c.x, c.y, undo ? c.before : c.after);
            outcome.cells.push_back(CPoint{c.x, c.y});
        };
        if (undo)
            std::for_each(step.cells.rbegin(), step.cells.rend(), apply);
        else
            std::for_each(step.cells.begin(), step.cells.end(), apply);
    }
    m_nBytes = m_nBytes - bytesBefore + step.Bytes();
    // The step is a reference into the first stack, so it is moved across before its emptied place
    // is popped.
    to.push_back(std::move(step));
    from.pop_back();
    Trim();
    return outcome;
}

// Returns whether the cell took a new state. Cells outside the field, and cells already in that
// state, are neither recorded nor reported.
bool CStrokeRecorder::Paint(CPlayfield& field, int x, int y, CellState s)
{
    if (x < 0 || y < 0 || x >= field.m_nWidth || y >= field.m_nHeight)
        return false;
    const CellState before = field.SetCell(x, y, s);
    if (before == s)
        return false;
    // The key is the cell's place in row order, (3, 2) at width 100 being 203, so one recording
    // must stay on fields of one width. A cell met again keeps its first "before" and only its
    // "after" moves on, which leaves one entry per cell.
    const std::int64_t key = std::int64_t(y) * field.m_nWidth + x;
    const auto [it, added] = m_index.try_emplace(key, m_cells.size());
    if (added)
        m_cells.push_back(CCellChange{x, y, before, s});
    else
        m_cells[it->second].after = s;
    return true;
}

// Drops cells that ended as they began, such as one painted from 0 to 1 and back. The index holds
// positions in the cell list, so both are emptied together, ready for the next stroke.
std::vector<CCellChange> CStrokeRecorder::Take()
{
    std::vector<CCellChange> cells;
    cells.reserve(m_cells.size());
    for (const CCellChange& c : m_cells)
        if (c.before != c.after)
            cells.push_back(c);
    m_cells.clear();
    m_index.clear();
    return cells;
}
