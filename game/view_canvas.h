// What the view draws on and how: the backing image of its client area in
// device pixels (the surface of the window render target), the full redraw
// that is due when the view was invalidated or resized, the incremental frame
// of a step and the redraw of edited cells, and the zoom and pan of the
// picture.
//
// A full redraw (CChildView::OnDraw2D) repaints the whole image at the next
// paint; an incremental frame paints into it and asks for one repaint, which
// only blits the image pixel for pixel.
#pragma once

#include "game/view_navigation.h"
#include "platform/base/geometry.h"

#include <memory>
#include <vector>

class CChildView;
class CImageRenderTarget;
class CRenderTarget;
class CViewTransform;
class QRect;

class QPainter;
class QPointF;
class QWidget;

// The device pixel under a mouse position of `view`.
[[nodiscard]] CPoint DevicePoint(const QWidget& view, const QPointF& position);

class CViewCanvas
{
public:
    explicit CViewCanvas(CChildView& view);
    ~CViewCanvas();
    CViewCanvas(const CViewCanvas&) = delete;
    CViewCanvas& operator=(const CViewCanvas&) = delete;

    // The render target the view draws on: the window render target over the
    // backing image, or a test's.
    [[nodiscard]] CRenderTarget& GetRenderTarget();
    [[nodiscard]] CImageRenderTarget& GetImageRenderTarget() { return *m_pRenderTarget; }
    // Tests: draw on `target` (not owned) instead of the window render target,
    // or on the window render target again with null.
    void SetRenderTargetForTesting(CRenderTarget* target) { m_pTestRenderTarget = target; }

    // The transform from cells to the client rectangle, brought up to date
    // with the client and the field; and the zoom and pan state behind it.
    [[nodiscard]] CViewTransform& ViewTransform();
    [[nodiscard]] CViewNavigation& Navigation() { return m_navigation; }

    // The zoom commands: Zoom In, Zoom Out, Fit (the whole field) and Fit
    // Pattern (the live cells framed, CViewTransform::Frame); a changed zoom
    // is redrawn and said in the message pane for a few seconds. Returns
    // whether `id` is one of them.
    bool OnZoomCommand(unsigned id);
    // After the wheel or a command changed the zoom: redraw, and the words.
    void AfterZoom();
    // A pattern just opened: its live cells framed, at once or once the view
    // has an area (CViewTransform::FrameWhenLaidOut).
    void FrameOpenedPattern();

    // A full redraw is due at the next paint.
    void InvalidateAll() { m_bFullRedrawPending = true; }
    // Recreates the backing image at the view's size; throws std::bad_alloc
    // when its pixels cannot be had.
    void ResizeToView();
    // The paint: a full redraw when one is due, then the blit of `dirty`
    // (logical pixels).
    void Paint(const QRect& dirty);
    // The frame of the generation just computed, over the picture of the last
    // full redraw: the changed cells (or the bitmap) and the chart when shown.
    void DrawFrame();
    // Lays the selection and the floating paste over the picture.
    void PaintEditOverlay(QPainter& painter);
    // Paints the cells an edit touched, and the chart over them when shown.
    void RedrawCells(const std::vector<CPoint>& cells);

    // Device pixels per DIP of `target` (its resolution / 96; 1 when unknown).
    [[nodiscard]] static float DrawingScale(const CRenderTarget& target);
    // The cell radius option, in DIPs, as device pixels of `target` (at
    // least 1; the option itself at 96 dpi).
    [[nodiscard]] int CellRadiusPixels(const CRenderTarget& target) const;
    // The chart's rectangle over `client` (device pixels) on `target`: laid
    // out in DIPs, widened to whole device pixels; ChartRectFromClient at
    // 96 dpi.
    [[nodiscard]] static CRect ChartRectPixels(const CRenderTarget& target, const CRect& client);
    // Draws the chart as the view shows it over `client`: laid out in DIPs
    // and scaled to the target's resolution (DrawChart at 96 dpi).
    void DrawChartOver(CRenderTarget& target, const CRect& client);

private:
    // Resizes the backing image to `client` when it has another size; a full
    // redraw is then due.
    void FitImageToClient(const CRect& client);
    void ResizeImage(int widthPx, int heightPx);
    // After a lost target: re-creates it and asks for a full repaint later.
    void RecreateRenderTarget();

    CChildView& m_view;
    std::unique_ptr<CImageRenderTarget> m_pRenderTarget;
    CRenderTarget* m_pTestRenderTarget = nullptr;
    bool m_bFullRedrawPending = true;
    CViewNavigation m_navigation;
};
