// The game view: construction, the run states and their timers, the step
// cycle with the stagnation policy and its frame, painting and command
// routing. The drawing members are in game/view_drawing.cpp.
#include "game/child_view.h"

#include "core/step_pool.h"
#include "game/pattern_commands.h"
#include "game/resource.h"
#include "platform/base/archive.h"
#include "platform/base/render_target.h"
#include "platform/qt/message_bar.h"
#include "platform/qt/qt_image_render_target.h"
#include "platform/qt/user_prompts.h"
#include "render/cell_renderer.h"
#include "render/chart.h"

#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimerEvent>
#include <QTransform>

#include <cmath>
#include <exception>
#include <new>

namespace
{
constexpr std::uint64_t kStatusRefreshMs = 200;
// A step cycle that an exception leaves between the step and the end of its
// frame (memory ran out while it was drawn) is completed on the way out: the
// frame begun is ended, the generation that was counted becomes the current
// one, and a full redraw replaces the half-drawn frame.
class CUnfinishedCycle
{
public:
    explicit CUnfinishedCycle(CChildView& view) : m_view(view) {}
    ~CUnfinishedCycle()
    {
        if (m_bFinished)
            return;
        if (m_pDrawing != nullptr)
            (void)m_pDrawing->EndDraw();
        m_view.m_pPlayfield->SwapGenerations();
        try
        {
            m_view.OnRepaintRequest();
        }
        catch (const std::bad_alloc&)
        {
            // The picture stays as it is until the next repaint.
        }
    }
    CUnfinishedCycle(const CUnfinishedCycle&) = delete;
    CUnfinishedCycle& operator=(const CUnfinishedCycle&) = delete;

    void Drawing(CRenderTarget& target) { m_pDrawing = &target; }
    void Finished() { m_bFinished = true; }

private:
    CChildView& m_view;
    CRenderTarget* m_pDrawing = nullptr;
    bool m_bFinished = false;
};
} // namespace

CChildView::CChildView(QWidget* parent, CServices services)
    : QWidget(parent), m_pPlayfield(std::make_unique<CPlayfield>(0, 0, false)),
      m_services(std::move(services))
{
    m_nNextStatusTick = m_services.tickCount() + kStatusRefreshMs;
    // Every pixel comes from the backing image; Qt need not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The right button erases cells: it never opens a context menu, here or
    // in the frame.
    setContextMenuPolicy(Qt::PreventContextMenu);
    m_pRenderTarget = std::make_unique<CImageRenderTarget>();
    CreateDrawingResources();
}

CChildView::~CChildView() = default;

int CChildView::OnCreate()
{
    LoadOptions();
    NewGame();
    // The view is not on screen yet, so this finds an empty client area and
    // computes nothing: the first generation comes with the first tick.
    ToggleRun();
    return 0;
}

bool CChildView::NewGame()
{
    bool built = true;
    try
    {
        auto playfield = std::make_unique<CPlayfield>(m_options.m_nWidth, m_options.m_nHeight,
                                                      m_options.m_bDrawAsBitmap);
        ReplacePlayfield(std::move(playfield), m_options.m_bDrawAsBitmap, {});
    }
    catch (const std::exception& e)
    {
        // The old playfield stays and is seeded once more below. Frames are
        // drawn by the flag, so it follows the playfield that stays: a mode
        // that had just been chosen would otherwise draw the old playfield
        // with a mirror it lacks, or leave its mirror stale.
        built = false;
        m_options.m_bDrawAsBitmap = m_pPlayfield->m_bHasBitmap;
        m_services.pPrompts->ShowWarning(this, QStringLiteral("Failed: ") +
                                                   QString::fromLocal8Bit(e.what()));
    }
    // 32-bit product as the playfield computes it; the sizes are far below
    // overflow within the options' limits.
    const auto cells = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_options.m_nWidth) *
                                                 static_cast<std::uint32_t>(m_options.m_nHeight));
    m_pPlayfield->Seed(m_options.SeedDraws(cells), m_services.randomSource);
    SetFilePath({});
    OnRepaintRequest();
    return built;
}

void CChildView::ToggleRun()
{
    const bool wasRunning = m_bRunning;
    m_bRunning = !wasRunning;
    if (wasRunning)
    {
        KillTimer(0);
        return;
    }
    SetTimer(0, m_bFlatOut ? 0 : m_options.m_nInterval);
    StepAndDraw();
}

