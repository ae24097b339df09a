// The edits of a field beyond drawing strokes: the selection (a rectangle of
// cells made by a drag in Select mode or by Select All), the commands that
// act on it (or, without one, on the live cells' box), and the floating paste
// that follows the mouse until it is stamped or dropped. It also keeps
// whether the field has been changed by the user since it was opened, saved
// or newly made.
//
// The editor holds no field: every operation is handed the current one and
// returns the edit made (core/region_edit.h) for the undo history. Cell
// positions are the field's (column, row); device pixels come in only through
// the view transform given to the functions that map between the two.
//
// Pure C++: no window, no Qt.
#pragma once

#include "core/playfield.h"
#include "core/region_edit.h"
#include "platform/base/geometry.h"

#include <optional>
#include <string>
#include <utility>

class CViewTransform;

// What a left drag of the mouse does: draw cells (the default) or select.
enum class CMouseMode
{
    Draw,
    Select,
};

// The message of a rotation refused because the turned cells would leave the
// field.
extern const char* const kTurnDoesNotFitText;

// The rectangle of device pixels that `cells` cover in `view`: from half a gap
// before the first centre to half a gap after the last, on each axis (the
// area CellAt answers with these cells). Empty for empty cells.
[[nodiscard]] CRect CellsToPixels(const CViewTransform& view, const CRect& cells);

class CFieldEditor
{
public:
    [[nodiscard]] CMouseMode MouseMode() const { return m_mouseMode; }
    void SetMouseMode(CMouseMode mode) { m_mouseMode = mode; }

    // ---- The selection ---------------------------------------------------
    [[nodiscard]] bool HasSelection() const { return !m_selection.IsRectEmpty(); }
    // The selected cells; empty when there is no selection.
    [[nodiscard]] const CRect& Selection() const { return m_selection; }
    // Selects `cells` clipped to the field (nothing left: no selection).
    void Select(const CPlayfield& field, const CRect& cells);
    void SelectAll(const CPlayfield& field);
    void RemoveSelection() { m_selection = {}; }
    // "Selection 12 × 7" (width × height in cells), empty without a selection.
    [[nodiscard]] std::string SelectionText() const;

    // A press of the left button in Select mode on `cell` (none: off the
    // field) starts a drag there. A drag to another cell selects the cells
    // between the two corners; a release where the press was, outside the
    // selection, removes it. Each returns whether the selection changed.
    bool PressAt(const CPlayfield& field, std::optional<CPoint> cell);
    bool DragTo(const CPlayfield& field, std::optional<CPoint> cell);
    bool Release();
    [[nodiscard]] bool IsDragging() const { return m_dragFrom.has_value(); }

    // What the selection commands act on: the selection, or without one the
    // box of the field's live cells (empty on an empty field).
    [[nodiscard]] CRect EditArea(const CPlayfield& field) const;

    // The selection commands. Each returns the edit made for the undo
    // history (empty when there was nothing to act on).
    CRegionEdit ClearSelection(CPlayfield& field);
    CRegionEdit ClearOutside(CPlayfield& field);
    CRegionEdit FillRandom(CPlayfield& field, int draws, const CRandomSource& source);
    // Turns the edit area in place; the selection moves with the cells. Returns
    // nothing, having changed nothing, when the turned cells would leave the
    // field (kTurnDoesNotFitText).
    std::optional<CRegionEdit> Turn(CPlayfield& field, CTurn turn);
    // The cells of the edit area, for Copy and Cut.
    [[nodiscard]] CCellBlock CopyArea(const CPlayfield& field) const;

    // ---- The floating paste ------------------------------------------------
    [[nodiscard]] bool IsPasting() const { return m_paste.has_value(); }
    // Floats `block` centred on `centre` (a cell, which may lie off the
    // field); the selection is removed.
    void BeginPaste(CCellBlock block, CPoint centre);
    // Centres the floating block on `cell`.
    void MovePasteTo(CPoint cell);
    // Moves the floating block by (dx, dy) cells.
    void MovePasteBy(int dx, int dy);
    // Turns the floating block about its centre.
    void TurnPaste(CTurn turn);
    // The floating block and the cells it covers.
    [[nodiscard]] const CCellBlock& PasteBlock() const;
    [[nodiscard]] CRect PasteRect() const;
    // Stamps the floating block in the paste mode and ends the paste.
    CRegionEdit StampPaste(CPlayfield& field);
    void DropPaste() { m_paste.reset(); }
    // Paste reads the clipboard as a new field would be made from it; while
    // this request stands, the field made floats instead of replacing the
    // current one. Taking the request ends it.
    void RequestFloatingPaste(bool request) { m_bFloatRequested = request; }
    [[nodiscard]] bool TakeFloatingPasteRequest()
    {
        return std::exchange(m_bFloatRequested, false);
    }
    [[nodiscard]] CStampMode PasteMode() const { return m_pasteMode; }
    void SetPasteMode(CStampMode mode) { m_pasteMode = mode; }

    // A new field took the old one's place: no selection, no paste, and the
    // field counts as unchanged.
    void OnFieldReplaced();

    // ---- Whether the user changed the field ---------------------------------
    [[nodiscard]] bool IsChanged() const { return m_bChanged; }
    // An edit was made (a stroke, a stamp, Clear, Cut, a fill, a turn, Undo
    // or Redo of one).
    void MarkChanged() { m_bChanged = true; }
    // The field was saved, opened or newly made.
    void MarkUnchanged() { m_bChanged = false; }

private:
    struct CPaste
    {
        CCellBlock block;
        CPoint at; // the block's top left cell
    };

    CMouseMode m_mouseMode = CMouseMode::Draw;
    CRect m_selection;
    std::optional<CPoint> m_dragFrom;
    bool m_bDragMoved = false;
    std::optional<CPaste> m_paste;
    CStampMode m_pasteMode = CStampMode::Or;
    bool m_bFloatRequested = false;
    bool m_bChanged = false;
};
