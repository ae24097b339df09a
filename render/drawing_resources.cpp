// The view's drawing resources: the cell brushes by state and the six brushes
// of the population chart, all owned by the view's render target, then the
// chart's label formats.
#include "core/playfield.h"
#include "game/child_view.h"
#include "platform/base/render_target.h"

void CChildView::CreateDrawingResources()
{
    CRenderTarget& target = GetRenderTarget();
    m_pCellBrushes[kCellAlive] = target.CreateSolidColorBrush(255, 0, 0, 255);
    for (int k = 1; k <= kCellLastFading; ++k)
    {
        const auto grey = static_cast<BYTE>(CellShade(k));
        m_pCellBrushes[k] = target.CreateSolidColorBrush(grey, grey, grey, 255);
    }
    m_pChartFrameBrush = target.CreateSolidColorBrush(0, 108, 108, 150);
    m_pChartBackBrush = target.CreateSolidColorBrush(190, 190, 190, 150);
    m_pChartAxisBrush = target.CreateSolidColorBrush(10, 10, 10, 150);
    m_pChartCurveBrush = target.CreateSolidColorBrush(0, 0, 255, 150);
    m_pChartGridBrush = target.CreateSolidColorBrush(0, 200, 0, 150);
    m_pChartTextBrush = target.CreateSolidColorBrush(0, 0, 0, 200);
    CreateTextFormats(target);
}