void CChildView::OnTimer(int timerId)
{
    if (timerId == 0)
    {
        if (m_bFlatOut)
            FlatOutTick();
        else
            StepAndDraw();
        return;
    }
    if (timerId != 1)
        return;
    KillTimer(1);
    m_bRestartPending = false;
    if (m_strFilePath.isEmpty())
    {
        NewGame();
    }
    else
    {
        // The path is forgotten before the file is read again and comes back
        // only with a successful load (LoadPattern sets it): a file that became
        // broken, empty or unreadable is reported this once, and the next
        // restart, even one that comes while the report is open, is a random
        // game. Either way the game goes on.
        const QString path = m_strFilePath;
        SetFilePath({});
        RunReportingErrors(*m_services.pPrompts, this, false, [&] { LoadPattern(path); });
    }
    ToggleRun();
}

void CChildView::StepAndDraw()
{
    // The step cycle's own boundary: whoever runs it (a tick, Run/Stop,
    // SingleStep, the restart), running out of memory stops the game.
    RunAtEventBoundary([this] { RunStepCycle(); });
}

void CChildView::RunStepCycle()
{
    const CRect client = GetClientRect();
    if (client.IsRectEmpty())
        return;
    TakeResetPoint();
    const bool fading = m_pPlayfield->Step();
    CUnfinishedCycle unfinished(*this);

    // The frame is drawn over the picture of the last full redraw; an image
    // of another size (the screen's pixel ratio changed since) cannot hold it,
    // so the next paint redraws in full.
    if (m_pTestRenderTarget == nullptr)
        FitImageToClient(client);

    CRenderTarget& target = GetRenderTarget();
    target.SetUnitMode(D2DUnitMode::Pixels);
    target.BeginDraw();
    const CViewTransform& view = ViewTransform();
    unfinished.Drawing(target);
    const bool chartShown = (m_nViewFlags & kViewFlagChart) != 0;
    if (chartShown)
    {
        const CRect chart = ChartRectPixels(target, client);
        if (m_options.m_bDrawAsBitmap)
        {
            DrawBitmap(*m_pPlayfield, target, view, m_options.m_bAntialias);
        }
        else
        {
            // Beneath the translucent chart the cells are painted whole again
            // on white in every frame.
            target.FillRectangle(CD2DRectF(chart), *m_pCellBrushes[kCellLastFading]);
            DrawChangesAround(*m_pPlayfield, target, view, m_pCellBrushes, CellRadiusPixels(target),
                              m_options.m_bAntialias, chart);
        }
        DrawChartOver(target, client);
    }
    else if (m_options.m_bDrawAsBitmap)
    {
        DrawBitmap(*m_pPlayfield, target, view, m_options.m_bAntialias);
    }
    else
    {
        DrawChanges(*m_pPlayfield, target, view, m_pCellBrushes, CellRadiusPixels(target),
                    m_options.m_bAntialias);
    }
    unfinished.Finished();
    if (target.EndDraw() == D2DERR_RECREATE_TARGET)
        RecreateRenderTarget();
    m_pPlayfield->SwapGenerations();
    // Shows the frame: the paint only blits the image.
    update();
    AfterStep(fading);
}

void CChildView::AfterStep(bool fading)
{
    const std::uint64_t now = m_services.tickCount();
    if (now >= m_nNextStatusTick)
    {
        m_nNextStatusTick = now + kStatusRefreshMs;
        WritePane(1, QString::number(m_pPlayfield->m_nGeneration));
        WritePane(2, QString::number(m_pPlayfield->m_nPopulation));
    }

    if (!fading && m_bRunning && m_pPlayfield->m_nGeneration > kStagnationFromGeneration)
    {
        switch (m_options.m_nStagnationMode)
        {
        case 1:
            ToggleRun();
            ShowStatusMessage(QStringLiteral("Stopped: the population settled at generation %1")
                                  .arg(m_pPlayfield->m_nGeneration));
            if (m_services.idleUpdate)
                m_services.idleUpdate();
            break;
        case 2:
            // A new game would discard the user's edits: the game stops.
            if (IsModified())
            {
                ToggleRun();
                ShowStatusMessage(QStringLiteral("Stopped: the playfield has changes a new game "
                                                 "would discard"));
                if (m_services.idleUpdate)
                    m_services.idleUpdate();
                break;
            }
            m_bRestartPending = true;
            ToggleRun();
            SetTimer(1, m_options.m_nRestartDelay);
            break;
        default:
            break;
        }
    }
}

void CChildView::ShowStatusMessage(const QString& text)
{
    if (m_services.pMessageBar != nullptr)
        m_services.pMessageBar->ShowMessage(text);
}

void CChildView::OnRepaintRequest()
{
    m_bFullRedrawPending = true;
    update();
}

CRect CChildView::GetClientRect() const
{
    if (!isVisible() || window()->isMinimized())
        return {};
    const qreal dpr = devicePixelRatioF();
    return {0, 0, static_cast<int>(std::lround(width() * dpr)),
            static_cast<int>(std::lround(height() * dpr))};
}

