// The view's Options command: the dialog edits a copy of the options; OK
// applies them in three groups (a new game, the timer period, the drawing
// settings) and stores them all.
#include "game/child_view.h"
#include "game/options_dlg.h"
#include "platform/base/render_target.h"

namespace
{
// Radio groups answer -1 when nothing is checked; that, like any value beyond
// the last button, means the last choice.
std::int32_t ChoiceOf(std::int32_t value)
{
    return value == 0 || value == 1 ? value : 2;
}
} // namespace

void CChildView::OnOptions()
{
    // Owned by the main window, so it is centred on it and stays in front.
    COptionsDlg dlg(window(), m_services);
    dlg.m_nWidth = m_nWidth;
    dlg.m_nHeight = m_nHeight;
    dlg.m_nInterval = m_nInterval;
    dlg.m_nDensity = m_nDensity;
    dlg.m_nCellRadius = m_nCellRadius;
    dlg.m_bAntialias = m_bAntialias ? 1 : 0;
    dlg.m_nStagnationMode = m_nStagnationMode;
    dlg.m_nXZoom = m_nXZoom;
    dlg.m_bDrawGrid = m_bDrawGrid ? 1 : 0;
    dlg.m_bDrawAxisValues = m_bDrawAxisValues ? 1 : 0;
    dlg.m_bDrawAsBitmap = m_bDrawAsBitmap ? 1 : 0;
    dlg.m_nRestartDelay = m_nRestartDelay;

    if (dlg.DoModal() != IDOK)
        return;

    // The playfield: a new game of the new size, density or drawing mode.
    if (dlg.m_nWidth != m_nWidth || dlg.m_nHeight != m_nHeight || dlg.m_nDensity != m_nDensity ||
        (dlg.m_bDrawAsBitmap != 0) != m_bDrawAsBitmap)
    {
        const std::int32_t width = m_nWidth;
        const std::int32_t height = m_nHeight;
        m_nWidth = dlg.m_nWidth;
        m_nHeight = dlg.m_nHeight;
        m_bDrawAsBitmap = dlg.m_bDrawAsBitmap != 0;
        m_nDensity = ChoiceOf(dlg.m_nDensity);
        bool built = true;
        RunFieldCommand([&] { built = NewGame(); });
        if (!built)
        {
            // The old playfield stays, and NewGame has put the drawing mode
            // back to its own; the size goes back too, so that the options
            // shown and stored next are the ones in effect.
            m_nWidth = width;
            m_nHeight = height;
        }
    }

    m_nStagnationMode = ChoiceOf(dlg.m_nStagnationMode);
    m_nRestartDelay = dlg.m_nRestartDelay;

    // The speed: the next generation follows one new period from now. A
    // pending restart keeps its own timer.
    m_nInterval = dlg.m_nInterval;
    m_bFlatOut = false;
    if (m_bRunning)
        SetTimer(0, m_nInterval);

    // The drawing settings: a full redraw with the new ones.
    if (dlg.m_nCellRadius != m_nCellRadius || (dlg.m_bAntialias != 0) != m_bAntialias ||
        (dlg.m_bDrawGrid != 0) != m_bDrawGrid ||
        (dlg.m_bDrawAxisValues != 0) != m_bDrawAxisValues || dlg.m_nXZoom != m_nXZoom)
    {
        m_nCellRadius = dlg.m_nCellRadius;
        m_bAntialias = dlg.m_bAntialias != 0;
        m_nXZoom = dlg.m_nXZoom;
        m_bDrawGrid = dlg.m_bDrawGrid != 0;
        m_bDrawAxisValues = dlg.m_bDrawAxisValues != 0;
        GetRenderTarget().SetAntialiasMode(m_bAntialias ? D2DAntialiasMode::PerPrimitive
                                                        : D2DAntialiasMode::Aliased);
        OnRepaintRequest();
    }

    SaveOptions();
}
