// The cell renderer's passes and the painter of single cells they share.
#include "render/cell_renderer.h"

#include "core/playfield.h"
#include "platform/base/render_target.h"
#include "render/cell_lattice.h"

#include <vector>

namespace
{

// Paints single cells of one pass.
class CCellPainter
{
public:
    CCellPainter(CRenderTarget& target, CD2DSolidColorBrush* const* brushes, int radius,
                 bool antialias)
        : m_target(target), m_brushes(brushes), m_nRadius(radius), m_fRadius(float(radius)),
          m_bAntialias(antialias)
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
    // unless `outline` is false.
    void PaintChange(CellState s, int x, int y, bool outline) const
    {
        if (s > kCellLastFading || m_brushes[s] == nullptr || m_brushes[kCellLastFading] == nullptr)
            return;
        if (s == kCellLastFading)
        {
            m_target.FillRectangle(CD2DRectF(float(x - m_nRadius), float(y - m_nRadius),
                                             float(x + m_nRadius), float(y + m_nRadius)),
                                   *m_brushes[kCellLastFading]);
            return;
        }
        if (s == 1 && m_bAntialias && outline)
            m_target.DrawEllipse(Circle(x, y), *m_brushes[kCellLastFading], 1.0f);
        m_target.FillEllipse(Circle(x, y), *m_brushes[s]);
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
    const std::vector<int> xs = LatticeCentres(client.left, client.Width(), playfield.m_nWidth);
    const std::vector<int> ys = LatticeCentres(client.top, client.Height(), playfield.m_nHeight);
    const CCellPainter painter(target, brushes, radius, antialias);
    for (int i = 0; i < playfield.m_nHeight; ++i)
    {
        const CellState* row = playfield.m_current[std::size_t(i)];
        for (int k = 0; k < playfield.m_nWidth; ++k)
            if (row[k] != kCellEmpty)
                painter.PaintWhole(row[k], xs[std::size_t(k)], ys[std::size_t(i)]);
    }
}

void DrawChanges(const CPlayfield& playfield, CRenderTarget& target, CRect client,
                 CD2DSolidColorBrush* const* brushes, int radius, bool antialias)
{
    if (brushes == nullptr)
        return;
    const std::vector<int> xs = LatticeCentres(client.left, client.Width(), playfield.m_nWidth);
    const std::vector<int> ys = LatticeCentres(client.top, client.Height(), playfield.m_nHeight);
    const CCellPainter painter(target, brushes, radius, antialias);
    for (int i = 0; i < playfield.m_nHeight; ++i)
    {
        const CellState* now = playfield.m_current[std::size_t(i)];
        const CellState* next = playfield.m_next[std::size_t(i)];
        for (int k = 0; k < playfield.m_nWidth; ++k)
        {
            const CellState s = next[k];
            if (s != kCellEmpty && s != now[k])
                painter.PaintChange(s, xs[std::size_t(k)], ys[std::size_t(i)], true);
        }
    }
}

void DrawChangesAround(const CPlayfield& playfield, CRenderTarget& target, CRect client,
                       CD2DSolidColorBrush* const* brushes, int radius, bool antialias, CRect chart)
{
    if (brushes == nullptr)
        return;
    const std::vector<int> xs = LatticeCentres(client.left, client.Width(), playfield.m_nWidth);
    const std::vector<int> ys = LatticeCentres(client.top, client.Height(), playfield.m_nHeight);
    const CCellPainter painter(target, brushes, radius, antialias);
    for (int i = 0; i < playfield.m_nHeight; ++i)
    {
        const CellState* now = playfield.m_current[std::size_t(i)];
        const CellState* next = playfield.m_next[std::size_t(i)];
        const int y = ys[std::size_t(i)];
        for (int k = 0; k < playfield.m_nWidth; ++k)
        {
            const CellState s = next[k];
            if (s == kCellEmpty)
                continue;
            const int x = xs[std::size_t(k)];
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
