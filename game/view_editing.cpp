// The view's editing: drawing with the mouse, zoom and pan, Undo and Redo,
// Clear, Reset, and the speed commands with the "as fast as possible" tick.
#include "game/child_view.h"

#include "core/step_pool.h"
#include "game/resource.h"
#include "game/stored_options.h"
#include "platform/base/render_target.h"
#include "platform/qt/message_bar.h"
#include "platform/qt/qt_image_render_target.h"
#include "platform/qt/user_prompts.h"
#include "render/cell_renderer.h"
#include "render/chart.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <chrono>
#include <cmath>
#include <exception>
#include <system_error>

namespace
{
// One notch of a mouse wheel, in eighths of a degree.
constexpr int kWheelNotch = 120;
// An arrow key moves the zoomed picture by this part of the view.
constexpr int kArrowPanDivisor = 8;
// A flat-out tick never computes more generations than this. A small field
// would otherwise run hundreds of thousands of generations a second, and the
// population history grows by 4 bytes with each (about 2.5 MB a second for
// 60 x 40); at this bound it grows at most some 60 KB a second. Fields of
// 1000 x 1000 and more never reach it.
constexpr unsigned kMaxGenerationsPerTick = 250;

// Milliseconds of real work, whatever clock the program's timers follow.
std::uint64_t WorkClockMs()
{
    return std::uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count());
}

} // namespace

void CChildView::WritePane(int pane, const QString& text)
{
    CMessageBar* bar = m_services.pMessageBar;
    if (bar != nullptr && bar->IsVisible())
        bar->SetPaneText(pane, text);
}

const CViewTransform& CChildView::ViewTransform()
{
    return UpToDateTransform();
}

CViewTransform& CChildView::UpToDateTransform()
{
    const CRect client = GetClientRect();
    if (!(client == m_viewTransform.Client()) ||
        m_pPlayfield->m_nWidth != m_viewTransform.Columns() ||
        m_pPlayfield->m_nHeight != m_viewTransform.Rows())
        m_viewTransform.SetLayout(client, m_pPlayfield->m_nWidth, m_pPlayfield->m_nHeight);
    return m_viewTransform;
}

CPoint CChildView::DevicePoint(const QPointF& position) const
{
    const qreal dpr = devicePixelRatioF();
    return CPoint{int(std::floor(position.x() * dpr)), int(std::floor(position.y() * dpr))};
}

CViewFieldState CChildView::FieldState() const
{
    return CViewFieldState{m_strFilePath.toStdString(), m_options.m_nWidth, m_options.m_nHeight,
                           m_pResetPoint};
}

// ---- Whole-field changes and the Reset point ----------------------------

void CChildView::RunFieldCommand(const std::function<void()>& command)
{
    // Restored however the command ends (it may throw a file exception).
    struct CRecording
    {
        bool& flag;
        explicit CRecording(bool& f) : flag(f) { flag = true; }
        ~CRecording() { flag = false; }
        CRecording(const CRecording&) = delete;
        CRecording& operator=(const CRecording&) = delete;
    } recording(m_bRecordFieldChange);
    command();
    // However the command came (a menu, a key, a drop, the command line),
    // the panes show the field it left at once.
    WritePane(1, QString::number(m_pPlayfield->m_nGeneration));
    WritePane(2, QString::number(m_pPlayfield->m_nPopulation));
}

void CChildView::BeforeFieldReplaced()
{
    if (m_bStroking)
        EndStroke();
    if (m_bRecordFieldChange)
        m_undo.PushField(std::make_unique<CFieldSnapshot>(*m_pPlayfield, FieldState()));
    else
        m_undo.Clear();
}

void CChildView::OnFieldReplaced()
{
    m_editor.OnFieldReplaced();
    UpdateWindowTitle();
    m_viewTransform.Fit();
    m_pResetPoint.reset();
}

void CChildView::TakeResetPoint()
{
    // Generation 0 with whatever was drawn on it; taken again after a Reset,
    // so that drawing done then belongs to the game's start as well.
    if (m_pPlayfield->m_nGeneration == 0)
        m_pResetPoint = std::make_shared<const CFieldSnapshot>(
            *m_pPlayfield,
            CViewFieldState{
                m_strFilePath.toStdString(), m_options.m_nWidth, m_options.m_nHeight, {}});
}

