// The main window: the game view with its sunken edge as the central widget, a
// toolbar fixed at the top, the status bar, the menus and the command actions.
// The frame owns the view flags (which bars are shown, whether the chart is
// drawn) and writes them as "Settings/View" at each toggle; it offers a
// full-screen mode and routes every command to the view first, then to itself,
// then to the application. It is given the services (game/services.h) and
// hands them to its view with its own status bar as the message bar. Files
// dropped on it and the samples of File > Open Sample go to the view as
// File > Open's choice would.
#pragma once

#include "app/my_status_bar.h"
#include "game/child_view.h"
#include "platform/qt/cmd_ui.h"

#include <QMainWindow>
#include <QRect>
#include <QToolBar>

#include <map>

class CFullScreenHint;
class QAction;
class QFrame;
class QMenu;
class QMimeData;

class CMainFrame : public QMainWindow
{
    Q_OBJECT

public:
    explicit CMainFrame(CServices services = QtServices());
    ~CMainFrame() override;
    Q_DISABLE_COPY_MOVE(CMainFrame)

    // Creates the window's parts (view window, toolbar, status bar, menus) as
    // the frame's creation does. Returns false when a step fails.
    bool LoadFrame();

    // Carries out command `id` as a menu item, a key or a button would: the
    // command's update handlers are asked first and a disabled command does
    // nothing. Returns whether some class handled it.
    bool ExecuteCommand(unsigned id);
    // Offers command `id` to the view, then to the frame, then to the
    // application; returns whether one of them carried it out.
    bool OnCmdMsg(unsigned id);
    // Asks the update handlers for `ui.m_nID` in the same order; returns
    // whether one of them answered.
    bool OnUpdateCmdUI(CCmdUI& ui);
    // The idle-time update: every action's enabled and checked state, and the
    // number panes of the status bar while it is shown.
    void OnIdleUpdateCmdUI();

    // Frame commands and their update handlers.
    void OnViewToolbar();
    void OnViewStatusBar();
    void OnViewChart();
    void OnUpdateViewChart(CCmdUI* pCmdUI);
    // Grid Lines: on by default, stored as "GridLines" beside "View".
    void OnViewGridLines();
    void OnViewFullScreen();
    void OnSetFocus();

    // The action of command `id` (null when the table has none).
    [[nodiscard]] QAction* GetAction(unsigned id) const;
    [[nodiscard]] bool IsFullScreen() const { return m_bFullScreen; }
    [[nodiscard]] QFrame& GetViewEdge() const { return *m_pViewEdge; }
    // File > Open Sample: one entry per sample pattern (app/resources.h),
    // each opening its pattern as File > Open does.
    [[nodiscard]] QMenu* GetSampleMenu() const { return m_pSampleMenu; }
    // The file a drop of `data` opens: its first local file; empty when it
    // holds none.
    [[nodiscard]] static QString DroppedPatternPath(const QMimeData* data);
    // The hint shown over the view on entering full-screen mode.
    [[nodiscard]] CFullScreenHint& GetFullScreenHint() const { return *m_pFullScreenHint; }
    // The services of the frame and its view.
    [[nodiscard]] const CServices& GetServices() const { return m_wndView.GetServices(); }

    QToolBar m_wndToolBar;
    CMyStatusBar m_wndStatusBar;
    CChildView m_wndView;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    QMenu* createPopupMenu() override;
    // A pattern file dropped on the window opens as through File > Open.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Closing the window (and with it Exit and Ctrl+Q) first asks whether to
    // save a changed field; Cancel keeps the window open.
    void closeEvent(QCloseEvent* event) override;

private:
    bool OnCreate();
    void CreateActions();
    void CreateMenus();
    void CreateSampleMenu(QMenu& fileMenu);
    bool LoadToolBar();
    void WriteViewFlags() const;
    void ShowAgain();

    bool m_bFullScreen = false;
    bool m_bToolBarWasVisible = false;
    bool m_bStatusBarWasVisible = false;
    // The placement when full-screen mode was entered: the normal geometry
    // and whether the window was maximised.
    QRect m_wpPrev;
    bool m_bPrevMaximized = false;

    QFrame* m_pViewEdge = nullptr;
    QMenu* m_pSampleMenu = nullptr;
    CFullScreenHint* m_pFullScreenHint = nullptr;
    std::map<unsigned, QAction*> m_actions;
};
