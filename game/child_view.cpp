// The game view: construction, the run commands forwarded to the game model,
// the timers' events, painting, the event boundary and command routing. The
// drawing members are in game/view_drawing.cpp, the mouse and keys in
// game/view_editing.cpp.
#include "game/child_view.h"

#include "game/field_commands.h"
#include "game/game_model.h"
#include "game/pattern_commands.h"
#include "game/resource.h"
#include "game/view_canvas.h"
#include "game/view_host.h"
#include "game/view_selection.h"
#include "game/view_timers.h"
#include "platform/qt/user_prompts.h"

#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimerEvent>

#include <cmath>
#include <new>

CChildView::CChildView(QWidget* parent, CServices services)
    : QWidget(parent), m_services(std::move(services)),
      m_pTimers(std::make_unique<CViewTimers>(*this, m_services.tickCount)),
      m_pHost(std::make_unique<CViewHost>(*this)),
      m_pGame(std::make_unique<CGameModel>(*m_pHost, *m_pTimers, m_services.tickCount,
                                           m_services.randomSource)),
      m_pCanvas(std::make_unique<CViewCanvas>(*this)),
      m_pFields(std::make_unique<CFieldCommands>(*this, *m_pGame, *m_pHost, m_services)),
      m_pSelection(std::make_unique<CViewSelection>(*this, *m_pGame, m_services))
{
    // Every pixel comes from the backing image; Qt need not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The right button erases cells: it never opens a context menu, here or
    // in the frame.
    setContextMenuPolicy(Qt::PreventContextMenu);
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
    return m_pGame->NewGame();
}

void CChildView::ToggleRun()
{
    m_pGame->ToggleRun();
}

void CChildView::OnTimer(int timerId)
{
    m_pGame->OnTimer(timerId);
}

void CChildView::StepAndDraw()
{
    // The step cycle's own boundary: whoever runs it (a tick, Run/Stop,
    // SingleStep, the restart), running out of memory stops the game.
    RunAtEventBoundary([this] { m_pGame->StepCycle(); });
}

void CChildView::OnFileOpen()
{
    m_pFields->OnFileOpen();
}

void CChildView::OnFileSaveAs()
{
    m_pFields->OnFileSaveAs();
}

void CChildView::LoadPattern(const QString& path)
{
    m_pFields->LoadPattern(path);
}

void CChildView::OnRepaintRequest()
{
    m_pCanvas->InvalidateAll();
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

void CChildView::timerEvent(QTimerEvent* event)
{
    const int id = m_pTimers->IdOf(event->timerId());
    if (id < 0)
    {
        QWidget::timerEvent(event);
        return;
    }
    RunAtEventBoundary([this, id] { OnTimer(id); });
}

void CChildView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_pCanvas->InvalidateAll();
    RunAtEventBoundary([this] { m_pCanvas->ResizeToView(); });
}

void CChildView::paintEvent(QPaintEvent* event)
{
    const QRect dirty = event->rect();
    if (RunAtEventBoundary([this, dirty] { m_pCanvas->Paint(dirty); }))
        return;
    // Nothing could be drawn: the window's colour rather than stale pixels.
    QPainter painter(this);
    painter.fillRect(dirty, palette().window());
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
    }
    catch (const CMemoryException&)
    {
    }
    m_pGame->StopAfterOutOfMemory();
    // Once reported, the game has been stopped here already and has not run
    // since; the flag, set first, also ends the recursion of an idle update
    // that runs out of memory in its turn.
    if (m_bMemoryReported)
        return false;
    m_bMemoryReported = true;
    try
    {
        // Toolbar and menu show the stopped game.
        m_pHost->IdleUpdate();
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
    return false;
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
            if (m_pFields->SaveModified())
                m_pFields->OnFileNew();
            break;
        case ID_FILE_OPEN:
            OnFileOpen();
            break;
        case ID_FILE_SAVE_AS:
            OnFileSaveAs();
            break;
        case ID_FILE_PATTERN_INFO:
            m_pFields->OnFilePatternInfo();
            break;
        case ID_EDIT_COPY:
            m_pFields->OnEditCopy();
            break;
        case ID_EDIT_CUT:
            m_pFields->OnEditCut();
            break;
        case ID_EDIT_PASTE:
            m_pGame->RunFieldCommand([this] { m_pFields->OnEditPaste(); });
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
            m_pGame->Undo();
            break;
        case ID_EDIT_REDO:
            m_pGame->Redo();
            break;
        case ID_EDIT_CLEAR:
            m_pFields->OnEditClear();
            break;
        case ID_GAME_RESET:
            m_pFields->OnGameReset();
            break;
        case ID_GAME_FASTER:
            m_pGame->ChangeSpeed(true);
            break;
        case ID_GAME_SLOWER:
            m_pGame->ChangeSpeed(false);
            break;
        default:
            handled = m_pCanvas->OnZoomCommand(id) || m_pSelection->OnEditCommand(id);
            break;
        }
    };
    // File and memory exceptions that leave a command are reported here.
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
        ui.Enable(m_pGame->UndoStack().CanUndo() || m_pGame->Stroke().IsActive());
        return true;
    case ID_EDIT_REDO:
        ui.Enable(m_pGame->UndoStack().CanRedo());
        return true;
    case ID_GAME_FASTER:
        // Faster is disabled while running as fast as possible, Slower at
        // the slowest step.
        ui.Enable(!m_pGame->IsFlatOut());
        return true;
    case ID_GAME_SLOWER:
        ui.Enable(m_pGame->CanGoSlower());
        return true;
    case ID_EDIT_COPY:
    case ID_EDIT_CUT:
        m_pFields->OnUpdateEditCopy(&ui);
        return true;
    case ID_EDIT_PASTE:
        m_pFields->OnUpdateEditPaste(&ui);
        return true;
    default:
        return m_pSelection->OnUpdateEditCommand(ui);
    }
}

void CChildView::OnUpdateGeneration(CCmdUI* pCmdUI)
{
    pCmdUI->SetText(QString::number(m_pGame->Playfield().m_nGeneration));
}

void CChildView::OnUpdatePopulation(CCmdUI* pCmdUI)
{
    pCmdUI->SetText(QString::number(m_pGame->Playfield().m_nPopulation));
}

void CChildView::OnUpdateRunStop(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_pGame->IsRunning() || m_pGame->IsRestartPending() ? 1 : 0);
}

void CChildView::OnUpdateSingleStep(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(!m_pGame->IsRunning() && !m_pGame->IsRestartPending());
}