void CChildView::InstallField(CUndoOutcome& outcome)
{
    m_pPlayfield = std::move(outcome.field);
    SetFilePath(QString::fromStdString(outcome.view.strPath));
    m_options.m_nWidth = outcome.view.nWidth;
    m_options.m_nHeight = outcome.view.nHeight;
    m_pResetPoint = outcome.view.pResetPoint;
    // The selection and the paste belonged to the field that went.
    m_editor.RemoveSelection();
    m_editor.DropPaste();
    OnRepaintRequest();
}

void CChildView::OnEditUndo()
{
    UndoOrRedo(true);
}

void CChildView::OnEditRedo()
{
    UndoOrRedo(false);
}

void CChildView::UndoOrRedo(bool undo)
{
    if (m_bStroking)
        EndStroke();
    try
    {
        CUndoOutcome outcome =
            undo ? m_undo.Undo(*m_pPlayfield, FieldState(), m_options.m_bDrawAsBitmap)
                 : m_undo.Redo(*m_pPlayfield, FieldState(), m_options.m_bDrawAsBitmap);
        if (outcome.kind == CUndoOutcome::Kind::Field)
            InstallField(outcome);
        else
            RedrawCells(outcome.cells);
        if (outcome.kind != CUndoOutcome::Kind::None)
        {
            m_editor.MarkChanged();
            UpdateWindowTitle();
        }
    }
    catch (const std::exception& e)
    {
        // The field could not be built: the history and the game stay.
        m_services.pPrompts->ShowWarning(this, QStringLiteral("Failed: ") +
                                                   QString::fromLocal8Bit(e.what()));
    }
}

void CChildView::OnUpdateEditUndo(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_undo.CanUndo() || m_bStroking);
}

void CChildView::OnUpdateEditRedo(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_undo.CanRedo());
}

void CChildView::OnEditClear()
{
    if (m_bStroking)
        EndStroke();
    if (m_editor.HasSelection())
    {
        AfterRegionEdit(m_editor.ClearSelection(*m_pPlayfield));
        return;
    }
    m_editor.MarkChanged();
    UpdateWindowTitle();
    m_undo.PushField(std::make_unique<CFieldSnapshot>(*m_pPlayfield, FieldState()));
    m_pPlayfield->ClearCells();
    WritePane(2, QString::number(m_pPlayfield->m_nPopulation));
    OnRepaintRequest();
}

void CChildView::OnGameReset()
{
    if (m_bStroking)
        EndStroke();
    if (m_bRunning)
        ToggleRun();
    if (m_bRestartPending)
    {
        KillTimer(1);
        m_bRestartPending = false;
    }
    // Without a Reset point the game has not left generation 0.
    if (m_pResetPoint && m_pPlayfield->m_nGeneration != 0)
    {
        try
        {
            std::unique_ptr<CPlayfield> start = m_pResetPoint->Restore(m_options.m_bDrawAsBitmap);
            m_undo.PushField(std::make_unique<CFieldSnapshot>(*m_pPlayfield, FieldState()));
            m_pPlayfield = std::move(start);
        }
        catch (const std::exception& e)
        {
            m_services.pPrompts->ShowWarning(this, QStringLiteral("Failed: ") +
                                                       QString::fromLocal8Bit(e.what()));
        }
        WritePane(1, QString::number(m_pPlayfield->m_nGeneration));
        WritePane(2, QString::number(m_pPlayfield->m_nPopulation));
        OnRepaintRequest();
    }
    if (m_services.idleUpdate)
        m_services.idleUpdate();
}

// ---- Drawing with the mouse ---------------------------------------------

void CChildView::BeginStroke(CellState state, CPoint at)
{
    if (m_bStroking)
        EndStroke();
    m_bStroking = true;
    m_nStrokeState = state;
    m_lastStrokePoint = at;
    ContinueStroke(at);
}

void CChildView::ContinueStroke(CPoint to)
{
    if (!m_bStroking)
        return;
    std::vector<CPoint> changed;
    for (const CPoint& c : ViewTransform().CellsBetween(m_lastStrokePoint, to))
        if (m_stroke.Paint(*m_pPlayfield, c.x, c.y, m_nStrokeState))
            changed.push_back(c);
    m_lastStrokePoint = to;
    RedrawCells(changed);
}

void CChildView::EndStroke()
{
    m_bStroking = false;
    std::vector<CCellChange> cells = m_stroke.Take();
    if (cells.empty())
        return;
    m_undo.PushStroke(std::move(cells));
    m_editor.MarkChanged();
    UpdateWindowTitle();
}

