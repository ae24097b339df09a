#include "render/view_transform.h"

#include "render/cell_lattice.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{

// Floor division for a positive divisor: the lattice continued to negative
// indices keeps its spacing (truncation would fold k = -2 onto k = -1).
std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// Pitches compare equal within this relative tolerance (a zoom in and out
// again lands back on the fit gap up to rounding).
constexpr double kPitchTolerance = 1e-9;

} // namespace

int CViewTransform::CAxis::Centre(int k) const
{
    if (pitch <= 0.0)
    {
        if (k >= -1)
            return LatticeCentre(origin, extent, count, k);
        return origin + int(FloorDiv(std::int64_t(k + 1) * extent, std::int64_t(count) + 1));
    }
    return origin + int(std::floor(offset + double(k + 1) * pitch + 0.5));
}

int CViewTransform::CAxis::FirstAtOrAfter(int p) const
{
    // An estimate from the inverse of the exact position, then exact steps
    // over the rounded centres (a handful even for sub-pixel gaps).
    double estimate = 0.0;
    if (pitch > 0.0)
        estimate = (double(p - origin) - offset) / pitch - 1.0;
    else if (extent > 0)
        estimate = double(p - origin) * (double(count) + 1.0) / double(extent) - 1.0;
    int k = int(std::clamp(std::floor(estimate), -1e9, 1e9));
    while (Centre(k - 1) >= p)
        --k;
    while (Centre(k) < p)
        ++k;
    return k;
}

int CViewTransform::CAxis::Nearest(int p) const
{
    const int above = FirstAtOrAfter(p);
    // Centre(above - 1) < p <= Centre(above); a tie goes to the later cell.
    const int k = p - Centre(above - 1) < Centre(above) - p ? above - 1 : above;
    // Below a gap of one pixel several cells share a centre pixel; one that
    // is the centre of a cell of the field belongs to the field.
    if (k < 0 && count > 0 && Centre(0) == Centre(k))
        return 0;
    if (k >= count && count > 0 && Centre(count - 1) == Centre(k))
        return count - 1;
    return k;
}

int CViewTransform::CAxis::FirstNearest(int k) const
{
    // Start at the midpoint of the two centres, then settle on the exact
    // answer of Nearest (several cells share a pixel when the gap is below
    // one).
    const int sum = Centre(k - 1) + Centre(k);
    int p = sum >= 0 ? (sum + 1) / 2 : -((-sum) / 2);
    while (Nearest(p) < k)
        ++p;
    while (Nearest(p - 1) >= k)
        --p;
    return p;
}

double CViewTransform::CAxis::FieldPosition(double p) const
{
    if (pitch > 0.0)
        return (p - double(origin) - offset) / pitch;
    if (extent <= 0)
        return 0.0;
    return (p - double(origin)) * (double(count) + 1.0) / double(extent);
}

void CViewTransform::CAxis::Hold()
{
    if (pitch <= 0.0)
    {
        offset = 0.0;
        return;
    }
    // The cells cover [offset + p/2, offset + (count + 1/2) p]; at most a
    // quarter of the extent may show the outside on either side.
    const double e = double(extent);
    const double low = 0.75 * e - (double(count) + 0.5) * pitch;
    const double high = 0.25 * e - 0.5 * pitch;
    if (low > high)
        offset = (e - (double(count) + 1.0) * pitch) / 2.0;
    else
        offset = std::clamp(offset, low, high);
}

