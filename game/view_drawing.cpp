// The view's drawing members: its drawing resources (the cell brushes by
// state and the six chart brushes of render/palette.h, and the chart's label
// formats, all owned by the view's render target), the chart as the view shows it and the full
// redraw. They pass the view's options and resources to the renderer (render/).
#include "core/playfield.h"
#include "game/child_view.h"
#include "game/resource.h"
#include "platform/base/render_target.h"
#include "render/cell_renderer.h"
#include "render/chart.h"
#include "render/palette.h"

#include <algorithm>
#include <cmath>

void CChildView::CreateDrawingResources()
{
    CRenderTarget& target = GetRenderTarget();
    CreateCellBrushes(target, m_pCellBrushes);
    const CChartBrushes chart = CreateChartBrushes(target);
    m_pChartFrameBrush = chart.pFrame;
    m_pChartBackBrush = chart.pBack;
    m_pChartAxisBrush = chart.pAxis;
    m_pChartCurveBrush = chart.pCurve;
    m_pChartGridBrush = chart.pGrid;
    m_pChartTextBrush = chart.pText;
    CreateTextFormats(target);
}

void CChildView::CreateTextFormats(CRenderTarget& target)
{
    CChartFonts fonts{m_nFontSize, nullptr, nullptr};
    CreateChartTextFormats(target, fonts);
    m_pXLabelFormat = fonts.pXLabelFormat;
    m_pYLabelFormat = fonts.pYLabelFormat;
}

void CChildView::DrawChart(CRenderTarget& target, CRect chart)
{
    CChartStyle style;
    style.nXZoom = m_options.m_nXZoom;
    style.bDrawGrid = m_options.m_bDrawGrid;
    style.bDrawAxisValues = m_options.m_bDrawAxisValues;
    style.pFrameBrush = m_pChartFrameBrush;
    style.pBackBrush = m_pChartBackBrush;
    style.pAxisBrush = m_pChartAxisBrush;
    style.pCurveBrush = m_pChartCurveBrush;
    style.pGridBrush = m_pChartGridBrush;
    style.pTextBrush = m_pChartTextBrush;

    CChartData data;
    if (m_pPlayfield != nullptr)
    {
        data.pHistory = &m_pPlayfield->m_history;
        data.nMaxPopulation = m_pPlayfield->m_nMaxPopulation;
        data.nCellCount = m_pPlayfield->m_nCellCount;
    }

    CChartFonts fonts{m_nFontSize, m_pXLabelFormat, m_pYLabelFormat};
    DrawPopulationChart(target, chart, data, style, fonts);
    m_nFontSize = fonts.nFontSize;
    m_pXLabelFormat = fonts.pXLabelFormat;
    m_pYLabelFormat = fonts.pYLabelFormat;
}

float CChildView::DrawingScale(const CRenderTarget& target)
{
    const float scale = target.GetDpi().width / 96.0f;
    return scale > 0.0f ? scale : 1.0f;
}

int CChildView::CellRadiusPixels(const CRenderTarget& target) const
{
    // The option counts device-independent pixels, so that circles keep their
    // size against the window on a screen of 2 device pixels per DIP.
    const float scale = DrawingScale(target);
    if (scale == 1.0f)
        return m_options.m_nCellRadius;
    return std::max(1, static_cast<int>(std::lround(float(m_options.m_nCellRadius) * scale)));
}

CRect CChildView::ChartRectPixels(const CRenderTarget& target, const CRect& client)
{
    return ScaledChartFromClient(client, DrawingScale(target)).chartPixels;
}

void CChildView::DrawChartOver(CRenderTarget& target, const CRect& client)
{
    const float scale = DrawingScale(target);
    const CScaledChart chart = ScaledChartFromClient(client, scale);
    if (scale == 1.0f)
    {
        DrawChart(target, chart.chartDips);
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
    DrawChart(target, chart.chartDips);
    target.SetTransform(saved);
}

void CChildView::OnDraw2D()
{
    CRenderTarget& target = GetRenderTarget();
    target.SetUnitMode(D2DUnitMode::Pixels);
    const CRect client = GetClientRect();
    DrawAll(*m_pPlayfield, target, ViewTransform(), m_pCellBrushes, CellRadiusPixels(target),
            m_options.m_bAntialias);
    if ((m_nViewFlags & kViewFlagChart) != 0)
        DrawChartOver(target, client);
}