void CChildView::RedrawCells(const std::vector<CPoint>& cells)
{
    if (cells.empty())
        return;
    WritePane(2, QString::number(m_pPlayfield->m_nPopulation));
    const CRect client = GetClientRect();
    if (client.IsRectEmpty())
        return;
    if (m_pTestRenderTarget == nullptr)
        FitImageToClient(client);
    // A full redraw on its way paints the edit with everything else.
    if (m_bFullRedrawPending)
    {
        update();
        return;
    }
    CRenderTarget& target = GetRenderTarget();
    target.SetUnitMode(D2DUnitMode::Pixels);
    target.BeginDraw();
    const CViewTransform& view = ViewTransform();
    const int radius = CellRadiusPixels(target);
    DrawCells(*m_pPlayfield, target, view, cells, m_pCellBrushes, radius, m_options.m_bAntialias);
    if ((m_nViewFlags & kViewFlagChart) != 0)
    {
        // The population changed, so the chart's curve did: the chart is laid
        // anew over the cells beneath it.
        DrawCellsUnder(*m_pPlayfield, target, view, ChartRectPixels(target, client), m_pCellBrushes,
                       radius, m_options.m_bAntialias);
        DrawChartOver(target, client);
    }
    if (target.EndDraw() == D2DERR_RECREATE_TARGET)
        RecreateRenderTarget();
    update();
}

