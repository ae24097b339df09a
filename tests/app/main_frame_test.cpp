// The main frame: view flags and their storage, the bars, full-screen mode,
// the command routing and the idle-time update of actions and panes.
#include "app/command_table.h"
#include "app/main_frame.h"
#include "game/resource.h"
#include "support/app_fixture.h"

#include <gmock/gmock.h>

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QMenuBar>
#include <QTest>

#include <memory>

using ::testing::ElementsAre;

namespace
{
// Fixture for the frame tests. A test first calls Load() or Show(), which put a frame into m_frame
// and hand back a reference; Checked() and Enabled() then read that same frame's actions. Stored
// settings a test wants the frame to start with must be written before Load().
class FrameTest : public AppTest
{
protected:
    // A loaded frame, not yet shown.
    CMainFrame& Load()
    {
        // A second call replaces the frame: the new one is constructed first, then the old one is
        // destroyed, and only then does LoadFrame() run. References from an earlier call are
        // dangling afterwards, so tests that load twice keep them in an inner scope or a loop
        // body.
        m_frame = std::make_unique<CMainFrame>(m_fakes.Services());
        // EXPECT, not ASSERT: the fatal macros return without a value, which does not compile in a
        // function that returns a reference.
        EXPECT_TRUE(m_frame->LoadFrame());
        return *m_frame;
    }

    // A loaded frame shown at a normal size and active, so that its keys work.
    CMainFrame& Show()
    {
        CMainFrame& frame = Load();
        // The geometry is fixed before the window is shown, so tests that compare or change the
        // size start from a normal, not maximized, window.
        frame.setGeometry(100, 80, 640, 480);
        frame.show();
        frame.activateWindow();
        // Key and focus tests need a window that is really on the screen; the events handled after
        // this let the activation arrive before the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
        QApplication::processEvents();
        return frame;
    }

    // Both helpers dereference m_frame and the action without a check, so they need a loaded frame
    // and a known command id. They read the action's state as it is now and run no update pass; a
    // test that relies on the idle update calls OnIdleUpdateCmdUI() first.
    bool Checked(unsigned id) { return m_frame->GetAction(id)->isChecked(); }
    bool Enabled(unsigned id) { return m_frame->GetAction(id)->isEnabled(); }

