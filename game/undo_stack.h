// The game's edit history: Undo and Redo take back and re-apply drawing
// strokes, edits of a rectangle (selection commands, stamps, turns, fills;
// core/region_edit.h) and whole-field changes (Clear, Cut, Paste, Open, New),
// and the Reset point of a game is kept the same way.
//
// A stroke is kept as the list of cells it changed, each with its state
// before and after, and is undone in place on the current playfield. A
// whole-field change is kept as a snapshot of the field to go back to: the
// current generation's cells, packed as runs of equal states, with the
// counters, the population history and the view's state that goes with the
// field (pattern path, size options). Undoing a snapshot step takes a
// snapshot of the field it replaces, which Redo then brings back.
//
// Bounds: at most kMaxUndoSteps steps and kMaxUndoBytes bytes of stored steps,
// Undo and Redo sides together. A new step drops the oldest undo steps (and
// then the redo steps) until both bounds hold again; the newest step always
// stays. A snapshot costs at most one byte per cell plus its history (a
// 2500 x 2500 field: 6.25 MB at worst, far less for a sparse field), so at
// least 20 steps of the largest field fit.
//
// Pure C++: no window, no Qt.
#pragma once

#include "core/playfield.h"
#include "core/region_edit.h"
#include "platform/base/geometry.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

constexpr std::size_t kMaxUndoSteps = 100;
constexpr std::size_t kMaxUndoBytes = std::size_t(160) << 20; // 160 MiB

// One cell of a stroke.
struct CCellChange
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    CellState before = kCellEmpty;
    CellState after = kCellEmpty;
};

class CFieldSnapshot;

// What the game keeps of itself with a field: the pattern file the game came
// from (UTF-8, empty for a random game), the size options, the game's Reset
// point (generation 0 as it was first stepped; none before that), and
// whether the field had changes of the user's, so that a game brought back
// by Undo or Redo is marked changed only when it was.
struct CViewFieldState
{
    std::string strPath;
    std::int32_t nWidth = 0;
    std::int32_t nHeight = 0;
    std::shared_ptr<const CFieldSnapshot> pResetPoint;
    bool bChanged = false;
    friend bool operator==(const CViewFieldState&, const CViewFieldState&) = default;
};

class CFieldSnapshot
{
public:
    // Packs the current generation of `field` with its counters and history.
    CFieldSnapshot(const CPlayfield& field, CViewFieldState view);

    // A new playfield holding the snapshot (current generation, generation
    // number, population, maximum, history), with a mirror in line with the
    // cells when withBitmap is set. Throws as the CPlayfield constructor.
    [[nodiscard]] std::unique_ptr<CPlayfield> Restore(bool withBitmap) const;

    [[nodiscard]] const CViewFieldState& ViewState() const { return m_view; }
    [[nodiscard]] int Width() const { return m_nWidth; }
    [[nodiscard]] int Height() const { return m_nHeight; }
    [[nodiscard]] std::int32_t Generation() const { return m_nGeneration; }
    // Bytes held (packed cells and history, and the Reset point's, counted
    // for each snapshot that holds it).
    [[nodiscard]] std::size_t Bytes() const;

private:
    CViewFieldState m_view;
    std::int32_t m_nWidth = 0;
    std::int32_t m_nHeight = 0;
    std::int32_t m_nGeneration = 0;
    std::uint32_t m_nPopulation = 0;
    std::uint32_t m_nMaxPopulation = 0;
    std::int32_t m_nHistoryFirst = 0;
    std::vector<std::uint32_t> m_history;
    std::vector<std::uint8_t> m_packed;
    CRule m_rule;
    CTopology m_topology = CTopology::Bounded;
};

