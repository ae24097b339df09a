// The cell renderer: the passes that paint a playfield on a render target, as
// circles at the lattice centres (render/cell_lattice.h) or as the scaled
// bitmap mirror. The view picks the pass: DrawAll for a full redraw, one of
// the others for an incremental frame between m_current and m_next.
//
// Brushes are indexed by CellState 0 ... 24 (a null table draws no cells);
// `radius` is the circle radius in pixels and `client` the rectangle the
// playfield fills. The circles and squares are antialiased when `antialias` is
// set, and the mirror is scaled linearly then, else by nearest neighbour.
#pragma once

#include "platform/base/geometry.h"

#include <vector>

class CPlayfield;
class CViewTransform;
class CRenderTarget;
class CD2DSolidColorBrush;

// The full redraw: clears to white, then draws the mirror when the playfield
// has one (the generation drawn last, as it is), else a circle for every
// non-empty cell of m_current.
void DrawAll(const CPlayfield& playfield, CRenderTarget& target, CRect client,
             CD2DSolidColorBrush* const* brushes, int radius, bool antialias);

// An incremental frame: paints every non-empty cell of m_next whose state
// differs from m_current. State 24 erases the cell's square; a fresh death
// first covers the living circle's red rim with a white outline when
// antialiased.
void DrawChanges(const CPlayfield& playfield, CRenderTarget& target, CRect client,
                 CD2DSolidColorBrush* const* brushes, int radius, bool antialias);

// DrawChanges with the chart shown: cells whose square meets `chart` were
// covered by its white fill and are painted whole again, changed or not, and
// without the outline.
void DrawChangesAround(const CPlayfield& playfield, CRenderTarget& target, CRect client,
                       CD2DSolidColorBrush* const* brushes, int radius, bool antialias,
                       CRect chart);

// An incremental frame of a playfield with a mirror: copies m_next into the
// mirror (UpdateBitmap) and draws it inside a 2-pixel border, clearing
// nothing. Does nothing without a mirror.
void DrawBitmap(CPlayfield& playfield, CRenderTarget& target, CRect client, bool antialias);

// The passes through the view transform (render/view_transform.h), all with
// the circle radius view.Radius(radius), which no circle's square exceeds
// into a neighbour's: at the fit zoom exactly the passes above on
// view.Client(); zoomed, the cells that reach into the client rectangle, at
// the transform's centres. The zoomed full redraw paints the outside of the
// field light grey, its edge as a one-pixel grey frame and, when the view
// shows them, light grey grid lines between the cells, before the cells; a
// zoomed DrawChangesAround lays that ground again beneath the chart. With
// grid lines shown a fresh death erases its square instead of the outline,
// which would reach onto the line. The mirror is drawn over the field's
// cells, by nearest neighbour from two pixels a cell on, and the grid lines,
// when shown, over it.
void DrawAll(const CPlayfield& playfield, CRenderTarget& target, const CViewTransform& view,
             CD2DSolidColorBrush* const* brushes, int radius, bool antialias);
void DrawChanges(const CPlayfield& playfield, CRenderTarget& target, const CViewTransform& view,
                 CD2DSolidColorBrush* const* brushes, int radius, bool antialias);
void DrawChangesAround(const CPlayfield& playfield, CRenderTarget& target,
                       const CViewTransform& view, CD2DSolidColorBrush* const* brushes, int radius,
                       bool antialias, CRect chart);
void DrawBitmap(CPlayfield& playfield, CRenderTarget& target, const CViewTransform& view,
                bool antialias);

// After an edit of m_current: repaints the listed cells (column x, row y)
// that are in view, each square erased white and its circle drawn on it;
// with a mirror, draws the mirror as it is (the edits are already in it).
void DrawCells(const CPlayfield& playfield, CRenderTarget& target, const CViewTransform& view,
               const std::vector<CPoint>& cells, CD2DSolidColorBrush* const* brushes, int radius,
               bool antialias);

// Fills `area` white (zoomed, lays the ground there) and paints whole,
// without the outline, every non-empty cell of m_current whose square meets
// it: the ground of a chart drawn again over unchanged cells. Does nothing
// with a mirror, which is drawn whole.
void DrawCellsUnder(const CPlayfield& playfield, CRenderTarget& target, const CViewTransform& view,
                    CRect area, CD2DSolidColorBrush* const* brushes, int radius, bool antialias);
