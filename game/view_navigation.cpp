// Zoom and pan of the view.
#include "game/view_navigation.h"

namespace
{
// One notch of a mouse wheel, in eighths of a degree.
constexpr int kWheelNotch = 120;
// An arrow key moves the zoomed picture by this part of the view.
constexpr int kArrowPanDivisor = 8;
} // namespace

CViewTransform& CViewNavigation::Transform(const CRect& client, int columns, int rows)
{
    if (!(client == m_transform.Client()) || columns != m_transform.Columns() ||
        rows != m_transform.Rows())
        m_transform.SetLayout(client, columns, rows);
    return m_transform;
}

bool CViewNavigation::FitIfZoomed()
{
    if (m_transform.IsFit())
        return false;
    m_transform.Fit();
    return true;
}

bool CViewNavigation::Wheel(CViewTransform& view, int angleDelta, CPoint at)
{
    m_nWheelDelta += angleDelta;
    const int steps = m_nWheelDelta / kWheelNotch;
    if (steps == 0)
        return false;
    m_nWheelDelta -= steps * kWheelNotch;
    return view.ZoomAt(steps, at);
}

bool CViewNavigation::Look(CViewTransform& view, int dx, int dy)
{
    const CRect client = view.Client();
    // The picture moves the other way.
    return view.PanBy(-dx * (client.Width() / kArrowPanDivisor),
                      -dy * (client.Height() / kArrowPanDivisor));
}

void CViewNavigation::BeginPan(CPoint at)
{
    m_bPanning = true;
    m_lastPanPoint = at;
}

bool CViewNavigation::PanTo(CViewTransform& view, CPoint at)
{
    const bool moved = view.PanBy(at.x - m_lastPanPoint.x, at.y - m_lastPanPoint.y);
    m_lastPanPoint = at;
    return moved;
}