// What Undo or Redo did, for the game model to finish: a stroke was applied in place
// to the playfield given (its cells listed for the redraw); a whole field is
// to be installed from `field` (already built) with its view state.
struct CUndoOutcome
{
    enum class Kind
    {
        None,
        Stroke,
        Field,
    };
    Kind kind = Kind::None;
    // Whether the game the step leaves has changes of the user's since it
    // was opened or saved: a field brought back has its own changed state,
    // an edit taken back or made again the state it had then (or changes,
    // once a save came between).
    bool bChanged = true;
    std::vector<CPoint> cells;
    // A Kind::Stroke step too large to list its cells (a large edit of a
    // rectangle): the whole picture is to be redrawn.
    bool bRedrawAll = false;
    std::unique_ptr<CPlayfield> field;
    CViewFieldState view;
};

class CUndoStack
{
public:
    // Records a stroke (empty ones are ignored), made on a game that had
    // changes before it or not; the redo side is cleared.
    void PushStroke(std::vector<CCellChange> cells, bool changedBefore = true);
    // Records the field as it was before a whole-field change; the redo side
    // is cleared.
    void PushField(std::unique_ptr<CFieldSnapshot> before);
    // Records an edit of a rectangle, made in place (empty ones are ignored)
    // on a game that had changes before it or not; the redo side is cleared.
    void PushRegion(CRegionEdit edit, bool changedBefore = true);
    // The game was saved: only a step back to the present brings back an
    // unchanged game.
    void MarkSaved();
    void Clear();

    [[nodiscard]] bool CanUndo() const { return !m_undo.empty(); }
    [[nodiscard]] bool CanRedo() const { return !m_redo.empty(); }
    [[nodiscard]] std::size_t UndoCount() const { return m_undo.size(); }
    [[nodiscard]] std::size_t RedoCount() const { return m_redo.size(); }
    [[nodiscard]] std::size_t Bytes() const { return m_nBytes; }

    // Takes back the newest step. A stroke's cells get their before states
    // in `field`, and a rectangle's edit is taken back in place (both as
    // Kind::Stroke, with the cells to redraw); a snapshot step builds the field it holds
    // (withBitmap as CFieldSnapshot::Restore) and keeps a snapshot of `field` with `view` for Redo.
    // Returns Kind::None when there is nothing to undo. When the field cannot be built the
    // exception leaves and the history is as it was.
    CUndoOutcome Undo(CPlayfield& field, const CViewFieldState& view, bool withBitmap);
    // Re-applies the step last undone, the same way.
    CUndoOutcome Redo(CPlayfield& field, const CViewFieldState& view, bool withBitmap);

private:
    struct CStep
    {
        std::vector<CCellChange> cells;
        std::unique_ptr<CFieldSnapshot> snapshot;
        std::optional<CRegionEdit> region;
        // The changed state of the game before the edit (a snapshot's: of
        // the field it holds), and for a stroke or a rectangle after it.
        bool bChangedBefore = true;
        bool bChangedAfter = true;
        [[nodiscard]] std::size_t Bytes() const;
    };

    void Push(CStep step);
    // Moves the newest step of `from` to `to`, applied to `field`.
    CUndoOutcome Move(std::deque<CStep>& from, std::deque<CStep>& to, CPlayfield& field,
                      const CViewFieldState& view, bool withBitmap, bool undo);
    void Trim();

    std::deque<CStep> m_undo;
    std::deque<CStep> m_redo;
    std::size_t m_nBytes = 0;
};

// Collects the cells of a stroke as it is drawn: a cell met again keeps its
// first before state and takes the latest after state.
class CStrokeRecorder
{
public:
    // Sets (x, y) of `field` to `s` and records the change; returns whether
    // the cell changed.
    bool Paint(CPlayfield& field, int x, int y, CellState s);
    [[nodiscard]] bool IsEmpty() const { return m_cells.empty(); }
    // The recorded changes, leaving the recorder empty; cells that ended
    // where they started are left out.
    [[nodiscard]] std::vector<CCellChange> Take();

private:
    std::vector<CCellChange> m_cells;
    // Index into m_cells by cell, y * width + x.
    std::unordered_map<std::int64_t, std::size_t> m_index;
};
