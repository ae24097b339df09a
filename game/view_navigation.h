// Zoom and pan of the view: the transform from cells to the client area, kept
// in line with the client and the field, and the state of the gestures that
// move it (a drag that pans, the wheel's part of a notch).
//
// Pure C++: no window, no Qt.
#pragma once

#include "platform/base/geometry.h"
#include "render/view_transform.h"

class CViewNavigation
{
public:
    // The transform for `client` (device pixels) over a field of `columns` x
    // `rows`; a new client or field size lays it out anew, at the zoom it had.
    CViewTransform& Transform(const CRect& client, int columns, int rows);
    // The picture of a new field: the fit zoom.
    void Fit() { m_transform.Fit(); }
    // Back to the fit zoom; returns whether the picture changed.
    bool FitIfZoomed();

    // The wheel turned by `angleDelta` eighths of a degree at `at`: a zoom
    // step per whole notch, parts of a notch kept for the next turn. Returns
    // whether the picture changed.
    bool Wheel(CViewTransform& view, int angleDelta, CPoint at);
    // The arrow keys look further left, right, up or down (dx, dy of -1, 0 or
    // 1) by an eighth of the view. Returns whether the picture changed.
    bool Look(CViewTransform& view, int dx, int dy);

    // A drag that pans: begins at `at`, moves the picture with the mouse,
    // ends when the button is let go.
    void BeginPan(CPoint at);
    bool PanTo(CViewTransform& view, CPoint at);
    void EndPan() { m_bPanning = false; }
    [[nodiscard]] bool IsPanning() const { return m_bPanning; }

private:
    CViewTransform m_transform;
    bool m_bPanning = false;
    CPoint m_lastPanPoint;
    int m_nWheelDelta = 0;
};