void CChildView::FitImageToClient(const CRect& client)
{
    const QImage& image = m_pRenderTarget->Image();
    if (image.width() != client.Width() || image.height() != client.Height())
    {
        m_bFullRedrawPending = true;
        ResizeImage(client.Width(), client.Height());
    }
}

void CChildView::ResizeImage(int widthPx, int heightPx)
{
    m_pRenderTarget->Resize(widthPx, heightPx, devicePixelRatioF());
    // QImage answers a failed allocation with a null image, not an exception.
    const CImageRenderTarget& target = *m_pRenderTarget;
    if (widthPx > 0 && heightPx > 0 && target.Image().isNull())
        throw std::bad_alloc();
}

void CChildView::RecreateRenderTarget()
{
    m_pRenderTarget->ReCreate();
    // The whole view is repainted once the current cycle is over.
    QMetaObject::invokeMethod(
        this, [this] { OnRepaintRequest(); }, Qt::QueuedConnection);
}

CRenderTarget& CChildView::GetRenderTarget()
{
    if (m_pTestRenderTarget != nullptr)
        return *m_pTestRenderTarget;
    return *m_pRenderTarget;
}

void CChildView::SetTimer(int id, int elapseMs)
{
    if (id < 0 || id > 1)
        return;
    m_timers[id].start(elapseMs, Qt::PreciseTimer, this);
    m_nTimerPeriod[id] = elapseMs;
    m_nTimerArmedTick[id] = m_services.tickCount();
}

void CChildView::KillTimer(int id)
{
    if (id < 0 || id > 1)
        return;
    m_timers[id].stop();
}

bool CChildView::IsTimerActive(int id) const
{
    return id >= 0 && id <= 1 && m_timers[id].isActive();
}

int CChildView::GetTimerPeriod(int id) const
{
    return id >= 0 && id <= 1 ? m_nTimerPeriod[id] : 0;
}

std::uint64_t CChildView::GetTimerArmedTick(int id) const
{
    return id >= 0 && id <= 1 ? m_nTimerArmedTick[id] : 0;
}

void CChildView::timerEvent(QTimerEvent* event)
{
    for (int id = 0; id < 2; ++id)
    {
        if (m_timers[id].isActive() && event->timerId() == m_timers[id].timerId())
        {
            RunAtEventBoundary([this, id] { OnTimer(id); });
            return;
        }
    }
    QWidget::timerEvent(event);
}

void CChildView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_bFullRedrawPending = true;
    RunAtEventBoundary(
        [this]
        {
            const qreal dpr = devicePixelRatioF();
            ResizeImage(static_cast<int>(std::lround(width() * dpr)),
                        static_cast<int>(std::lround(height() * dpr)));
        });
}

void CChildView::paintEvent(QPaintEvent* event)
{
    const QRect dirty = event->rect();
    if (RunAtEventBoundary([this, dirty] { PaintClient(dirty); }))
        return;
    // Nothing could be drawn: the window's colour rather than stale pixels.
    QPainter painter(this);
    painter.fillRect(dirty, palette().window());
}

