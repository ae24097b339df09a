// The view's drawing members: its drawing resources (the cell brushes by
// state and the six chart brushes of render/palette.h, and the chart's label
// formats, all owned by the view's render target), the chart as the view shows it and the full
// redraw. They pass the view's options and resources to the renderer (render/).
#include "core/playfield.h"
#include "game/child_view.h"
#include "game/game_model.h"
#include "game/resource.h"
#include "game/view_canvas.h"
#include "platform/base/render_target.h"
#include "render/cell_renderer.h"
#include "render/chart.h"
#include "render/palette.h"

#include <algorithm>
#include <cmath>

void CChildView::CreateDrawingResources()
{
    CRenderTarget& target = m_pCanvas->GetRenderTarget();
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
    style.nXZoom = m_pGame->Options().m_nXZoom;
    style.bDrawGrid = m_pGame->Options().m_bDrawGrid;
    style.bDrawAxisValues = m_pGame->Options().m_bDrawAxisValues;
    style.pFrameBrush = m_pChartFrameBrush;
    style.pBackBrush = m_pChartBackBrush;
    style.pAxisBrush = m_pChartAxisBrush;
    style.pCurveBrush = m_pChartCurveBrush;
    style.pGridBrush = m_pChartGridBrush;
    style.pTextBrush = m_pChartTextBrush;

    const CPlayfield& field = m_pGame->Playfield();
    CChartData data;
    data.pHistory = &field.m_history;
    data.nMaxPopulation = field.m_nMaxPopulation;
    data.nCellCount = field.m_nCellCount;
    data.nFirstGeneration = field.m_nHistoryFirst;

    CChartFonts fonts{m_nFontSize, m_pXLabelFormat, m_pYLabelFormat};
    DrawPopulationChart(target, chart, data, style, fonts);
    m_nFontSize = fonts.nFontSize;
    m_pXLabelFormat = fonts.pXLabelFormat;
    m_pYLabelFormat = fonts.pYLabelFormat;
}

void CChildView::OnDraw2D()
{
    CRenderTarget& target = m_pCanvas->GetRenderTarget();
    target.SetUnitMode(D2DUnitMode::Pixels);
    const CRect client = GetClientRect();
    DrawAll(m_pGame->Playfield(), target, m_pCanvas->ViewTransform(), m_pCellBrushes,
            m_pCanvas->CellRadiusPixels(target), m_pGame->Options().m_bAntialias);
    if ((m_nViewFlags & kViewFlagChart) != 0)
        m_pCanvas->DrawChartOver(target, client);
}
