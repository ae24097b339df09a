// The cell renderer's passes and the painter of single cells they share.
#include "render/cell_renderer.h"

#include "core/playfield.h"
#include "platform/base/render_target.h"
#include "render/cell_lattice.h"
#include "render/view_transform.h"

#include <algorithm>
#include <vector>

namespace
{

// The grey outside the field when zoomed.
constexpr BYTE kOutsideGrey = 232;
// The grey of the grid lines between cells: lighter than the field's edge
// (state 1's grey, 180), darker than the outside.
constexpr BYTE kGridGrey = 218;

// Paints single cells of one pass.
class CCellPainter
{
public:
    CCellPainter(CRenderTarget& target, CD2DSolidColorBrush* const* brushes, int radius,
                 bool antialias, bool squareErase = false)
        : m_target(target), m_brushes(brushes), m_nRadius(radius), m_fRadius(float(radius)),
          m_bAntialias(antialias), m_bSquareErase(squareErase)
    {
    }

    // A cell of a full redraw: its circle, white ones included.
    void PaintWhole(CellState s, int x, int y) const
    {
        if (s <= kCellLastFading && m_brushes[s] != nullptr)
            m_target.FillEllipse(Circle(x, y), *m_brushes[s]);
    }

    // A cell of an incremental frame. State 24 erases the whole square, which
    // takes the antialiased rim of the previous circle with it; a fresh death
    // first covers the red rim of the living circle with a white outline,
    // unless `outline` is false. A painter that erases squares erases the
    // square there instead: the outline reaches half a pixel beyond it, onto
    // the grid line between two cells.
    void PaintChange(CellState s, int x, int y, bool outline) const
    {
        if (s > kCellLastFading || m_brushes[s] == nullptr || m_brushes[kCellLastFading] == nullptr)
            return;
        if (s == kCellLastFading)
        {
            EraseSquare(x, y);
            return;
        }
        if (s == 1 && m_bAntialias && outline)
        {
            if (m_bSquareErase)
                EraseSquare(x, y);
            else
                m_target.DrawEllipse(Circle(x, y), *m_brushes[kCellLastFading], 1.0f);
        }
        m_target.FillEllipse(Circle(x, y), *m_brushes[s]);
    }

    // The cell's square, from (x - r, y - r) to (x + r, y + r), filled white.
    void EraseSquare(int x, int y) const
    {
        m_target.FillRectangle(CD2DRectF(float(x - m_nRadius), float(y - m_nRadius),
                                         float(x + m_nRadius), float(y + m_nRadius)),
                               *m_brushes[kCellLastFading]);
    }

private:
    [[nodiscard]] CD2DEllipse Circle(int x, int y) const
    {
        return CD2DEllipse{CD2DPointF{float(x), float(y)}, m_fRadius, m_fRadius};
    }

    CRenderTarget& m_target;
    CD2DSolidColorBrush* const* m_brushes;
    int m_nRadius;
    float m_fRadius;
    bool m_bAntialias;
    bool m_bSquareErase;
};

CD2DRectF BitmapRect(const CRect& client)
{
    return CD2DRectF(float(client.left + 2), float(client.top + 2), float(client.right - 2),
                     float(client.bottom - 2));
}

D2DInterpolation BitmapInterpolation(bool antialias)
{
    return antialias ? D2DInterpolation::Linear : D2DInterpolation::NearestNeighbor;
}

// The cells a pass visits, columns [cells.left, cells.right) and rows
// [cells.top, cells.bottom), with their centres: the whole lattice of a
// client rectangle, or the visible part of a zoomed view.
struct CCellGrid
{
    CRect cells;
    std::vector<int> xs;
    std::vector<int> ys;