void CChildView::PaintClient(const QRect& dirtyRect)
{
    const CRect client = GetClientRect();
    if (client.IsRectEmpty())
        return;
    const qreal dpr = devicePixelRatioF();
    FitImageToClient(client);
    if (m_bFullRedrawPending)
    {
        m_pRenderTarget->BeginDraw();
        try
        {
            OnDraw2D();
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
    // is undone and the dirty rectangle widened to whole device pixels. (At
    // a ratio like 1.25 a logical rectangle ends between device pixels; a
    // scaled blit of it would drop or double a column.)
    const QImage& image = m_pRenderTarget->Image();
    const QRect dirty = QRectF(QPointF(dirtyRect.topLeft()) * dpr, QSizeF(dirtyRect.size()) * dpr)
                            .toAlignedRect()
                            .intersected(image.rect());
    QPainter painter(this);
    painter.setWorldTransform(QTransform::fromScale(1.0 / dpr, 1.0 / dpr));
    painter.drawImage(dirty.topLeft(), image, dirty);
    PaintEditOverlay(painter);
}

bool CChildView::RunAtEventBoundary(const std::function<void()>& action)
{
    try
    {
        action();
        return true;
    }
    catch (const std::bad_alloc&)
    {
        OnOutOfMemory();
    }
    catch (const CMemoryException&)
    {
        OnOutOfMemory();
    }
    return false;
}

void CChildView::OnOutOfMemory()
{
    KillTimer(0);
    KillTimer(1);
    m_bRunning = false;
    m_bRestartPending = false;
    // Once reported, the game has been stopped here already and has not run
    // since; the flag, set first, also ends the recursion of an idle update
    // that runs out of memory in its turn.
    if (m_bMemoryReported)
        return;
    m_bMemoryReported = true;
    try
    {
        // Toolbar and menu show the stopped game.
        if (m_services.idleUpdate)
            m_services.idleUpdate();
        // The report's modal loop must not run inside the paint or the resize
        // that failed: it comes once this event is over.
        QMetaObject::invokeMethod(
            this, [this] { m_services.pPrompts->ReportError(this, PatternMemoryErrorText()); },
            Qt::QueuedConnection);
    }
    catch (const std::bad_alloc&)
    {
        // Not even the report could be had; the game is stopped all the same.
    }
}

bool CChildView::OnCmdMsg(unsigned id)
{
    // After a command, running out of memory is news to the user again.
    m_bMemoryReported = false;
    bool handled = true;
    const auto carryOut = [this, id, &handled]
    {
        switch (id)
        {
        case ID_FILE_NEW:
            if (SaveModified())
                RunFieldCommand([this] { NewGame(); });
            break;
        case ID_FILE_OPEN:
            OnFileOpen();
            break;
        case ID_FILE_SAVE_AS:
            OnFileSaveAs();
            break;
        case ID_EDIT_COPY:
            OnEditCopy();
            break;
        case ID_EDIT_CUT:
            OnEditCut();
            break;
        case ID_EDIT_PASTE:
            RunFieldCommand([this] { OnEditPaste(); });
            break;
        case ID_GAME_RUNSTOP:
            ToggleRun();
            break;
        case ID_GAME_SINGLESTEP:
        {
            // A command whose update handler disables it is not carried out.
            CCmdUI ui(id);
            OnUpdateSingleStep(&ui);
            if (ui.m_bEnabled)
                StepAndDraw();
            break;
        }
        case ID_GAME_OPTIONS:
            OnOptions();
            break;
        case ID_EDIT_UNDO:
            OnEditUndo();
            break;
        case ID_EDIT_REDO:
            OnEditRedo();
            break;
        case ID_EDIT_CLEAR:
            OnEditClear();
            break;
        case ID_GAME_RESET:
            OnGameReset();
            break;
        case ID_GAME_FASTER:
            OnGameFaster();
            break;
        case ID_GAME_SLOWER:
            OnGameSlower();
            break;
        case ID_VIEW_ZOOMIN:
            OnViewZoomIn();
            break;
        case ID_VIEW_ZOOMOUT:
            OnViewZoomOut();
            break;
        case ID_VIEW_FIT:
            OnViewFit();
            break;
        default:
            handled = OnEditCommand(id);
            break;
        }
    };
    // Qt has no handler of its own for the framework's exceptions that leave
    // a command, so the view reports them here.
    RunReportingErrors(*m_services.pPrompts, this, id == ID_FILE_SAVE_AS, carryOut);
    return handled;
}

bool CChildView::OnUpdateCmdUI(CCmdUI& ui)
{
    switch (ui.m_nID)
    {
    case ID_INDICATOR_GENERATION:
        OnUpdateGeneration(&ui);
        return true;
    case ID_INDICATOR_POPULATION:
        OnUpdatePopulation(&ui);
        return true;
    case ID_GAME_RUNSTOP:
        OnUpdateRunStop(&ui);
        return true;
    case ID_GAME_SINGLESTEP:
        OnUpdateSingleStep(&ui);
        return true;
    case ID_EDIT_UNDO:
        OnUpdateEditUndo(&ui);
        return true;
    case ID_EDIT_REDO:
        OnUpdateEditRedo(&ui);
        return true;
    case ID_GAME_FASTER:
        OnUpdateGameFaster(&ui);
        return true;
    case ID_GAME_SLOWER:
        OnUpdateGameSlower(&ui);
        return true;
    case ID_EDIT_COPY:
    case ID_EDIT_CUT:
        OnUpdateEditCopy(&ui);
        return true;
    case ID_EDIT_PASTE:
        OnUpdateEditPaste(&ui);
        return true;
    default:
        return OnUpdateEditCommand(ui);
    }
}

void CChildView::OnUpdateGeneration(CCmdUI* pCmdUI)
{
    pCmdUI->SetText(QString::number(m_pPlayfield->m_nGeneration));
}

void CChildView::OnUpdatePopulation(CCmdUI* pCmdUI)
{
    pCmdUI->SetText(QString::number(m_pPlayfield->m_nPopulation));
}

void CChildView::OnUpdateRunStop(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_bRunning || m_bRestartPending ? 1 : 0);
}

void CChildView::OnUpdateSingleStep(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(!m_bRunning && !m_bRestartPending);
}
