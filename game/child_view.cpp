// The game view: construction, the run states and their timers, the step
// cycle with the stagnation policy and its frame, painting and command
// routing. The drawing members are in game/view_drawing.cpp.
#include "game/child_view.h"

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

#include <cmath>
#include <exception>

namespace
{
constexpr std::uint64_t kStatusRefreshMs = 200;
// The policy leaves a game alone until it is past this generation.
constexpr std::int32_t kStagnationFromGeneration = 150;
} // namespace

CChildView::CChildView(QWidget* parent, CServices services)
    : QWidget(parent), m_pPlayfield(std::make_unique<CPlayfield>(0, 0, false)),
      m_services(std::move(services))
{
    m_nNextStatusTick = m_services.tickCount() + kStatusRefreshMs;
    // Every pixel comes from the backing image; Qt need not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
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

void CChildView::NewGame()
{
    try
    {
        auto playfield = std::make_unique<CPlayfield>(m_nWidth, m_nHeight, m_bDrawAsBitmap);
        ReplacePlayfield(std::move(playfield), m_bDrawAsBitmap, {});
    }
    catch (const std::exception& e)
    {
        // The old playfield stays and is seeded once more below.
        m_services.pPrompts->ShowWarning(this, QStringLiteral("Failed: ") +
                                                   QString::fromLocal8Bit(e.what()));
    }
    // 32-bit product as the playfield computes it; the sizes are far below
    // overflow within the options' limits.
    const auto cells = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_nWidth) *
                                                 static_cast<std::uint32_t>(m_nHeight));
    int draws = cells;
    if (m_nDensity == 0)
        draws = cells / 20;
    else if (m_nDensity == 1)
        draws = cells / 8;
    m_pPlayfield->Seed(draws, m_services.randomSource);
    SetFilePath({});
    OnRepaintRequest();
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
    SetTimer(0, m_nInterval);
    StepAndDraw();
}

void CChildView::OnTimer(int timerId)
{
    if (timerId == 0)
    {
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
        // LoadPattern sets m_strFilePath itself: hand it a copy, not the member.
        const QString path = m_strFilePath;
        // The file is gone: the game stays stopped with no restart pending.
        if (!RunReportingErrors(*m_services.pPrompts, this, false, [&] { LoadPattern(path); }))
            return;
    }
    ToggleRun();
}

void CChildView::StepAndDraw()
{
    const CRect client = GetClientRect();
    if (client.IsRectEmpty())
        return;
    const bool fading = m_pPlayfield->Step();

    // The frame is drawn over the picture of the last full redraw; an image
    // of another size (the screen's pixel ratio changed since) cannot hold it,
    // so the next paint redraws in full.
    if (m_pTestRenderTarget == nullptr)
        FitImageToClient(client);

    CRenderTarget& target = GetRenderTarget();
    target.SetUnitMode(D2DUnitMode::Pixels);
    target.BeginDraw();
    const bool chartShown = (m_nViewFlags & kViewFlagChart) != 0;
    if (chartShown)
    {
        const CRect chart = ChartRectFromClient(client);
        if (m_bDrawAsBitmap)
        {
            DrawBitmap(*m_pPlayfield, target, client, m_bAntialias);
        }
        else
        {
            // Beneath the translucent chart the cells are painted whole again
            // on white in every frame.
            target.FillRectangle(CD2DRectF(chart), *m_pCellBrushes[kCellLastFading]);
            DrawChangesAround(*m_pPlayfield, target, client, m_pCellBrushes, m_nCellRadius,
                              m_bAntialias, chart);
        }
        DrawChart(target, chart);
    }
    else if (m_bDrawAsBitmap)
    {
        DrawBitmap(*m_pPlayfield, target, client, m_bAntialias);
    }
    else
    {
        DrawChanges(*m_pPlayfield, target, client, m_pCellBrushes, m_nCellRadius, m_bAntialias);
    }
    if (target.EndDraw() == D2DERR_RECREATE_TARGET)
        RecreateRenderTarget();
    m_pPlayfield->SwapGenerations();
    // Shows the frame: the paint only blits the image.
    update();

    const std::uint64_t now = m_services.tickCount();
    if (now >= m_nNextStatusTick)
    {
        m_nNextStatusTick = now + kStatusRefreshMs;
        CMessageBar* bar = m_services.pMessageBar;
        if (bar != nullptr && bar->IsVisible())
        {
            bar->SetPaneText(1, QString::number(m_pPlayfield->m_nGeneration));
            bar->SetPaneText(2, QString::number(m_pPlayfield->m_nPopulation));
        }
    }

    if (!fading && m_bRunning && m_pPlayfield->m_nGeneration > kStagnationFromGeneration)
    {
        switch (m_nStagnationMode)
        {
        case 1:
            ToggleRun();
            if (m_services.idleUpdate)
                m_services.idleUpdate();
            break;
        case 2:
            m_bRestartPending = true;
            ToggleRun();
            SetTimer(1, m_nRestartDelay);
            break;
        default:
            break;
        }
    }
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
        m_pRenderTarget->Resize(client.Width(), client.Height(), devicePixelRatioF());
        m_bFullRedrawPending = true;
    }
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
            OnTimer(id);
            return;
        }
    }
    QWidget::timerEvent(event);
}

void CChildView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const qreal dpr = devicePixelRatioF();
    m_pRenderTarget->Resize(static_cast<int>(std::lround(width() * dpr)),
                            static_cast<int>(std::lround(height() * dpr)), dpr);
    m_bFullRedrawPending = true;
}

void CChildView::paintEvent(QPaintEvent* event)
{
    const CRect client = GetClientRect();
    if (client.IsRectEmpty())
        return;
    const qreal dpr = devicePixelRatioF();
    FitImageToClient(client);
    if (m_bFullRedrawPending)
    {
        m_bFullRedrawPending = false;
        m_pRenderTarget->BeginDraw();
        OnDraw2D();
        if (m_pRenderTarget->EndDraw() == D2DERR_RECREATE_TARGET)
            RecreateRenderTarget();
    }
    // The image is in device pixels, the event's rectangle in logical ones.
    const QRectF dirty(event->rect());
    QPainter painter(this);
    painter.drawImage(dirty, m_pRenderTarget->Image(),
                      QRectF(dirty.topLeft() * dpr, dirty.size() * dpr));
}

bool CChildView::OnCmdMsg(unsigned id)
{
    bool handled = true;
    const auto carryOut = [this, id, &handled]
    {
        switch (id)
        {
        case ID_FILE_NEW:
            NewGame();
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
            OnEditPaste();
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
        default:
            handled = false;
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
    case ID_EDIT_COPY:
    case ID_EDIT_CUT:
        OnUpdateEditCopy(&ui);
        return true;
    case ID_EDIT_PASTE:
        OnUpdateEditPaste(&ui);
        return true;
    default:
        return false;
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