void CViewTransform::SetLayout(const CRect& client, int columns, int rows)
{
    const bool sameField = columns == m_x.count && rows == m_y.count;
    // A window with no area (minimised, hidden) shows nothing: the zoom and
    // the picture's place wait for it to come back.
    if (client.IsRectEmpty() && sameField && !IsFit())
        return;
    const double cx = (client.left + client.right) / 2.0;
    const double cy = (client.top + client.bottom) / 2.0;
    // The field point at the old client's centre stays at the new one's.
    const double ux = m_x.FieldPosition((m_client.left + m_client.right) / 2.0);
    const double uy = m_y.FieldPosition((m_client.top + m_client.bottom) / 2.0);
    m_client = client;
    m_x.origin = client.left;
    m_x.extent = client.Width();
    m_x.count = columns;
    m_y.origin = client.top;
    m_y.extent = client.Height();
    m_y.count = rows;
    if (IsFit() || !sameField || m_fPitch <= FitPitch() * (1.0 + kPitchTolerance))
    {
        ToFit();
    }
    else
    {
        m_x.offset = cx - m_x.origin - ux * m_fPitch;
        m_y.offset = cy - m_y.origin - uy * m_fPitch;
        m_x.Hold();
        m_y.Hold();
    }
    if (m_pendingFrame && !client.IsRectEmpty() && columns == m_nPendingColumns &&
        rows == m_nPendingRows)
    {
        const CRect cells = *m_pendingFrame;
        m_pendingFrame.reset();
        Frame(cells);
    }
}

void CViewTransform::FrameWhenLaidOut(const CRect& cells, int columns, int rows)
{
    if (!m_client.IsRectEmpty() && columns == m_x.count && rows == m_y.count)
    {
        m_pendingFrame.reset();
        Frame(cells);
        return;
    }
    m_pendingFrame = cells;
    m_nPendingColumns = columns;
    m_nPendingRows = rows;
}

void CViewTransform::Fit()
{
    m_pendingFrame.reset();
    ToFit();
}

void CViewTransform::ToFit()
{
    m_fPitch = 0.0;
    m_x.pitch = m_y.pitch = 0.0;
    m_x.offset = m_y.offset = 0.0;
}

double CViewTransform::FitPitch() const
{
    if (m_x.count <= 0 || m_y.count <= 0 || m_client.IsRectEmpty())
        return 0.0;
    return std::min(double(m_x.extent) / (m_x.count + 1.0), double(m_y.extent) / (m_y.count + 1.0));
}

void CViewTransform::ApplyPitch(double pitch, double ax, double ay)
{
    const double ux = m_x.FieldPosition(ax);
    const double uy = m_y.FieldPosition(ay);
    m_fPitch = pitch;
    m_x.pitch = m_y.pitch = pitch;
    m_x.offset = ax - m_x.origin - ux * pitch;
    m_y.offset = ay - m_y.origin - uy * pitch;
    m_x.Hold();
    m_y.Hold();
}

bool CViewTransform::ZoomAt(int steps, CPoint anchor)
{
    const double fit = FitPitch();
    if (steps == 0 || fit <= 0.0)
        return false;
    const double old = IsFit() ? fit : m_fPitch;
    double pitch = std::min(old * std::pow(kZoomStepFactor, steps), kMaxPitch);
    if (pitch <= fit * (1.0 + kPitchTolerance))
    {
        if (IsFit())
            return false;
        Fit();
        return true;
    }
    if (!IsFit() && pitch == m_fPitch)
        return false;
    ApplyPitch(pitch, double(anchor.x), double(anchor.y));
    return true;
}

bool CViewTransform::Frame(const CRect& cells)
{
    const double fit = FitPitch();
    const bool wasFit = IsFit();
    const double oldPitch = m_fPitch;
    const double oldX = m_x.offset;
    const double oldY = m_y.offset;
    if (cells.IsRectEmpty() || fit <= 0.0)
    {
        Fit();
        return !wasFit;
    }
    const double columns = double(cells.Width() + 2 * kFrameMargin);
    const double rows = double(cells.Height() + 2 * kFrameMargin);
    const double pitch = std::min(
        {double(m_x.extent) / columns, double(m_y.extent) / rows, kMaxFramePitch, kMaxPitch});
    if (pitch <= fit * (1.0 + kPitchTolerance))
    {
        Fit();
        return !wasFit;
    }
    m_fPitch = pitch;
    m_x.pitch = m_y.pitch = pitch;
    // The box covers field positions [left + 1/2, right + 1/2): its middle
    // goes to the client's.
    const auto centre = [pitch](CAxis& a, int first, int end)
    {
        const double middle = (double(first) + double(end)) / 2.0 + 0.5;
        a.offset = double(a.extent) / 2.0 - middle * pitch;
        a.Hold();
    };
    centre(m_x, cells.left, cells.right);
    centre(m_y, cells.top, cells.bottom);
    return wasFit || m_fPitch != oldPitch || m_x.offset != oldX || m_y.offset != oldY;
}