void CChildView::mousePressEvent(QMouseEvent* event)
{
    bool selecting = false;
    RunAtEventBoundary([&] { selecting = OnSelectionMouse(event, true); });
    if (selecting)
    {
        event->accept();
        return;
    }
    const CPoint at = DevicePoint(event->position());
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (event->button() == Qt::MiddleButton ||
        (event->button() == Qt::LeftButton && (modifiers & Qt::ControlModifier) != 0))
    {
        m_bPanning = true;
        m_lastPanPoint = at;
    }
    else if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
    {
        const bool erase =
            event->button() == Qt::RightButton || (modifiers & Qt::ShiftModifier) != 0;
        // Strokes allocate (the cells recorded for Undo): an event boundary.
        RunAtEventBoundary([&] { BeginStroke(erase ? kCellEmpty : kCellAlive, at); });
    }
    else
    {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
}

void CChildView::mouseMoveEvent(QMouseEvent* event)
{
    bool selecting = false;
    RunAtEventBoundary([&] { selecting = OnSelectionMouse(event, false); });
    if (selecting)
    {
        event->accept();
        return;
    }
    const CPoint at = DevicePoint(event->position());
    if (m_bPanning)
    {
        if (UpToDateTransform().PanBy(at.x - m_lastPanPoint.x, at.y - m_lastPanPoint.y))
            OnRepaintRequest();
        m_lastPanPoint = at;
    }
    else if (m_bStroking)
    {
        RunAtEventBoundary([&] { ContinueStroke(at); });
    }
    event->accept();
}

void CChildView::mouseReleaseEvent(QMouseEvent* event)
{
    bool selecting = false;
    RunAtEventBoundary([&] { selecting = OnSelectionMouse(event, false); });
    if (selecting)
    {
        event->accept();
        return;
    }
    // A stroke or a pan ends when its last button is let go.
    if (event->buttons() == Qt::NoButton)
    {
        if (m_bStroking)
            RunAtEventBoundary([this] { EndStroke(); });
        m_bPanning = false;
    }
    event->accept();
}

// ---- Zoom and pan --------------------------------------------------------

void CChildView::wheelEvent(QWheelEvent* event)
{
    m_nWheelDelta += event->angleDelta().y();
    const int steps = m_nWheelDelta / kWheelNotch;
    event->accept();
    if (steps == 0)
        return;
    m_nWheelDelta -= steps * kWheelNotch;
    if (UpToDateTransform().ZoomAt(steps, DevicePoint(event->position())))
        OnRepaintRequest();
}

void CChildView::keyPressEvent(QKeyEvent* event)
{
    if (OnSelectionKey(event))
        return;
    CViewTransform& view = UpToDateTransform();
    const CRect client = view.Client();
    const int dx = client.Width() / kArrowPanDivisor;
    const int dy = client.Height() / kArrowPanDivisor;
    CPoint move;
    switch (event->key())
    {
    case Qt::Key_Left:
        move = {dx, 0};
        break;
    case Qt::Key_Right:
        move = {-dx, 0};
        break;
    case Qt::Key_Up:
        move = {0, dy};
        break;
    case Qt::Key_Down:
        move = {0, -dy};
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // The arrows look further that way: the picture moves the other.
    if (view.PanBy(move.x, move.y))
        OnRepaintRequest();
    event->accept();
}

void CChildView::OnViewZoomIn()
{
    if (UpToDateTransform().ZoomCentred(1))
        OnRepaintRequest();
}

void CChildView::OnViewZoomOut()
{
    if (UpToDateTransform().ZoomCentred(-1))
        OnRepaintRequest();
}

void CChildView::OnViewFit()
{
    if (m_viewTransform.IsFit())
        return;
    m_viewTransform.Fit();
    OnRepaintRequest();
}

// ---- Speed ---------------------------------------------------------------

void CChildView::OnGameFaster()
{
    SetSpeed(FasterInterval(m_bFlatOut ? kFlatOut : m_options.m_nInterval));
}

void CChildView::OnGameSlower()
{
    SetSpeed(SlowerInterval(m_bFlatOut ? kFlatOut : m_options.m_nInterval));
}

void CChildView::OnUpdateGameFaster(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(!m_bFlatOut);
}

void CChildView::OnUpdateGameSlower(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_bFlatOut || m_options.m_nInterval < kSpeedStepsMs.back());
}

void CChildView::SetSpeed(int interval)
{
    const bool wasFlatOut = m_bFlatOut;
    m_bFlatOut = interval == kFlatOut;
    // "As fast as possible" keeps the fastest interval in the stored record.
    if (!m_bFlatOut)
        m_options.m_nInterval = interval;
    if (m_bRunning)
        SetTimer(0, m_bFlatOut ? 0 : m_options.m_nInterval);
    if (m_bFlatOut && !wasFlatOut)
        m_flatOutMeter.Restart(m_services.tickCount());
    // The new interval with the size and drawing mode the user last
    // confirmed, not those a loaded pattern brought.
    COptions stored = m_options;
    const COptions confirmed = StoredOptions(m_services.profile);
    stored.m_nWidth = confirmed.m_nWidth;
    stored.m_nHeight = confirmed.m_nHeight;
    stored.m_bDrawAsBitmap = confirmed.m_bDrawAsBitmap;
    WriteStoredOptions(m_services.profile, stored);
    ShowStatusMessage(QString::fromStdString(SpeedText(interval)));
}

void CChildView::SetStepThreads(unsigned threads)
{
    m_nStepThreads = threads;
    m_pStepPool.reset();
}

void CChildView::FlatOutTick()
{
    const CRect client = GetClientRect();
    if (client.IsRectEmpty())
        return;
    const std::uint64_t start = WorkClockMs();
    unsigned done = 0;
    bool fading = true;
    for (;;)
    {
        TakeResetPoint();
        if (m_nStepThreads > 1 && !m_pStepPool)
        {
            try
            {
                m_pStepPool = std::make_unique<CParallelExecutor>(int(m_nStepThreads));
            }
            catch (const std::system_error&)
            {
                // No thread could be started: the caller's alone.
                m_nStepThreads = 1;
            }
        }
        CParallelExecutor* executor =
            m_nStepThreads == 0 ? &CParallelExecutor::Shared() : m_pStepPool.get();
        fading = executor ? ::Step(*m_pPlayfield, *executor) : m_pPlayfield->Step();
        m_pPlayfield->SwapGenerations();
        ++done;
        // The stagnation policy acts on this generation, as after a frame.
        const bool policyDue =
            !fading && m_pPlayfield->m_nGeneration > kStagnationFromGeneration &&
            (m_options.m_nStagnationMode == 1 || m_options.m_nStagnationMode == 2);
        if (policyDue || done >= kMaxGenerationsPerTick ||
            !CFlatOutMeter::ComputeAnother(done, start, WorkClockMs()))
            break;
    }
    // The generations in between were not drawn: the picture is drawn whole,
    // the mirror first brought in line with the cells.
    m_pPlayfield->SyncBitmap();
    OnRepaintRequest();
    if (m_flatOutMeter.Add(done, m_services.tickCount()))
        ShowStatusMessage(QString::fromStdString(FlatOutRateText(m_flatOutMeter.Rate())));
    AfterStep(fading);
}
