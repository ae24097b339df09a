#include "app/main_frame.h"

#include "app/brimora_app.h"
#include "app/command_table.h"
#include "app/full_screen_hint.h"
#include "app/resources.h"
#include "game/resource.h"
#include "platform/qt/qt_profile.h"
#include "render/view_transform.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFrame>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>

namespace
{
const QString kSection = QString::fromLatin1(kProfileSection);
const QString kViewEntry = QStringLiteral("View");
const QString kGridLinesEntry = QStringLiteral("GridLines");

// The toolbar images in button order (16 x 15, with a 32 x 30 copy for
// high-density screens).
constexpr const char* kToolBarImages[] = {"new", "open", "saveas", "runstop", "singlestep", "chart",
                                          "cut", "copy", "paste", "faster", "slower",
                                          // Select mode.
                                          "select"};

QIcon ToolBarIcon(int image)
{
    const QString base = QStringLiteral(":/toolbar/%1").arg(QLatin1String(kToolBarImages[image]));
    QIcon icon;
    icon.addFile(base + QStringLiteral(".png"), QSize(16, 15));
    icon.addFile(base + QStringLiteral("@2x.png"), QSize(32, 30));
    return icon;
}

CServices WithMessageBar(CServices services, CMessageBar& bar)
{
    services.pMessageBar = &bar;
    return services;
}
} // namespace

CMainFrame::CMainFrame(CServices services)
    : m_wndToolBar(QStringLiteral("Toolbar")),
      m_wndView(nullptr, WithMessageBar(std::move(services), m_wndStatusBar))
{
    InitBrimoraResources();
    setObjectName(QStringLiteral("IDR_MAINFRAME"));
    m_wndToolBar.setObjectName(QStringLiteral("AFX_IDW_TOOLBAR"));
    m_wndStatusBar.setObjectName(QStringLiteral("AFX_IDW_STATUS_BAR"));
    m_wndView.setObjectName(QStringLiteral("AFX_IDW_PANE_FIRST"));
}

CMainFrame::~CMainFrame()
{
    // The bars and the view are members: take them out of the window's
    // layout before they go, so the window never holds a stale pointer.
    removeToolBar(&m_wndToolBar);
    m_wndToolBar.setParent(nullptr);
    m_wndStatusBar.setParent(nullptr);
    m_wndView.setParent(nullptr);
}

bool CMainFrame::LoadFrame()
{
    setWindowTitle(QStringLiteral("Brimora"));
    setWindowIcon(ApplicationIcon());
    return OnCreate();
}

bool CMainFrame::OnCreate()
{
    const int flags = GetServices().profile.GetProfileInt(kSection, kViewEntry, kDefaultViewFlags);
    m_wndView.m_nViewFlags = flags;
    m_wndView.Canvas().ViewTransform().SetGridLines(
        GetServices().profile.GetProfileInt(kSection, kGridLinesEntry, 1) != 0);

    // The view window, framed by its sunken edge. It is created with an empty
    // rectangle: the frame's layout sizes it when the window is shown.
    m_pViewEdge = new QFrame(this);
    m_pViewEdge->setObjectName(QStringLiteral("ViewEdge"));
    m_pViewEdge->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    auto* edgeLayout = new QVBoxLayout(m_pViewEdge);
    edgeLayout->setContentsMargins(0, 0, 0, 0);
    edgeLayout->setSpacing(0);
    m_wndView.setParent(m_pViewEdge);
    m_wndView.setGeometry(0, 0, 0, 0);
    m_wndView.setFocusPolicy(Qt::StrongFocus);
    edgeLayout->addWidget(&m_wndView);
    setCentralWidget(m_pViewEdge);
    m_pFullScreenHint = new CFullScreenHint(m_pViewEdge);
    setFocusProxy(&m_wndView);
    if (m_wndView.OnCreate() == -1)
        return false;

    CreateActions();

    // The toolbar is fixed at the top: no moving, floating or docking.
    m_wndToolBar.setMovable(false);
    m_wndToolBar.setFloatable(false);
    m_wndToolBar.setAllowedAreas(Qt::TopToolBarArea);
    m_wndToolBar.setIconSize(QSize(16, 15));
    m_wndToolBar.setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_wndToolBar.toggleViewAction()->setVisible(false);
    addToolBar(Qt::TopToolBarArea, &m_wndToolBar);
    if ((flags & kViewFlagToolBar) == 0)
        m_wndToolBar.hide();
    if (!LoadToolBar())
        return false;

    setStatusBar(&m_wndStatusBar);
    if ((flags & kViewFlagStatusBar) == 0)
        m_wndStatusBar.hide();
    if (!m_wndStatusBar.SetIndicators(StatusIndicators()))
        return false;

    CreateMenus();
    // A pattern file dropped anywhere on the window is opened.
    setAcceptDrops(true);
    OnIdleUpdateCmdUI();
    return true;
}