bool CViewTransform::ZoomCentred(int steps)
{
    return ZoomAt(
        steps, CPoint{(m_client.left + m_client.right) / 2, (m_client.top + m_client.bottom) / 2});
}

bool CViewTransform::PanBy(int dx, int dy)
{
    if (IsFit())
        return false;
    const double x = m_x.offset;
    const double y = m_y.offset;
    m_x.offset += dx;
    m_y.offset += dy;
    m_x.Hold();
    m_y.Hold();
    return m_x.offset != x || m_y.offset != y;
}

int CViewTransform::Radius(int radius) const
{
    const double fit = FitPitch();
    if (fit <= 0.0)
        return radius;
    if (IsFit())
        return std::min(radius, LargestRadius(fit));
    const int scaled = std::max(1, int(std::lround(double(radius) * m_fPitch / fit)));
    return std::min(scaled, LargestRadius(m_fPitch));
}

CRect CViewTransform::HitRect() const
{
    if (m_x.count <= 0 || m_y.count <= 0 || m_client.IsRectEmpty())
        return {};
    if (IsFit())
        return m_client;
    const CRect field = FieldRect();
    return {field.left - 1, field.top - 1, field.right + 1, field.bottom + 1};
}

CPoint CViewTransform::NearestCell(CPoint point) const
{
    const CPoint cell{m_x.Nearest(point.x), m_y.Nearest(point.y)};
    if (!HitRect().PtInRect(point))
        return cell;
    return {std::clamp(cell.x, 0, m_x.count - 1), std::clamp(cell.y, 0, m_y.count - 1)};
}

std::optional<CPoint> CViewTransform::CellAt(CPoint point) const
{
    if (!HitRect().PtInRect(point))
        return std::nullopt;
    return NearestCell(point);
}

std::vector<CPoint> CViewTransform::CellsBetween(CPoint from, CPoint to) const
{
    std::vector<CPoint> cells;
    if (m_x.count <= 0 || m_y.count <= 0 || m_client.IsRectEmpty())
        return cells;
    for (const CPoint& c : CellLine(NearestCell(from), NearestCell(to)))
        if (c.x >= 0 && c.x < m_x.count && c.y >= 0 && c.y < m_y.count)
            cells.push_back(c);
    return cells;
}

CRect CViewTransform::VisibleCells(int radius) const
{
    if (m_x.count <= 0 || m_y.count <= 0)
        return {};
    if (IsFit())
        return {0, 0, m_x.count, m_y.count};
    // A cell is drawn when its circle reaches into [origin, origin + extent).
    const auto range = [radius](const CAxis& a, int& first, int& end)
    {
        first = std::clamp(a.FirstAtOrAfter(a.origin - radius), 0, a.count);
        end = std::clamp(a.FirstAtOrAfter(a.origin + a.extent + radius), 0, a.count);
    };
    CRect cells;
    range(m_x, cells.left, cells.right);
    range(m_y, cells.top, cells.bottom);
    return cells;
}

CRect CViewTransform::FieldRect() const
{
    return {m_x.FirstNearest(0), m_y.FirstNearest(0), m_x.FirstNearest(m_x.count),
            m_y.FirstNearest(m_y.count)};
}

std::vector<CPoint> CellLine(CPoint from, CPoint to)
{
    std::vector<CPoint> cells;
    const int dx = std::abs(to.x - from.x);
    const int dy = -std::abs(to.y - from.y);
    const int sx = from.x < to.x ? 1 : -1;
    const int sy = from.y < to.y ? 1 : -1;
    cells.reserve(std::size_t(std::max(dx, -dy)) + 1);
    int error = dx + dy;
    CPoint p = from;
    for (;;)
    {
        cells.push_back(p);
        if (p.x == to.x && p.y == to.y)
            break;
        const int twice = 2 * error;
        if (twice >= dy)
        {
            error += dy;
            p.x += sx;
        }
        if (twice <= dx)
        {
            error += dx;
            p.y += sy;
        }
    }
    return cells;
}
