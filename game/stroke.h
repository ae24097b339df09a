// A stroke drawn with the mouse: the cells on the lines from one mouse
// position to the next take one state, and what they held before is recorded
// for Undo.
//
// Pure C++: no window, no Qt.
#pragma once

#include "core/playfield.h"
#include "game/undo_stack.h"
#include "platform/base/geometry.h"

#include <vector>

class CViewTransform;

class CStroke
{
public:
    // Starts a stroke that gives cells `state`, at `at` (device pixels).
    void Begin(CellState state, CPoint at);
    // Paints the cells of `field` between the last position and `to` (cells
    // under the line as `view` shows them); returns the cells that changed.
    // Nothing while no stroke is being drawn.
    std::vector<CPoint> To(CPlayfield& field, const CViewTransform& view, CPoint to);
    // Ends the stroke: the cells it changed, with their states before and
    // after (none when it changed nothing).
    [[nodiscard]] std::vector<CCellChange> End();
    [[nodiscard]] bool IsActive() const { return m_bActive; }

private:
    CStrokeRecorder m_recorder;
    bool m_bActive = false;
    CellState m_nState = kCellAlive;
    CPoint m_last;
};