    // Destroyed with the fixture object, after TearDown() but before the members of the AppTest
    // base, because members of a derived class go first.
    std::unique_ptr<CMainFrame> m_frame;
};

TEST_F(FrameTest, FirstStart_BarsShownChartHidden_ViewNotWrittenUntilAToggle)
{
    CMainFrame& frame = Load();
    // The flags are bits: 1 for the toolbar, 2 for the status bar, 4 for the population chart. 3
    // is both bars without the chart.
    EXPECT_EQ(frame.m_wndView.m_nViewFlags, 3);
    EXPECT_FALSE(frame.m_wndToolBar.isHidden());
    EXPECT_FALSE(frame.m_wndStatusBar.isHidden());
    EXPECT_TRUE(Checked(ID_VIEW_TOOLBAR));
    EXPECT_TRUE(Checked(ID_VIEW_STATUS_BAR));
    EXPECT_FALSE(Checked(ID_VIEW_POPULATIONCHART));
    // Loading alone must write nothing; only the toggle below stores a value, 3 ^ 4 = 7.
    EXPECT_FALSE(StoredView().has_value());

    frame.ExecuteCommand(ID_VIEW_POPULATIONCHART);
    EXPECT_EQ(StoredView(), 7);
}

TEST_F(FrameTest, GridLines_OnByDefault_StoredBesideViewWhichTheyLeaveAlone)
{
    // Opens the settings anew at each call, so every check reads the current value. A key that was
    // never written gives an invalid QVariant, which tells "not stored" from a stored 0.
    const auto storedGrid = [this]
    {
        QSettings settings(ProfilePath(), QSettings::IniFormat);
        return settings.value(QStringLiteral("Settings/GridLines"));
    };
    {
        // This reference lives only in the inner block, since the second Load() destroys the frame
        // it refers to.
        CMainFrame& frame = Load();
        frame.OnIdleUpdateCmdUI();
        EXPECT_TRUE(Checked(ID_VIEW_GRIDLINES));
        EXPECT_TRUE(frame.m_wndView.Canvas().ViewTransform().GridLines());
        EXPECT_FALSE(storedGrid().isValid());
        frame.ExecuteCommand(ID_VIEW_GRIDLINES);
        frame.OnIdleUpdateCmdUI();
        EXPECT_FALSE(Checked(ID_VIEW_GRIDLINES));
        EXPECT_FALSE(frame.m_wndView.Canvas().ViewTransform().GridLines());
        EXPECT_EQ(storedGrid().toInt(), 0);
        EXPECT_FALSE(StoredView().has_value()) << "the view flags are not touched";
    }
    // The next start has them off.
    CMainFrame& again = Load();
    // Checked straight after loading, without an update pass: the stored 0 has to reach the view's
    // transform during the load itself.
    EXPECT_FALSE(again.m_wndView.Canvas().ViewTransform().GridLines());
    again.ExecuteCommand(ID_VIEW_GRIDLINES);
    EXPECT_EQ(storedGrid().toInt(), 1);
}

TEST_F(FrameTest, StoredView4_StartsWithoutBarsAndWithTheChart_MenuChecksMatch)
{
    // Written before Load(), which reads it. 4 has the chart bit alone, so both bars must start
    // hidden.
    StoreView(4);
    CMainFrame& frame = Load();
    EXPECT_EQ(frame.m_wndView.m_nViewFlags, 4);
    EXPECT_TRUE(frame.m_wndToolBar.isHidden());
    EXPECT_TRUE(frame.m_wndStatusBar.isHidden());
    frame.OnIdleUpdateCmdUI();
    EXPECT_FALSE(Checked(ID_VIEW_TOOLBAR));
    EXPECT_FALSE(Checked(ID_VIEW_STATUS_BAR));
    EXPECT_TRUE(Checked(ID_VIEW_POPULATIONCHART));
}

TEST_F(FrameTest, ViewFlags_AreSetBeforeTheViewWindowIsCreated)
{
    // The view starts with the chart bit it will draw with: its creation
    // already ran with the stored flags (the chart is drawn from the start).
    StoreView(6);
    // 6 is 4 + 2: chart and status bar on, toolbar off. It differs from the default 3, so a view
    // that kept its defaults would be noticed.
    CMainFrame& frame = Load();
    EXPECT_EQ(frame.m_wndView.m_nViewFlags, 6);
    EXPECT_TRUE(frame.m_wndView.Game().IsRunning()) << "the view's creation started the game";
}

TEST_F(FrameTest, ViewCreation_LoadsTheStoredOptionsBeforeTheFirstGame)
{
    {
        // A view without a parent serves only to write the options through the same services the
        // frame will use. It is gone before the frame loads, so the size can reach the frame's
        // game only through the stored options.
        CChildView stored(nullptr, m_fakes.Services());
        stored.Game().Options().m_nWidth = 100;
        stored.Game().Options().m_nHeight = 20;
        stored.SaveOptions();
    }
    CMainFrame& frame = Load();
    EXPECT_EQ(frame.m_wndView.Game().Playfield().m_nWidth, 100);
    EXPECT_EQ(frame.m_wndView.Game().Playfield().m_nHeight, 20);
    EXPECT_EQ(frame.m_wndView.Game().Playfield().m_nGeneration, 0)
        << "created with an empty rectangle, the start computes nothing";
}

// A view command and the single flag bit it is expected to flip.
struct ToggleCase
{
    unsigned nID;
    int nBit;
};

TEST_F(FrameTest, EachToggleTwice_WritesTwiceAndEndsWhereItBegan_OtherBitsKept)
{
    // Each case stores the start value again and loads its own frame, so no toggle carries over
    // into the next case.
    for (const ToggleCase c : {ToggleCase{ID_VIEW_TOOLBAR, 1}, ToggleCase{ID_VIEW_STATUS_BAR, 2},
                               ToggleCase{ID_VIEW_POPULATIONCHART, 4}})
    {
        const int start = 0x70 | 3; // bits above bit 2 have no meaning but survive
        StoreView(start);
        CMainFrame& frame = Load();
        frame.ExecuteCommand(c.nID);
        // XOR flips just the one bit. From 0x73 the toolbar gives 0x72, the status bar 0x71 and
        // the chart 0x77; 0x70 stays in all three.
        EXPECT_EQ(StoredView(), start ^ c.nBit) << "command " << c.nID;
        EXPECT_EQ(frame.m_wndView.m_nViewFlags, start ^ c.nBit) << "command " << c.nID;
        // The second toggle must bring back the exact start value, both in storage and in the
        // view.
        frame.ExecuteCommand(c.nID);
        EXPECT_EQ(StoredView(), start) << "command " << c.nID;
        EXPECT_EQ(frame.m_wndView.m_nViewFlags, start) << "command " << c.nID;
    }
}

TEST_F(FrameTest, ToolbarAndStatusBarCommands_HideAndShowTheBars_ChecksFollow)
{
    CMainFrame& frame = Load();
    frame.ExecuteCommand(ID_VIEW_TOOLBAR);
    frame.ExecuteCommand(ID_VIEW_STATUS_BAR);
    EXPECT_TRUE(frame.m_wndToolBar.isHidden());
    EXPECT_TRUE(frame.m_wndStatusBar.isHidden());
    // No update pass is run here, so the check marks have to follow from the command itself.
    EXPECT_FALSE(Checked(ID_VIEW_TOOLBAR));
    EXPECT_FALSE(Checked(ID_VIEW_STATUS_BAR));
    frame.ExecuteCommand(ID_VIEW_TOOLBAR);
    EXPECT_FALSE(frame.m_wndToolBar.isHidden());
    EXPECT_TRUE(Checked(ID_VIEW_TOOLBAR));
}

TEST_F(FrameTest, FullScreenFromARestoredWindow_RemovesEverything_LeavingRestoresPlacement)
{
    CMainFrame& frame = Show();
    // Taken before the switch, to compare with the geometry after leaving full-screen mode.
    const QRect before = frame.geometry();

    frame.ExecuteCommand(ID_VIEW_FULLSCREEN);
    EXPECT_TRUE(frame.IsFullScreen());
    EXPECT_TRUE(frame.menuBar()->isHidden());
    EXPECT_TRUE(frame.m_wndToolBar.isHidden());
    EXPECT_TRUE(frame.m_wndStatusBar.isHidden());
    EXPECT_EQ(frame.GetViewEdge().frameShape(), QFrame::NoFrame);
    EXPECT_TRUE(frame.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(frame.isMaximized());
    // In Qt, setWindowFlags() hides a shown window, so a change to frameless must be followed by
    // showing it again. This check and its twin after leaving guard that.
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(frame.m_wndView.m_nViewFlags, 3) << "full-screen mode leaves the view flags alone";

    frame.ExecuteCommand(ID_VIEW_FULLSCREEN);
    // Lets the window events of the switch back arrive before the state and the geometry are
    // compared.
    QApplication::processEvents();
    EXPECT_FALSE(frame.IsFullScreen());
    EXPECT_FALSE(frame.menuBar()->isHidden());
    EXPECT_FALSE(frame.m_wndToolBar.isHidden());
    EXPECT_FALSE(frame.m_wndStatusBar.isHidden());
    EXPECT_EQ(frame.GetViewEdge().frameShape(), QFrame::WinPanel);
    EXPECT_EQ(frame.GetViewEdge().frameShadow(), QFrame::Sunken);
    EXPECT_FALSE(frame.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(frame.isMaximized());
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(frame.geometry(), before);
    EXPECT_FALSE(StoredView().has_value()) << "full-screen mode is not stored";
}

TEST_F(FrameTest, LeavingFullScreen_ThePanesShowWhatChangedMeanwhile_AtOnce)
{
    CMainFrame& frame = Show();
    // The game runs from the load on, so one Run/Stop command stops it; otherwise a tick could
    // change the cells and the count set below.
    frame.ExecuteCommand(ID_GAME_RUNSTOP); // stopped
    frame.OnIdleUpdateCmdUI();
    frame.ExecuteCommand(ID_VIEW_FULLSCREEN);
    // Cells drawn while the bar is hidden: nothing is written to it.
    frame.m_wndView.Fields().OnEditClear();
    // Writing cells directly does not count them, so m_nPopulation is set by hand to match the
    // three cells. The pane shows that counter.
    frame.m_wndView.Game().Playfield().m_current[1][1] = kCellAlive;
    frame.m_wndView.Game().Playfield().m_current[1][2] = kCellAlive;
    frame.m_wndView.Game().Playfield().m_current[1][3] = kCellAlive;
    frame.m_wndView.Game().Playfield().m_nPopulation = 3;
    frame.ExecuteCommand(ID_VIEW_FULLSCREEN);
    // There is no update pass between leaving and this check: the leaving command itself must
    // refresh the panes.
    EXPECT_EQ(frame.m_wndStatusBar.GetPaneText(2), QStringLiteral("3"));
}

TEST_F(FrameTest, DroppedOrStartupFile_ThePanesShowItsGenerationAndPopulation_AtOnce)
{
    CMainFrame& frame = Show();
    // Three ticks called by hand bring the game to generation 3, so the 0 expected after opening
    // the file is a visible change.
    for (int i = 0; i < 3; ++i)
        frame.m_wndView.OnTimer(0);
    // Stopped and updated once, so the panes hold the old numbers and no tick moves them on before
    // the file is opened.
    frame.ExecuteCommand(ID_GAME_RUNSTOP);
    frame.OnIdleUpdateCmdUI();
    ASSERT_EQ(frame.m_wndStatusBar.GetPaneText(1), QStringLiteral("3"));
    // The way in of a drop and of the file named at start-up, with no update
    // pass after it.
    frame.m_wndView.Fields().OpenPattern(QStringLiteral(":/patterns/glider.rle"));
    EXPECT_EQ(frame.m_wndStatusBar.GetPaneText(1), QStringLiteral("0"));
    // A glider has five live cells.
    EXPECT_EQ(frame.m_wndStatusBar.GetPaneText(2), QStringLiteral("5"));
}

TEST_F(FrameTest, FullScreen_BringsBackOnlyTheBarsThatWereVisible)
{
    CMainFrame& frame = Show();
    // Hides the status bar before entering, so entering must remember each bar's state rather than
    // show both on leaving.
    frame.ExecuteCommand(ID_VIEW_STATUS_BAR);
    frame.ExecuteCommand(ID_VIEW_FULLSCREEN);
    frame.ExecuteCommand(ID_VIEW_FULLSCREEN);
    EXPECT_FALSE(frame.m_wndToolBar.isHidden());
    EXPECT_TRUE(frame.m_wndStatusBar.isHidden());
}

TEST_F(FrameTest, FullScreenFromAMaximizedWindow_StaysMaximizedBothWays)
{
    CMainFrame& frame = Show();
    frame.showMaximized();
    QApplication::processEvents();
    // Makes sure the starting state was reached; otherwise the checks below would not be about a
    // maximized window.
    ASSERT_TRUE(frame.isMaximized());

    frame.ExecuteCommand(ID_VIEW_FULLSCREEN);
    EXPECT_TRUE(frame.isMaximized());
    // Full-screen mode is itself a maximized window, so isMaximized() cannot tell the two apart.
    // The frameless flag and the hidden menu do.
    EXPECT_TRUE(frame.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(frame.menuBar()->isHidden());

    frame.ExecuteCommand(ID_VIEW_FULLSCREEN);
    QApplication::processEvents();
    EXPECT_TRUE(frame.isMaximized());
    EXPECT_FALSE(frame.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(frame.menuBar()->isHidden());
}

TEST_F(FrameTest, Escape_TogglesFullScreenBothWays_WhileTheMenuIsHidden)
{
    CMainFrame& frame = Show();
    QTest::keyClick(&frame.m_wndView, Qt::Key_Escape);
    ASSERT_TRUE(frame.IsFullScreen());
    ASSERT_TRUE(frame.menuBar()->isHidden());
    // Entering changed the window flags and may have cost the window its activation, which
    // shortcuts need, so it is activated again before the second key.
    frame.activateWindow();
    QApplication::processEvents();
    QTest::keyClick(&frame.m_wndView, Qt::Key_Escape);
    EXPECT_FALSE(frame.IsFullScreen());
}

TEST_F(FrameTest, Focus_GivenToTheFrame_GoesToTheView)
{
    CMainFrame& frame = Show();
    // Asks for the focus elsewhere first, so that the check does not pass merely because the view
    // had it from the start.
    frame.m_wndToolBar.setFocus();
    frame.setFocus();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), &frame.m_wndView);
}

TEST_F(FrameTest, RunStop_IsAnsweredByTheView)
{
    CMainFrame& frame = Load();
    ASSERT_TRUE(frame.m_wndView.Game().IsRunning());
    // The command goes to the frame, and the result shows in the view's game: it was running and
    // is now stopped.
    EXPECT_TRUE(frame.OnCmdMsg(ID_GAME_RUNSTOP));
    EXPECT_FALSE(frame.m_wndView.Game().IsRunning());
}

TEST_F(FrameTest, IdleUpdate_FollowsTheRunState_UnhandledCommandsDisabled)
{
    CMainFrame& frame = Load();
    frame.OnIdleUpdateCmdUI();
    EXPECT_TRUE(Checked(ID_GAME_RUNSTOP));
    // Single Step is offered only while the game is stopped; the second half of the test sees it
    // come back.
    EXPECT_FALSE(Enabled(ID_GAME_SINGLESTEP));
    // Paste waits for text on the (empty) clipboard.
    for (const unsigned id : {ID_EDIT_UNDO, ID_EDIT_PASTE, ID_NEXT_PANE, ID_PREV_PANE})
        EXPECT_FALSE(Enabled(id)) << "command " << id;
    // Cut and Copy are among the enabled ones although the test has made no selection.
    for (const unsigned id :
         {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE_AS, ID_APP_EXIT, ID_APP_ABOUT, ID_GAME_OPTIONS,
          ID_VIEW_FULLSCREEN, ID_GAME_RUNSTOP, ID_EDIT_CUT, ID_EDIT_COPY})
        EXPECT_TRUE(Enabled(id)) << "command " << id;

    frame.ExecuteCommand(ID_GAME_RUNSTOP);
    frame.OnIdleUpdateCmdUI();
    EXPECT_FALSE(Checked(ID_GAME_RUNSTOP));
    EXPECT_TRUE(Enabled(ID_GAME_SINGLESTEP));
}

TEST_F(FrameTest, IdleUpdate_FillsTheNumberPanes_ButNotWhileTheStatusBarIsHidden)
{
    CMainFrame& frame = Load();
    frame.OnIdleUpdateCmdUI();
    EXPECT_EQ(frame.m_wndStatusBar.GetPaneText(1), QStringLiteral("0"));
    // Compared with the field's own count, so the test does not depend on how many cells the start
    // filled in.
    EXPECT_EQ(frame.m_wndStatusBar.GetPaneText(2),
              QString::number(frame.m_wndView.Game().Playfield().m_nPopulation));

    frame.ExecuteCommand(ID_VIEW_STATUS_BAR);
    // A marker no number could produce: if the update wrote to the hidden bar, it would be gone.
    frame.m_wndStatusBar.SetPaneText(1, QStringLiteral("x"));
    frame.OnIdleUpdateCmdUI();
    EXPECT_EQ(frame.m_wndStatusBar.GetPaneText(1), QStringLiteral("x"));
    frame.ExecuteCommand(ID_VIEW_STATUS_BAR);
    frame.OnIdleUpdateCmdUI();
    EXPECT_EQ(frame.m_wndStatusBar.GetPaneText(1), QStringLiteral("0")) << "caught up when shown";
}

TEST_F(FrameTest, Menus_HoldTheTableEntriesInOrderWithTheirSeparators)
{
    CMainFrame& frame = Load();
    QStringList titles;
    QStringList entries;
    // Turns each menu into one string: items joined with "|", separators as "-". A submenu appears
    // only by its own title here.
    for (QAction* top : frame.menuBar()->actions())
    {
        titles << top->text();
        QStringList items;
        for (QAction* item : top->menu()->actions())
            items << (item->isSeparator() ? QStringLiteral("-") : item->text());
        entries << items.join(QLatin1Char('|'));
    }
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&View", "&Game", "&Help"}));
    // One string per top-level menu, in the order of the titles. "&" marks the mnemonic, and the
    // text after a tab is the shortcut shown beside the item, so a changed key shows up here too.
    EXPECT_EQ(entries,
              (QStringList{
                  "&New|&Open...\tCtrl+O|Open &Sample|Save &As...|-|Pattern &Info...|-|E&xit",
                  "&Undo\tCtrl+Z|&Redo\tCtrl+Y|-|Cu&t\tCtrl+X|&Copy\tCtrl+C|&Paste\tCtrl+V|"
                  "Paste as &New Game\tShift+Ctrl+V|Paste &Mode|-|Cl&ear|-|&Select Mode\tS|"
                  "Select &All\tCtrl+A|Re&move Selection\tShift+Ctrl+A|Clear &Outside|"
                  "&Fill Random|-|Rotate C&lockwise\t>|Rotate A&nticlockwise\t<|"
                  "Flip Left-&Right\tX|Flip Top-&Bottom\tY",
                  "&Toolbar|&Status Bar|-|&Population Chart\tC|-|Zoom I&n\t]|Zoom &Out\t[|"
                  "Fit &Whole Field\tHome|Fit Patt&ern\tShift+Home|&Grid Lines|-|"
                  "&Full Screen\tESC",
                  "&Options...|&Run/Stop\tEnter|&SingleStep\tSPACE|R&eset\tCtrl+R|-|"
                  "&Faster\t+|S&lower\t-",
                  "&Keys, Mouse and Files\tF1|&About Brimora...",
              }));
    // The paste modes are a submenu of their own.
    QStringList modes;
    // Index 1 is Edit. The modes of all its submenus are gathered into one list, so an extra
    // submenu there would also fail the comparison.
    for (QAction* item : frame.menuBar()->actions()[1]->menu()->actions())
        if (item->menu() != nullptr)
            for (QAction* mode : item->menu()->actions())
                modes << mode->text();
    EXPECT_EQ(modes, (QStringList{"&Or", "&Copy", "&Xor"}));
}

TEST_F(FrameTest, Toolbar_HoldsTheButtonsInOrderWithSeparators_EachWithItsImage)
{
    CMainFrame& frame = Load();
    QStringList buttons;
    for (QAction* action : frame.m_wndToolBar.actions())
    {
        // Buttons are identified by their tooltips, so this list also checks the tooltip texts.
        buttons << (action->isSeparator() ? QStringLiteral("-") : action->toolTip());
        if (!action->isSeparator())
        {
            EXPECT_FALSE(action->icon().isNull()) << action->toolTip().toStdString();
            // Crisp on high-density screens: a drawn 32 x 30 image exists.
            EXPECT_EQ(action->icon().pixmap(QSize(16, 15), 2.0).size(), QSize(32, 30))
                << action->toolTip().toStdString();
        }
    }
    EXPECT_EQ(buttons, (QStringList{"New", "Load", "Save As", "-", "Run/Stop", "Single Step", "-",
                                    "Population Chart", "-", "Cut", "Copy", "Paste", "Select Mode",
                                    "-", "Slower", "Faster"}));
    EXPECT_FALSE(frame.m_wndToolBar.isMovable());
    EXPECT_FALSE(frame.m_wndToolBar.isFloatable());
    EXPECT_EQ(frame.toolBarArea(&frame.m_wndToolBar), Qt::TopToolBarArea);
}

TEST_F(FrameTest, EveryCommand_HasItsPromptAndTooltip)
{
    CMainFrame& frame = Load();
    for (const CCommandInfo& c : CommandTable())
    {
        // A table of a fixed size once padded itself with empty entries.
        EXPECT_NE(c.nID, ID_SEPARATOR) << "an empty entry in the command table";
        QAction* action = frame.GetAction(c.nID);
        ASSERT_NE(action, nullptr) << c.nID;
        // A table entry without a prompt has a null pointer, which is expected as an empty status
        // tip.
        EXPECT_EQ(action->statusTip(), QString::fromLatin1(c.pszPrompt ? c.pszPrompt : ""))
            << c.nID;
        // Entries without a tooltip are skipped, because QAction::toolTip() then returns one made
        // from the action's text instead of an empty string.
        if (c.pszToolTip != nullptr)
        {
            EXPECT_EQ(action->toolTip(), QString::fromLatin1(c.pszToolTip)) << c.nID;
        }
    }
    EXPECT_EQ(frame.GetAction(ID_GAME_RUNSTOP)->statusTip(),
              QStringLiteral("Toggle Run state of the game"));
}

TEST_F(FrameTest, HoveringACommand_ShowsItsPromptInTheMessagePane_ReadyAfterwards)
{
    CMainFrame& frame = Show();
    EXPECT_EQ(frame.m_wndStatusBar.GetPaneText(0), QStringLiteral("Ready"));
    // Finds the widget the toolbar made for the action, since the mouse has to move over a real
    // button.
    QWidget* button = frame.m_wndToolBar.widgetForAction(frame.GetAction(ID_GAME_RUNSTOP));
    ASSERT_NE(button, nullptr);
    QTest::mouseMove(button, button->rect().center());
    QApplication::processEvents();
    // The prompt is the status bar's temporary message; the "Ready" text of pane 0 is kept apart
    // from it.
    EXPECT_EQ(frame.m_wndStatusBar.currentMessage(),
              QStringLiteral("Toggle Run state of the game"));
    // Qt announces that a hover has ended with an empty status tip. Sending it directly to the
    // frame avoids depending on where the mouse moves next.
    QStatusTipEvent leave(QString{});
    QApplication::sendEvent(&frame, &leave);
    EXPECT_EQ(frame.m_wndStatusBar.currentMessage(), QString{});
    EXPECT_EQ(frame.m_wndStatusBar.GetPaneText(0), QStringLiteral("Ready"));
}

TEST_F(FrameTest, AfterAResize_TheWholeStatusBarIsRepainted)
{
    CMainFrame& frame = Show();
    // Adds up the regions of all paint events the watched widget receives. Returning false lets
    // each event go on, so the bar still paints as usual.
    struct PaintSpy : QObject
    {
        QRegion painted;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent*>(e)->region();
            return false;
        }
    } spy;
    // Installed only once the window is shown, so the first painting is not counted, and removed
    // after the resize has been handled.
    frame.m_wndStatusBar.installEventFilter(&spy);
    frame.resize(frame.width() + 40, frame.height());
    QApplication::processEvents();
    frame.m_wndStatusBar.removeEventFilter(&spy);
    EXPECT_TRUE(spy.painted.contains(frame.m_wndStatusBar.rect()));
}
} // namespace