    [[nodiscard]] int X(int k) const { return xs[std::size_t(k - cells.left)]; }
    [[nodiscard]] int Y(int i) const { return ys[std::size_t(i - cells.top)]; }
};

CCellGrid LatticeGrid(const CPlayfield& playfield, const CRect& client)
{
    return {CRect{0, 0, std::max(playfield.m_nWidth, 0), std::max(playfield.m_nHeight, 0)},
            LatticeCentres(client.left, client.Width(), playfield.m_nWidth),
            LatticeCentres(client.top, client.Height(), playfield.m_nHeight)};
}

CCellGrid ViewGrid(const CPlayfield& playfield, const CViewTransform& view, int radius)
{
    if (view.IsFit())
        return LatticeGrid(playfield, view.Client());
    CCellGrid grid;
    grid.cells = view.VisibleCells(radius);
    for (int k = grid.cells.left; k < grid.cells.right; ++k)
        grid.xs.push_back(view.CentreX(k));
    for (int i = grid.cells.top; i < grid.cells.bottom; ++i)
        grid.ys.push_back(view.CentreY(i));
    return grid;
}

void PaintAll(const CPlayfield& playfield, const CCellGrid& grid, const CCellPainter& painter)
{
    for (int i = grid.cells.top; i < grid.cells.bottom; ++i)
    {
        const CellState* row = playfield.m_current[std::size_t(i)];
        for (int k = grid.cells.left; k < grid.cells.right; ++k)
            if (row[k] != kCellEmpty)
                painter.PaintWhole(row[k], grid.X(k), grid.Y(i));
    }
}

void PaintChanges(const CPlayfield& playfield, const CCellGrid& grid, const CCellPainter& painter)
{
    for (int i = grid.cells.top; i < grid.cells.bottom; ++i)
    {
        const CellState* now = playfield.m_current[std::size_t(i)];
        const CellState* next = playfield.m_next[std::size_t(i)];
        for (int k = grid.cells.left; k < grid.cells.right; ++k)
        {
            const CellState s = next[k];
            if (s != kCellEmpty && s != now[k])
                painter.PaintChange(s, grid.X(k), grid.Y(i), true);
        }
    }
}

void PaintChangesAround(const CPlayfield& playfield, const CCellGrid& grid,
                        const CCellPainter& painter, int radius, CRect chart)
{
    for (int i = grid.cells.top; i < grid.cells.bottom; ++i)
    {
        const CellState* now = playfield.m_current[std::size_t(i)];
        const CellState* next = playfield.m_next[std::size_t(i)];
        const int y = grid.Y(i);
        for (int k = grid.cells.left; k < grid.cells.right; ++k)
        {
            const CellState s = next[k];
            if (s == kCellEmpty)
                continue;
            const int x = grid.X(k);
            // Cells under the chart were covered by its white fill and are
            // painted whole again, without the outline that would stand out
            // through the translucent chart.
            const bool underChart =
                IntersectRect(CRect{x - radius, y - radius, x + radius + 1, y + radius + 1}, chart);
            if (s == now[k] && !underChart)
                continue;
            painter.PaintChange(s, x, y, !underChart);
        }
    }
}

// The grid lines between the cells inside `area`, when the view shows them:
// one-pixel columns and rows on the pixel before each boundary of FieldRect,
// which lies between the circles (and on the last pixel of a mirror's cell).
void PaintGridLines(CRenderTarget& target, const CViewTransform& view, const CRect& area)
{
    if (!view.ShowsGridLines())
        return;
    const CRect field = view.FieldRect();
    const CD2DSolidColorBrush grid(kGridGrey, kGridGrey, kGridGrey, 255);
    const CRect cells = view.VisibleCells(0);
    std::vector<CD2DRectF> lines;
    const auto add = [&](const CRect& r)
    {
        CRect cut;
        if (IntersectRect(r, area, &cut))
            lines.emplace_back(cut);
    };
    for (int k = std::max(cells.left, 1); k < std::min(cells.right + 1, view.Columns()); ++k)
    {
        const int x = view.GridLineX(k);
        add(CRect{x, field.top, x + 1, field.bottom});
    }
    for (int i = std::max(cells.top, 1); i < std::min(cells.bottom + 1, view.Rows()); ++i)
    {
        const int y = view.GridLineY(i);
        add(CRect{field.left, y, field.right, y + 1});
    }
    if (!lines.empty())
        target.FillRectangles(lines, grid);
}

// The ground of a zoomed view inside `area` (device pixels): light grey
// outside the field, white on it and, with `lines`, the field's edge as a
// one-pixel grey frame around FieldRect and, when the view shows them, the
// grid lines between the cells. Everything lies on whole pixels and between
// the cells' circles.
void PaintGround(CRenderTarget& target, const CViewTransform& view,
                 CD2DSolidColorBrush* const* brushes, const CRect& area, bool lines)
{
    if (area.IsRectEmpty())
        return;
    const CRect field = view.FieldRect();
    CRect inside;
    IntersectRect(field, area, &inside);
    const bool whole = area == view.Client();
    const CD2DSolidColorBrush outside(kOutsideGrey, kOutsideGrey, kOutsideGrey, 255);
    // Most zoomed views show no outside at all, and a clear is the cheapest
    // way to paint the whole surface, so such a view is cleared white only.
    if (whole)
    {
        if (inside == area)
            target.Clear(255, 255, 255, 255);
        else
            target.Clear(kOutsideGrey, kOutsideGrey, kOutsideGrey, 255);
    }
    else if (!(inside == area))
    {
        target.FillRectangle(CD2DRectF(area), outside);
    }
    if (brushes == nullptr || brushes[kCellLastFading] == nullptr)
        return;
    if (!inside.IsRectEmpty() && !(whole && inside == area))
        target.FillRectangle(CD2DRectF(inside), *brushes[kCellLastFading]);
    // One-pixel lines as fills of whole pixels, cut to the area.
    const auto line = [&](const CRect& r, const CD2DSolidColorBrush& brush)
    {
        CRect cut;
        if (IntersectRect(r, area, &cut))
            target.FillRectangle(CD2DRectF(cut), brush);
    };
    if (!lines)
        return;
    PaintGridLines(target, view, area);
    if (brushes[1] != nullptr)
    {
        const CRect frame{field.left - 1, field.top - 1, field.right + 1, field.bottom + 1};
        line(CRect{frame.left, frame.top, frame.right, field.top}, *brushes[1]);
        line(CRect{frame.left, field.bottom, frame.right, frame.bottom}, *brushes[1]);
        line(CRect{frame.left, field.top, field.left, field.bottom}, *brushes[1]);
        line(CRect{field.right, field.top, frame.right, field.bottom}, *brushes[1]);
    }
}

// The painter of a pass through the view: with grid lines shown, a fresh
// death erases its square rather than drawing the outline over the grid.
CCellPainter Painter(CRenderTarget& target, const CViewTransform& view,
                     CD2DSolidColorBrush* const* brushes, int radius, bool antialias)
{
    return CCellPainter(target, brushes, radius, antialias, view.ShowsGridLines());
}

// Where the mirror goes: inside a 2-pixel border at the fit zoom, over the
// field's cells when zoomed.
CD2DRectF MirrorRect(const CViewTransform& view)
{
    return view.IsFit() ? BitmapRect(view.Client()) : CD2DRectF(view.FieldRect());
}

// Zoomed in to two pixels a cell and more, the mirror's cells are squares of
// their own: linear scaling would only blur their edges.
D2DInterpolation MirrorInterpolation(const CViewTransform& view, bool antialias)
{
    return BitmapInterpolation(antialias && (view.IsFit() || view.Pitch() < 2.0));
}

// The mirror over the cells of the view, and zoomed the grid lines over it.
void PaintMirror(const CPlayfield& playfield, CRenderTarget& target, const CViewTransform& view,
                 bool antialias)
{
    target.DrawBitmap(*playfield.m_hBitmap, MirrorRect(view), 1.0f,
                      MirrorInterpolation(view, antialias));
    PaintGridLines(target, view, view.Client());
}

} // namespace

