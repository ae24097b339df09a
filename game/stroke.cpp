// A stroke drawn with the mouse.
#include "game/stroke.h"

#include "render/view_transform.h"

// Paints nothing yet and does not touch the recorder, which End empties.
void CStroke::Begin(CellState state, CPoint at)
{
    m_bActive = true;
    m_nState = state;
    m_last = at;
}

std::vector<CPoint> CStroke::To(CPlayfield& field, const CViewTransform& view, CPoint to)
{
    std::vector<CPoint> changed;
    if (!m_bActive)
        return changed;
    for (const CPoint& c : view.CellsBetween(m_last, to))
        if (m_recorder.Paint(field, c.x, c.y, m_nState))
            changed.push_back(c);
    // The next call starts its line here, so the segments of one stroke join up without a gap.
    m_last = to;
    return changed;
}

std::vector<CCellChange> CStroke::End()
{
    m_bActive = false;
    return m_recorder.Take();
}