void CMainFrame::CreateActions()
{
    for (const CCommandInfo& command : CommandTable())
    {
        auto* action = new QAction(this);
        const unsigned id = command.nID;
        action->setData(id);
        if (command.pszMenuText != nullptr)
            action->setText(QString::fromLatin1(command.pszMenuText));
        if (command.pszPrompt != nullptr)
            action->setStatusTip(QString::fromLatin1(command.pszPrompt));
        if (command.pszToolTip != nullptr)
            action->setToolTip(QString::fromLatin1(command.pszToolTip));
        if (command.nImage >= 0)
        {
            action->setIcon(ToolBarIcon(command.nImage));
            // The images belong to the toolbar; menus show text alone.
            action->setIconVisibleInMenu(false);
        }
        QList<QKeySequence> keys;
        for (const QKeyCombination key : command.keys)
            keys.append(QKeySequence(key));
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        action->setCheckable(command.bCheckable);
        action->setAutoRepeat(id == ID_GAME_SINGLESTEP);
        // Keys work whether or not the menu bar or the toolbar is shown.
        addAction(action);
        // No exception may leave a slot: running out of memory in a command
        // stops the game and is reported by the view's boundary.
        connect(action, &QAction::triggered, this,
                [this, id] { m_wndView.RunAtEventBoundary([this, id] { ExecuteCommand(id); }); });
        m_actions.emplace(id, action);
    }
}

void CMainFrame::CreateMenus()
{
    for (const CMenuTitle& title : MenuTitles())
    {
        QMenu* menu = menuBar()->addMenu(QString::fromLatin1(title.pszTitle));
        // The menu's items are brought up to date as it opens.
        connect(menu, &QMenu::aboutToShow, this,
                [this] { m_wndView.RunAtEventBoundary([this] { OnIdleUpdateCmdUI(); }); });
        QMenu* submenu = nullptr;
        for (const CCommandInfo& command : CommandTable())
        {
            if (command.menu != title.menu)
                continue;
            if (command.bSeparatorBefore)
                menu->addSeparator();
            // Entries with a submenu title go into one submenu, made at the
            // first of them.
            if (command.pszSubmenu != nullptr)
            {
                if (submenu == nullptr ||
                    submenu->title() != QString::fromLatin1(command.pszSubmenu))
                    submenu = menu->addMenu(QString::fromLatin1(command.pszSubmenu));
                submenu->addAction(GetAction(command.nID));
                continue;
            }
            menu->addAction(GetAction(command.nID));
            if (command.nID == ID_FILE_OPEN)
                CreateSampleMenu(*menu);
        }
    }
}

void CMainFrame::CreateSampleMenu(QMenu& fileMenu)
{
    m_pSampleMenu = fileMenu.addMenu(QStringLiteral("Open &Sample"));
    m_pSampleMenu->menuAction()->setStatusTip(QStringLiteral("Load one of the sample patterns"));
    for (const CSamplePattern& sample : SamplePatterns())
    {
        QString text = sample.strName;
        // A name is shown as it is, not as a mnemonic.
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* action = m_pSampleMenu->addAction(text);
        action->setStatusTip(QStringLiteral("Load the sample pattern %1").arg(sample.strName));
        action->setData(sample.strPath);
        const QString path = sample.strPath;
        connect(action, &QAction::triggered, this,
                [this, path] { m_wndView.Fields().OpenPattern(path); });
    }
    m_pSampleMenu->setEnabled(!m_pSampleMenu->isEmpty());
}

bool CMainFrame::LoadToolBar()
{
    for (const unsigned id : ToolBarButtons())
    {
        if (id == ID_SEPARATOR)
        {
            m_wndToolBar.addSeparator();
            continue;
        }
        QAction* action = GetAction(id);
        if (action == nullptr)
            return false;
        m_wndToolBar.addAction(action);
    }
    return true;
}