void DrawAll(const CPlayfield& playfield, CRenderTarget& target, CRect client,
             CD2DSolidColorBrush* const* brushes, int radius, bool antialias)
{
    target.Clear(255, 255, 255, 255);
    if (playfield.m_hBitmap != nullptr)
    {
        // The mirror holds the generation drawn last; a full redraw shows it
        // as it is.
        target.DrawBitmap(*playfield.m_hBitmap, BitmapRect(client), 1.0f,
                          BitmapInterpolation(antialias));
        return;
    }
    if (brushes == nullptr)
        return;
    PaintAll(playfield, LatticeGrid(playfield, client),
             CCellPainter(target, brushes, radius, antialias));
}

void DrawChanges(const CPlayfield& playfield, CRenderTarget& target, CRect client,
                 CD2DSolidColorBrush* const* brushes, int radius, bool antialias)
{
    if (brushes == nullptr)
        return;
    PaintChanges(playfield, LatticeGrid(playfield, client),
                 CCellPainter(target, brushes, radius, antialias));
}

void DrawChangesAround(const CPlayfield& playfield, CRenderTarget& target, CRect client,
                       CD2DSolidColorBrush* const* brushes, int radius, bool antialias, CRect chart)
{
    if (brushes == nullptr)
        return;
    PaintChangesAround(playfield, LatticeGrid(playfield, client),
                       CCellPainter(target, brushes, radius, antialias), radius, chart);
}

void DrawBitmap(CPlayfield& playfield, CRenderTarget& target, CRect client, bool antialias)
{
    if (playfield.m_hBitmap == nullptr)
        return;
    playfield.UpdateBitmap();
    // Nothing is cleared: the 2-pixel border keeps the white of the last full
    // redraw.
    target.DrawBitmap(*playfield.m_hBitmap, BitmapRect(client), 1.0f,
                      BitmapInterpolation(antialias));
}

