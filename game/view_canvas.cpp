// The view's backing image, its frames and its paint.
#include "game/view_canvas.h"

#include "core/playfield.h"
#include "game/child_view.h"
#include "game/game_model.h"
#include "game/resource.h"
#include "game/zoom_text.h"
#include "patterns/text_pattern.h"
#include "platform/base/render_target.h"
#include "platform/qt/message_bar.h"
#include "platform/qt/qt_image_render_target.h"
#include "render/cell_renderer.h"
#include "render/chart.h"

#include <QMetaObject>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
const QColor kSelectionFill(0, 120, 215, 56);
const QColor kSelectionEdge(0, 90, 180);
const QColor kPasteFill(255, 200, 0, 40);
const QColor kPasteEdge(200, 120, 0);
const QColor kPasteCell(200, 0, 0, 150);

QRect ToQRect(const CRect& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// The floating block's live cells as pixels, one per cell.
QImage PasteImage(const CCellBlock& block)
{
    QImage image(block.Width(), block.Height(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QRgb alive = kPasteCell.rgba();
    const QRgb premultiplied =
        qRgba(qRed(alive) * qAlpha(alive) / 255, qGreen(alive) * qAlpha(alive) / 255,
              qBlue(alive) * qAlpha(alive) / 255, qAlpha(alive));
    for (int y = 0; y < block.Height(); ++y)
    {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const CellState* cells = block.Row(y);
        for (int x = 0; x < block.Width(); ++x)
            if (cells[x] == kCellAlive)
                line[x] = premultiplied;
    }
    return image;
}
} // namespace

CPoint DevicePoint(const QWidget& view, const QPointF& position)
{
    const qreal dpr = view.devicePixelRatioF();
    return CPoint{int(std::floor(position.x() * dpr)), int(std::floor(position.y() * dpr))};
}

CViewCanvas::CViewCanvas(CChildView& view)
    : m_view(view), m_pRenderTarget(std::make_unique<CImageRenderTarget>())
{
}

CViewCanvas::~CViewCanvas() = default;

CRenderTarget& CViewCanvas::GetRenderTarget()
{
    if (m_pTestRenderTarget != nullptr)
        return *m_pTestRenderTarget;
    return *m_pRenderTarget;
}

namespace
{
// The live cells of `field` as columns and rows; empty when none is alive.
CRect LiveCells(const CPlayfield& field)
{
    const CLiveBox box = FindLiveBox(field);
    return {box.nLeft, box.nTop, box.nLeft + box.nWidth, box.nTop + box.nHeight};
}
} // namespace

bool CViewCanvas::OnZoomCommand(unsigned id)
{
    CViewTransform& view = ViewTransform();
    bool changed = false;
    switch (id)
    {
    case ID_VIEW_ZOOMIN:
        changed = view.ZoomCentred(1);
        break;
    case ID_VIEW_ZOOMOUT:
        changed = view.ZoomCentred(-1);
        break;
    case ID_VIEW_FIT:
        changed = m_navigation.FitIfZoomed();
        break;
    case ID_VIEW_FITPATTERN:
        changed = view.Frame(LiveCells(m_view.Game().Playfield()));
        break;
    default:
        return false;
    }
    if (changed)
        AfterZoom();
    return true;
}

void CViewCanvas::AfterZoom()
{
    m_view.OnRepaintRequest();
    CMessageBar* bar = m_view.GetServices().pMessageBar;
    if (bar != nullptr)
        bar->ShowMessage(QString::fromStdString(ZoomText(ViewTransform())));
}

void CViewCanvas::FrameOpenedPattern()
{
    const CPlayfield& field = m_view.Game().Playfield();
    ViewTransform().FrameWhenLaidOut(LiveCells(field), field.m_nWidth, field.m_nHeight);
    InvalidateAll();
}

CViewTransform& CViewCanvas::ViewTransform()
{
    const CPlayfield& field = m_view.Game().Playfield();
    return m_navigation.Transform(m_view.GetClientRect(), field.m_nWidth, field.m_nHeight);
}

void CViewCanvas::ResizeToView()
{
    const qreal dpr = m_view.devicePixelRatioF();
    ResizeImage(static_cast<int>(std::lround(m_view.width() * dpr)),
                static_cast<int>(std::lround(m_view.height() * dpr)));
}

void CViewCanvas::FitImageToClient(const CRect& client)
{
    const QImage& image = m_pRenderTarget->Image();
    if (image.width() != client.Width() || image.height() != client.Height())
    {
        m_bFullRedrawPending = true;
        ResizeImage(client.Width(), client.Height());
    }
}

void CViewCanvas::ResizeImage(int widthPx, int heightPx)
{
    m_pRenderTarget->Resize(widthPx, heightPx, m_view.devicePixelRatioF());
    // QImage answers a failed allocation with a null image, not an exception.
    const CImageRenderTarget& target = *m_pRenderTarget;
    if (widthPx > 0 && heightPx > 0 && target.Image().isNull())
        throw std::bad_alloc();
}

void CViewCanvas::RecreateRenderTarget()
{
    m_pRenderTarget->ReCreate();
    // The whole view is repainted once the current cycle is over.
    CChildView* view = &m_view;
    QMetaObject::invokeMethod(
        view, [view] { view->OnRepaintRequest(); }, Qt::QueuedConnection);
}

void CViewCanvas::Paint(const QRect& dirtyRect)
{
    const CRect client = m_view.GetClientRect();
    if (client.IsRectEmpty())
        return;
    const qreal dpr = m_view.devicePixelRatioF();
    FitImageToClient(client);
    if (m_bFullRedrawPending)
    {
        m_pRenderTarget->BeginDraw();
        try
        {
            m_view.OnDraw2D();
        }
        catch (...)
        {
            // The redraw stays due; the target must not stay drawing.
            (void)m_pRenderTarget->EndDraw();
            throw;
        }
        m_bFullRedrawPending = false;
        if (m_pRenderTarget->EndDraw() == D2DERR_RECREATE_TARGET)
            RecreateRenderTarget();
    }
    // The image is in device pixels, the event's rectangle in logical ones.
    // It is copied pixel for pixel, never resampled: the painter's own scale
    // is undone and the dirty rectangle widened to whole device pixels, since
    // at a ratio like 1.25 a logical rectangle ends between device pixels.
    const QImage& image = m_pRenderTarget->Image();
    const QRect dirty = QRectF(QPointF(dirtyRect.topLeft()) * dpr, QSizeF(dirtyRect.size()) * dpr)
                            .toAlignedRect()
                            .intersected(image.rect());
    QPainter painter(&m_view);
    painter.setWorldTransform(QTransform::fromScale(1.0 / dpr, 1.0 / dpr));
    painter.drawImage(dirty.topLeft(), image, dirty);
    PaintEditOverlay(painter);
}

void CViewCanvas::PaintEditOverlay(QPainter& painter)
{
    CFieldEditor& editor = m_view.Game().Editor();
    if (!editor.HasSelection() && !editor.IsPasting())
        return;
    const CViewTransform& view = ViewTransform();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (editor.HasSelection())
    {
        const QRect r = ToQRect(CellsToPixels(view, editor.Selection()));
        painter.fillRect(r, kSelectionFill);
        painter.setPen(QPen(kSelectionEdge, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
    if (editor.IsPasting())
    {
        const QRect r = ToQRect(CellsToPixels(view, editor.PasteRect()));
        painter.fillRect(r, kPasteFill);
        painter.drawImage(r, PasteImage(editor.PasteBlock()));
        painter.setPen(QPen(kPasteEdge, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
    painter.restore();
}

void CViewCanvas::DrawFrame()
{
    const CRect client = m_view.GetClientRect();
    // The frame is drawn over the picture of the last full redraw; an image
    // of another size (the screen's pixel ratio changed since) cannot hold it,
    // so the next paint redraws in full.
    if (m_pTestRenderTarget == nullptr)
        FitImageToClient(client);

    CPlayfield& field = m_view.Game().Playfield();
    const COptions& options = m_view.Game().Options();
    CRenderTarget& target = GetRenderTarget();
    target.SetUnitMode(D2DUnitMode::Pixels);
    target.BeginDraw();
    try
    {
        const CViewTransform& view = ViewTransform();
        if ((m_view.m_nViewFlags & kViewFlagChart) != 0)
        {
            const CRect chart = ChartRectPixels(target, client);
            if (options.m_bDrawAsBitmap)
            {
                DrawBitmap(field, target, view, options.m_bAntialias);
            }
            else
            {
                // Beneath the translucent chart the cells are painted whole
                // again on white in every frame.
                target.FillRectangle(CD2DRectF(chart), *m_view.m_pCellBrushes[kCellLastFading]);
                DrawChangesAround(field, target, view, m_view.m_pCellBrushes,
                                  CellRadiusPixels(target), options.m_bAntialias, chart);
            }
            DrawChartOver(target, client);
        }
        else if (options.m_bDrawAsBitmap)
        {
            DrawBitmap(field, target, view, options.m_bAntialias);
        }
        else
        {
            DrawChanges(field, target, view, m_view.m_pCellBrushes, CellRadiusPixels(target),
                        options.m_bAntialias);
        }
    }
    catch (...)
    {
        (void)target.EndDraw();
        throw;
    }
    if (target.EndDraw() == D2DERR_RECREATE_TARGET)
        RecreateRenderTarget();
    // Shows the frame: the paint only blits the image.
    m_view.update();
}

void CViewCanvas::RedrawCells(const std::vector<CPoint>& cells)
{
    if (cells.empty())
        return;
    const CPlayfield& field = m_view.Game().Playfield();
    const COptions& options = m_view.Game().Options();
    const CRect client = m_view.GetClientRect();
    if (client.IsRectEmpty())
        return;
    if (m_pTestRenderTarget == nullptr)
        FitImageToClient(client);
    // A full redraw on its way paints the edit with everything else.
    if (m_bFullRedrawPending)
    {
        m_view.update();
        return;
    }
    CRenderTarget& target = GetRenderTarget();
    target.SetUnitMode(D2DUnitMode::Pixels);
    target.BeginDraw();
    const CViewTransform& view = ViewTransform();
    const int radius = CellRadiusPixels(target);
    DrawCells(field, target, view, cells, m_view.m_pCellBrushes, radius, options.m_bAntialias);
    if ((m_view.m_nViewFlags & kViewFlagChart) != 0)
    {
        // The population changed, so the chart's curve did: the chart is laid
        // anew over the cells beneath it.
        DrawCellsUnder(field, target, view, ChartRectPixels(target, client), m_view.m_pCellBrushes,
                       radius, options.m_bAntialias);
        DrawChartOver(target, client);
    }
    if (target.EndDraw() == D2DERR_RECREATE_TARGET)
        RecreateRenderTarget();
    m_view.update();
}

float CViewCanvas::DrawingScale(const CRenderTarget& target)
{
    const float scale = target.GetDpi().width / 96.0f;
    return scale > 0.0f ? scale : 1.0f;
}

int CViewCanvas::CellRadiusPixels(const CRenderTarget& target) const
{
    // The option counts device-independent pixels, so that circles keep their
    // size against the window on a screen of 2 device pixels per DIP.
    const std::int32_t radius = m_view.Game().Options().m_nCellRadius;
    const float scale = DrawingScale(target);
    if (scale == 1.0f)
        return radius;
    return std::max(1, static_cast<int>(std::lround(float(radius) * scale)));
}

CRect CViewCanvas::ChartRectPixels(const CRenderTarget& target, const CRect& client)
{
    return ScaledChartFromClient(client, DrawingScale(target)).chartPixels;
}

void CViewCanvas::DrawChartOver(CRenderTarget& target, const CRect& client)
{
    const float scale = DrawingScale(target);
    const CScaledChart chart = ScaledChartFromClient(client, scale);
    if (scale == 1.0f)
    {
        m_view.DrawChart(target, chart.chartDips);
        return;
    }
    // The chart is laid out in DIPs and drawn through a scale to device
    // pixels: margins, x zoom, lines and labels keep their size against the
    // window.
    const CD2DMatrix3x2F saved = target.GetTransform();
    CD2DMatrix3x2F scaled = saved;
    scaled.m11 *= scale;
    scaled.m12 *= scale;
    scaled.m21 *= scale;
    scaled.m22 *= scale;
    target.SetTransform(scaled);
    m_view.DrawChart(target, chart.chartDips);
    target.SetTransform(saved);
}