QAction* CMainFrame::GetAction(unsigned id) const
{
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

bool CMainFrame::ExecuteCommand(unsigned id)
{
    CCmdUI state(id);
    OnUpdateCmdUI(state);
    const CCommandInfo* command = FindCommand(id);
    const bool hasHandler = command != nullptr && command->handler != CHandler::None;
    const bool enabled = state.m_bEnableSet ? state.m_bEnabled : hasHandler;
    bool handled = false;
    if (enabled)
        handled = OnCmdMsg(id);

    // A checkable action flips its own mark when triggered; the update
    // handler has the last word.
    if (QAction* action = GetAction(id); action != nullptr && action->isCheckable())
    {
        CCmdUI after(id);
        if (OnUpdateCmdUI(after) && after.m_bCheckSet)
            action->setChecked(after.m_nCheck != 0);
    }
    return handled;
}

bool CMainFrame::OnCmdMsg(unsigned id)
{
    if (m_wndView.OnCmdMsg(id))
        return true;
    switch (id)
    {
    case ID_VIEW_FULLSCREEN:
        OnViewFullScreen();
        return true;
    case ID_VIEW_TOOLBAR:
        OnViewToolbar();
        return true;
    case ID_VIEW_STATUS_BAR:
        OnViewStatusBar();
        return true;
    case ID_VIEW_POPULATIONCHART:
        OnViewChart();
        return true;
    case ID_VIEW_GRIDLINES:
        OnViewGridLines();
        return true;
    default:
        break;
    }
    return CBrimoraApp::OnAppCmdMsg(id, this, GetServices());
}

bool CMainFrame::OnUpdateCmdUI(CCmdUI& ui)
{
    if (m_wndView.OnUpdateCmdUI(ui))
        return true;
    switch (ui.m_nID)
    {
    case ID_VIEW_TOOLBAR:
        ui.SetCheck(m_wndToolBar.isHidden() ? 0 : 1);
        return true;
    case ID_VIEW_STATUS_BAR:
        ui.SetCheck(m_wndStatusBar.isHidden() ? 0 : 1);
        return true;
    case ID_VIEW_POPULATIONCHART:
        OnUpdateViewChart(&ui);
        return true;
    case ID_VIEW_GRIDLINES:
        ui.SetCheck(m_wndView.Canvas().ViewTransform().GridLines() ? 1 : 0);
        return true;
    default:
        return false;
    }
}

void CMainFrame::OnIdleUpdateCmdUI()
{
    for (const auto& [id, action] : m_actions)
    {
        CCmdUI ui(id);
        OnUpdateCmdUI(ui);
        const CCommandInfo* command = FindCommand(id);
        const bool hasHandler = command != nullptr && command->handler != CHandler::None;
        action->setEnabled(ui.m_bEnableSet ? ui.m_bEnabled : hasHandler);
        if (ui.m_bCheckSet && action->isCheckable())
            action->setChecked(ui.m_nCheck != 0);
    }
    m_wndView.Fields().UpdateWindowTitle();
    // A hidden status bar is left alone; it catches up when shown again.
    if (!m_wndStatusBar.IsVisible())
        return;
    for (int pane = 0; pane < m_wndStatusBar.GetCount(); ++pane)
    {
        const unsigned id = m_wndStatusBar.GetItemID(pane);
        if (id == ID_SEPARATOR)
            continue;
        CCmdUI ui(id);
        if (OnUpdateCmdUI(ui) && ui.m_bTextSet)
            m_wndStatusBar.SetPaneText(pane, ui.m_strText);
    }
}

void CMainFrame::WriteViewFlags() const
{
    // A failed write leaves the flags in memory as they are.
    GetServices().profile.WriteProfileInt(kSection, kViewEntry, m_wndView.m_nViewFlags);
}

void CMainFrame::OnViewToolbar()
{
    m_wndToolBar.setVisible(m_wndToolBar.isHidden());
    m_wndView.m_nViewFlags ^= kViewFlagToolBar;
    WriteViewFlags();
}

void CMainFrame::OnViewStatusBar()
{
    m_wndStatusBar.setVisible(m_wndStatusBar.isHidden());
    m_wndView.m_nViewFlags ^= kViewFlagStatusBar;
    WriteViewFlags();
}

void CMainFrame::OnViewChart()
{
    m_wndView.m_nViewFlags ^= kViewFlagChart;
    m_wndView.OnRepaintRequest();
    WriteViewFlags();
}

void CMainFrame::OnViewGridLines()
{
    CViewTransform& view = m_wndView.Canvas().ViewTransform();
    view.SetGridLines(!view.GridLines());
    m_wndView.OnRepaintRequest();
    // A failed write leaves the setting as it is for this session.
    GetServices().profile.WriteProfileInt(kSection, kGridLinesEntry, view.GridLines() ? 1 : 0);
}

void CMainFrame::OnUpdateViewChart(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck((m_wndView.m_nViewFlags & kViewFlagChart) != 0 ? 1 : 0);
}

void CMainFrame::OnViewFullScreen()
{
    const bool wasFullScreen = m_bFullScreen;
    m_bFullScreen = !m_bFullScreen;
    // Changing the window flags hides a shown window; show it again after.
    const bool shown = isVisible();

    if (!wasFullScreen)
    {
        menuBar()->hide();
        m_wpPrev = normalGeometry();
        m_bPrevMaximized = isMaximized();

        m_bToolBarWasVisible = !m_wndToolBar.isHidden();
        if (m_bToolBarWasVisible)
            m_wndToolBar.hide();
        m_bStatusBarWasVisible = !m_wndStatusBar.isHidden();
        if (m_bStatusBarWasVisible)
            m_wndStatusBar.hide();

        m_pViewEdge->setFrameStyle(QFrame::NoFrame);
        setWindowFlag(Qt::FramelessWindowHint, true);
        // A maximised window keeps its place and only loses its frame; any
        // other is maximised now that it has none.
        setWindowState(windowState() | Qt::WindowMaximized);
        if (shown)
            ShowAgain();
        // The menu that names the way out is hidden now.
        m_pFullScreenHint->Popup();
        return;
    }

    m_pFullScreenHint->Dismiss();

    if (m_bToolBarWasVisible)
        m_wndToolBar.show();
    if (m_bStatusBarWasVisible)
        m_wndStatusBar.show();
    // The panes catch up with what changed while the bar was hidden.
    OnIdleUpdateCmdUI();
    menuBar()->show();
    m_pViewEdge->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    setWindowFlag(Qt::FramelessWindowHint, false);
    if (m_bPrevMaximized)
    {
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    else
    {
        setWindowState(windowState() & ~Qt::WindowMaximized);
        setGeometry(m_wpPrev);
    }
    if (shown)
        ShowAgain();
}

void CMainFrame::ShowAgain()
{
    // The window was re-created with its new frame: map it again and take the
    // keyboard back, so that Esc goes on working.
    // Map it with the state it was given: a window manager may not take a
    // maximised state set while the window was unmapped.
    if (windowState().testFlag(Qt::WindowMaximized))
        showMaximized();
    else
        show();
    raise();
    activateWindow();
    OnSetFocus();
}

void CMainFrame::OnSetFocus()
{
    m_wndView.setFocus(Qt::OtherFocusReason);
}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // Repaint the whole bar: its panes move with the new width.
    m_wndStatusBar.update();
}

void CMainFrame::focusInEvent(QFocusEvent* event)
{
    QMainWindow::focusInEvent(event);
    OnSetFocus();
}

QString CMainFrame::DroppedPatternPath(const QMimeData* data)
{
    if (data == nullptr || !data->hasUrls())
        return {};
    for (const QUrl& url : data->urls())
    {
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return {};
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DroppedPatternPath(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CMainFrame::dragMoveEvent(QDragMoveEvent* event)
{
    if (!DroppedPatternPath(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    const QString path = DroppedPatternPath(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    // Only the first file is opened: the view holds one pattern.
    m_wndView.Fields().OpenPattern(path);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    bool close = true;
    m_wndView.RunAtEventBoundary([&] { close = m_wndView.Fields().SaveModified(); });
    if (!close)
    {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

QMenu* CMainFrame::createPopupMenu()
{
    // No context menu over the bars: they are shown and hidden through the
    // View menu alone, which keeps the stored view flags right.
    return nullptr;
}