void DrawAll(const CPlayfield& playfield, CRenderTarget& target, const CViewTransform& view,
             CD2DSolidColorBrush* const* brushes, int radius, bool antialias)
{
    const int r = view.Radius(radius);
    if (view.IsFit())
    {
        DrawAll(playfield, target, view.Client(), brushes, r, antialias);
        return;
    }
    const bool circles = playfield.m_hBitmap == nullptr;
    PaintGround(target, view, brushes, view.Client(), circles);
    if (!circles)
    {
        PaintMirror(playfield, target, view, antialias);
        return;
    }
    if (brushes == nullptr)
        return;
    PaintAll(playfield, ViewGrid(playfield, view, r), Painter(target, view, brushes, r, antialias));
}

void DrawChanges(const CPlayfield& playfield, CRenderTarget& target, const CViewTransform& view,
                 CD2DSolidColorBrush* const* brushes, int radius, bool antialias)
{
    if (brushes == nullptr)
        return;
    const int r = view.Radius(radius);
    PaintChanges(playfield, ViewGrid(playfield, view, r),
                 Painter(target, view, brushes, r, antialias));
}

void DrawChangesAround(const CPlayfield& playfield, CRenderTarget& target,
                       const CViewTransform& view, CD2DSolidColorBrush* const* brushes, int radius,
                       bool antialias, CRect chart)
{
    if (brushes == nullptr)
        return;
    const int r = view.Radius(radius);
    // Zoomed, the ground beneath the chart (the outside, the edge, the grid)
    // is laid again before its cells.
    if (!view.IsFit())
    {
        CRect area;
        IntersectRect(chart, view.Client(), &area);
        PaintGround(target, view, brushes, area, true);
    }
    PaintChangesAround(playfield, ViewGrid(playfield, view, r),
                       Painter(target, view, brushes, r, antialias), r, chart);
}

void DrawBitmap(CPlayfield& playfield, CRenderTarget& target, const CViewTransform& view,
                bool antialias)
{
    if (playfield.m_hBitmap == nullptr)
        return;
    playfield.UpdateBitmap();
    PaintMirror(playfield, target, view, antialias);
}

void DrawCells(const CPlayfield& playfield, CRenderTarget& target, const CViewTransform& view,
               const std::vector<CPoint>& cells, CD2DSolidColorBrush* const* brushes, int radius,
               bool antialias)
{
    if (playfield.m_hBitmap != nullptr)
    {
        PaintMirror(playfield, target, view, antialias);
        return;
    }
    if (brushes == nullptr || brushes[kCellLastFading] == nullptr)
        return;
    const int r = view.Radius(radius);
    const CCellPainter painter = Painter(target, view, brushes, r, antialias);
    const CRect visible = view.VisibleCells(r);
    for (const CPoint& c : cells)
    {
        if (c.x < visible.left || c.x >= visible.right || c.y < visible.top ||
            c.y >= visible.bottom)
            continue;
        const int x = view.CentreX(c.x);
        const int y = view.CentreY(c.y);
        // The square takes the old circle with its rim; the new one goes on
        // white.
        painter.PaintChange(kCellLastFading, x, y, false);
        const CellState s = playfield.m_current[std::size_t(c.y)][c.x];
        if (s < kCellLastFading)
            painter.PaintWhole(s, x, y);
    }
}

void DrawCellsUnder(const CPlayfield& playfield, CRenderTarget& target, const CViewTransform& view,
                    CRect area, CD2DSolidColorBrush* const* brushes, int radius, bool antialias)
{
    if (playfield.m_hBitmap != nullptr || brushes == nullptr ||
        brushes[kCellLastFading] == nullptr || area.IsRectEmpty())
        return;
    if (view.IsFit())
    {
        target.FillRectangle(CD2DRectF(area), *brushes[kCellLastFading]);
    }
    else
    {
        CRect ground;
        IntersectRect(area, view.Client(), &ground);
        PaintGround(target, view, brushes, ground, true);
    }
    const int r = view.Radius(radius);
    const CCellGrid grid = ViewGrid(playfield, view, r);
    const CCellPainter painter = Painter(target, view, brushes, r, antialias);
    for (int i = grid.cells.top; i < grid.cells.bottom; ++i)
    {
        const int y = grid.Y(i);
        if (y + r + 1 <= area.top || y - r >= area.bottom)
            continue;
        const CellState* row = playfield.m_current[std::size_t(i)];
        for (int k = grid.cells.left; k < grid.cells.right; ++k)
        {
            const int x = grid.X(k);
            if (row[k] != kCellEmpty &&
                IntersectRect(CRect{x - r, y - r, x + r + 1, y + r + 1}, area))
                painter.PaintChange(row[k], x, y, false);
        }
    }
}
