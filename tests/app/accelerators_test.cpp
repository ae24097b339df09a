// Every key of the accelerator table reaches its command through the real
// key handling of a shown, active frame; the keys of unhandled commands do
// nothing, and the Edit keys follow their commands' state.
#include "app/brimora_app.h"
#include "app/idle_update.h"
#include "app/main_frame.h"
#include "game/resource.h"
#include "support/app_fixture.h"

#include <QAction>
#include <QApplication>
#include <QTest>

#include <functional>
#include <memory>

namespace
{
// Clicks keys on the view of a loaded main frame and reads their effect from the game, the view
// flags, the fake clipboard and the recorded prompts. SetUp wires m_idle in two ways: as the
// service the view can call, and as an event filter on the application. Tests change the game
// either through Press, which takes the key path, or by calling the view directly, which leaves
// the actions as the last update set them. TearDown takes the wiring away before it destroys the
// frame.
class KeysTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The idle update as the application connects it.
        CServices services = m_fakes.Services();
        // The lambda reaches m_idle through the fixture. m_idle is declared before m_frame and so
        // outlives the frame that was given this service.
        services.idleUpdate = [this] { m_idle.OnIdle(-1); };
        m_frame = std::make_unique<CMainFrame>(std::move(services));
        ASSERT_TRUE(m_frame->LoadFrame());
        CBrimoraApp::ConnectIdleUpdate(m_idle, *m_frame);
        qApp->installEventFilter(&m_idle);
        // Qt matches window shortcuts only in the active window, so no key may be sent before this
        // has succeeded.
        ASSERT_TRUE(ShowActive(*m_frame, m_frame->m_wndView));
    }

    void TearDown() override
    {
        // Filter and connection go first, because destroying the frame can itself deliver events,
        // and these must not start an update of a frame that is half gone.
        qApp->removeEventFilter(&m_idle);
        CBrimoraApp::DisconnectIdleUpdate(m_idle);
        m_frame.reset();
        // The base comes last, so what it set up still holds while the frame is destroyed.
        AppTest::TearDown();
    }

    CChildView& View() { return m_frame->m_wndView; }

    // Leaves the game stopped whatever its state: ToggleRun on a stopped game would start it,
    // hence the check. The update afterwards brings the actions in line, as ToggleRun is called
    // here without going through a command.
    void Stop()
    {
        if (View().Game().IsRunning())
            View().ToggleRun();
        m_frame->OnIdleUpdateCmdUI();
    }

    // Sends press and release to the view, then handles the events they queued, so the caller can
    // check the effect on the next line.
    void Press(QKeyCombination key)
    {
        QTest::keyClick(&View(), key.key(), key.keyboardModifiers());
        QApplication::processEvents();
    }

    CIdleUpdate m_idle;
    std::unique_ptr<CMainFrame> m_frame;
};

// One key after another, each with its effect on the game as the last one
// left it.
TEST_F(KeysTest, KeysOfFileRunAndChart_HaveTheirEffects)
{
    struct Case
    {
        const char* what;
        QKeyCombination key;
        // Gets the address of the playfield from before the key. It is for comparing only: a new
        // game puts another object in its place, so the old one must not be read.
        std::function<bool(const CPlayfield* before)> done;
    };
    // The rows depend on their order. Ctrl+O records the first dialog and Ctrl+S the second, hence
    // the sizes 1 and 2; Return must find the game running and keypad Enter must find it stopped;
    // the second C undoes the first.
    const Case cases[] = {
        {"Ctrl+N starts a new game", Qt::CTRL | Qt::Key_N,
         [this](const CPlayfield* before) { return &View().Game().Playfield() != before; }},
        {"Ctrl+O asks for a file to open", Qt::CTRL | Qt::Key_O,
         [this](const CPlayfield*)
         { return m_prompts.m_dialogs.size() == 1 && m_prompts.m_dialogs[0].bOpen; }},
        {"Ctrl+S asks for a name to save as", Qt::CTRL | Qt::Key_S,
         [this](const CPlayfield*)
         { return m_prompts.m_dialogs.size() == 2 && !m_prompts.m_dialogs[1].bOpen; }},
        {"Enter stops", QKeyCombination(Qt::Key_Return),
         [this](const CPlayfield*) { return !View().Game().IsRunning(); }},
        {"keypad Enter runs", QKeyCombination(Qt::KeypadModifier, Qt::Key_Enter),
         [this](const CPlayfield*) { return View().Game().IsRunning(); }},
        {"C shows the chart", QKeyCombination(Qt::Key_C),
         [this](const CPlayfield*) { return (View().m_nViewFlags & kViewFlagChart) != 0; }},
        {"C hides it again", QKeyCombination(Qt::Key_C),
         [this](const CPlayfield*) { return (View().m_nViewFlags & kViewFlagChart) == 0; }},
    };
    // Without this, the row for Return could pass on a game that had never run.
    ASSERT_TRUE(View().Game().IsRunning());
    for (const Case& c : cases)
    {
        // Taken anew for each row, as Ctrl+N replaces the playfield.
        const CPlayfield* before = &View().Game().Playfield();
        Press(c.key);
        EXPECT_TRUE(c.done(before)) << c.what;
    }
}

TEST_F(KeysTest, Space_StepsOnceWhileStopped_AndDoesNothingWhileRunning)
{
    Stop();
    const int generation = View().Game().Playfield().m_nGeneration;
    Press(QKeyCombination(Qt::Key_Space));
    EXPECT_EQ(View().Game().Playfield().m_nGeneration, generation + 1);

    View().ToggleRun(); // one step at once
    // Read after the toggle, which has already taken a step. Starting from generation 0, Space
    // gives 1, the toggle gives 2, and the second Space must leave it at 2.
    const int running = View().Game().Playfield().m_nGeneration;
    Press(QKeyCombination(Qt::Key_Space));
    EXPECT_EQ(View().Game().Playfield().m_nGeneration, running);
}

TEST_F(KeysTest, Space_AfterTheGameStoppedWithoutAnIdleUpdate_StillSteps)
{
    // The action was disabled by the last update while running; the key
    // brings the commands up to date before it is matched.
    m_frame->OnIdleUpdateCmdUI();
    // Makes sure the action really is out of date in what follows; if it were enabled here, the
    // key would prove nothing.
    ASSERT_FALSE(m_frame->GetAction(ID_GAME_SINGLESTEP)->isEnabled());
    // Called directly rather than through Stop(), whose update would enable the action before the
    // key arrives.
    View().ToggleRun();
    const int generation = View().Game().Playfield().m_nGeneration;
    Press(QKeyCombination(Qt::Key_Space));
    EXPECT_EQ(View().Game().Playfield().m_nGeneration, generation + 1);
}

TEST_F(KeysTest, ViewsIdleRequest_UpdatesTheCommandsAtOnce)
{
    // What the stop policy does after stopping the game: OnIdle(-1).
    m_frame->OnIdleUpdateCmdUI();
    View().ToggleRun();
    ASSERT_TRUE(m_frame->GetAction(ID_GAME_RUNSTOP)->isChecked());
    // No events are processed between the toggle and this call, so the changed check mark comes
    // from the service and not from the event filter.
    View().GetServices().idleUpdate();
    EXPECT_FALSE(m_frame->GetAction(ID_GAME_RUNSTOP)->isChecked());
    EXPECT_TRUE(m_frame->GetAction(ID_GAME_SINGLESTEP)->isEnabled());
}

TEST_F(KeysTest, KeysOfUndoAndF6_DoNothing)
{
    // These keys are bound, as the table test below shows. Undo and redo do act after a reset, as
    // in the last test, but here the game was merely stopped.
    const QKeyCombination keys[] = {
        Qt::CTRL | Qt::Key_Z,   Qt::ALT | Qt::Key_Backspace, QKeyCombination(Qt::Key_F6),
        Qt::SHIFT | Qt::Key_F6, Qt::CTRL | Qt::Key_Y,
    };
    // A running game could advance by itself during Press and spoil the comparison of generations.
    Stop();
    for (const QKeyCombination key : keys)
    {
        // The address shows whether the playfield was replaced, the generation whether the same
        // one was stepped.
        const CPlayfield* playfield = &View().Game().Playfield();
        const int generation = playfield->m_nGeneration;
        Press(key);
        const QString name = QKeySequence(key).toString();
        EXPECT_EQ(&View().Game().Playfield(), playfield) << name.toStdString();
        EXPECT_EQ(View().Game().Playfield().m_nGeneration, generation) << name.toStdString();
        EXPECT_FALSE(View().Game().IsRunning()) << name.toStdString();
        EXPECT_EQ(View().m_nViewFlags, 3) << name.toStdString();
        EXPECT_FALSE(m_frame->IsFullScreen()) << name.toStdString();
        EXPECT_TRUE(m_prompts.m_dialogs.empty()) << name.toStdString();
    }
}

TEST_F(KeysTest, CtrlC_Copies_CtrlX_Cuts_CtrlV_PastesBack)
{
    Stop();
    const std::uint32_t population = View().Game().Playfield().m_nPopulation;
    // On an empty field the cut to 0 and the paste back to the same count would pass without doing
    // anything.
    ASSERT_GT(population, 0U);
    // Nothing on the clipboard: Ctrl+V follows the disabled Paste.
    const CPlayfield* before = &View().Game().Playfield();
    Press(Qt::CTRL | Qt::Key_V);
    EXPECT_EQ(&View().Game().Playfield(), before);
    EXPECT_TRUE(m_prompts.m_warnings.empty());

    Press(Qt::CTRL | Qt::Key_C);
    // The copied text is RLE, whose header line starts with the width.
    EXPECT_TRUE(m_fakes.m_clipboard.m_strText.startsWith(QStringLiteral("x = ")));
    EXPECT_EQ(&View().Game().Playfield(), before);

    Press(Qt::CTRL | Qt::Key_X);
    EXPECT_EQ(View().Game().Playfield().m_nPopulation, 0U);
    // An empty field has nothing to copy or cut.
    m_fakes.m_clipboard.m_nSetCount = 0;
    Press(Qt::CTRL | Qt::Key_C);
    Press(Qt::CTRL | Qt::Key_X);
    // The clipboard must still hold the cells cut before, as the paste below brings them back.
    EXPECT_EQ(m_fakes.m_clipboard.m_nSetCount, 0);

    Press(Qt::CTRL | Qt::Key_V);
    EXPECT_EQ(View().Game().Playfield().m_nPopulation, population);
    EXPECT_TRUE(m_prompts.m_warnings.empty());
}

// Checks the bindings alone and presses nothing, so it also covers commands that are disabled at
// this moment.
TEST_F(KeysTest, EveryTableKey_IsBoundToItsCommand)
{
    struct Binding
    {
        QKeyCombination key;
        unsigned nID;
    };
    const Binding table[] = {
        {Qt::CTRL | Qt::Key_C, ID_EDIT_COPY},
        {Qt::CTRL | Qt::Key_Insert, ID_EDIT_COPY},
        {Qt::SHIFT | Qt::Key_Delete, ID_EDIT_CUT},
        {Qt::CTRL | Qt::Key_X, ID_EDIT_CUT},
        {Qt::CTRL | Qt::Key_V, ID_EDIT_PASTE},
        {Qt::SHIFT | Qt::Key_Insert, ID_EDIT_PASTE},
        {Qt::ALT | Qt::Key_Backspace, ID_EDIT_UNDO},
        {Qt::CTRL | Qt::Key_Z, ID_EDIT_UNDO},
        {Qt::CTRL | Qt::Key_N, ID_FILE_NEW},
        {Qt::CTRL | Qt::Key_O, ID_FILE_OPEN},
        {Qt::CTRL | Qt::Key_S, ID_FILE_SAVE_AS},
        {QKeyCombination(Qt::Key_Space), ID_GAME_SINGLESTEP},
        {QKeyCombination(Qt::Key_F6), ID_NEXT_PANE},
        {Qt::SHIFT | Qt::Key_F6, ID_PREV_PANE},
        {QKeyCombination(Qt::Key_Escape), ID_VIEW_FULLSCREEN},
        {QKeyCombination(Qt::Key_C), ID_VIEW_POPULATIONCHART},
        {QKeyCombination(Qt::Key_Return), ID_GAME_RUNSTOP},
        {QKeyCombination(Qt::Key_Enter), ID_GAME_RUNSTOP},
        {Qt::CTRL | Qt::Key_Y, ID_EDIT_REDO},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Z, ID_EDIT_REDO},
        {QKeyCombination(Qt::Key_BracketRight), ID_VIEW_ZOOMIN},
        {Qt::CTRL | Qt::Key_Equal, ID_VIEW_ZOOMIN},
        {Qt::CTRL | Qt::Key_Plus, ID_VIEW_ZOOMIN},
        {QKeyCombination(Qt::Key_BracketLeft), ID_VIEW_ZOOMOUT},
        {Qt::CTRL | Qt::Key_Minus, ID_VIEW_ZOOMOUT},
        {QKeyCombination(Qt::Key_Home), ID_VIEW_FIT},
        {Qt::SHIFT | Qt::Key_Home, ID_VIEW_FITPATTERN},
        {Qt::CTRL | Qt::Key_R, ID_GAME_RESET},
        {QKeyCombination(Qt::Key_Plus), ID_GAME_FASTER},
        {QKeyCombination(Qt::Key_Equal), ID_GAME_FASTER},
        {QKeyCombination(Qt::Key_X), ID_EDIT_FLIP_LEFT_RIGHT},
        {Qt::SHIFT | Qt::Key_X, ID_EDIT_FLIP_LEFT_RIGHT},
        {QKeyCombination(Qt::Key_Y), ID_EDIT_FLIP_TOP_BOTTOM},
        {Qt::SHIFT | Qt::Key_Y, ID_EDIT_FLIP_TOP_BOTTOM},
        {Qt::KeypadModifier | Qt::Key_Plus, ID_GAME_FASTER},
        {QKeyCombination(Qt::Key_Minus), ID_GAME_SLOWER},
        {Qt::KeypadModifier | Qt::Key_Minus, ID_GAME_SLOWER},
    };
    for (const Binding& b : table)
    {
        QAction* action = m_frame->GetAction(b.nID);
        // Ends the test on a missing action, as the next check dereferences it.
        ASSERT_NE(action, nullptr) << b.nID;
        // Looks for the key among several, since a command can have more than one: zoom in has ],
        // Ctrl+= and Ctrl++. Modifiers count in the comparison, so the keypad plus needs a row
        // apart from the plain one.
        EXPECT_TRUE(action->shortcuts().contains(QKeySequence(b.key)))
            << QKeySequence(b.key).toString().toStdString() << " -> " << b.nID;
    }
}

TEST_F(KeysTest, ZoomSpeedResetAndUndoKeys_ReachTheirCommands)
{
    Stop();
    // Zoomed means away from the fitted view. One step in leaves it and one step out returns to
    // it, so each pair of keys ends where it began.
    const auto zoomed = [this] { return !View().Canvas().ViewTransform().IsFit(); };
    Press(QKeyCombination(Qt::Key_BracketRight));
    EXPECT_TRUE(zoomed());
    Press(QKeyCombination(Qt::Key_BracketLeft));
    EXPECT_FALSE(zoomed());
    Press(Qt::CTRL | Qt::Key_Equal);
    EXPECT_TRUE(zoomed());
    Press(Qt::CTRL | Qt::Key_Minus);
    EXPECT_FALSE(zoomed());
    // The view is fitted again by now, so it has to be zoomed in first for Home to have something
    // to undo.
    Press(QKeyCombination(Qt::Key_BracketRight));
    Press(QKeyCombination(Qt::Key_Home));
    EXPECT_FALSE(zoomed());

    Press(QKeyCombination(Qt::Key_Plus));
    // Faster means a smaller interval: 200 after plus, 400 after minus. The second pair repeats
    // this with the other keys for the same commands.
    EXPECT_EQ(View().Game().Options().m_nInterval, 200);
    Press(QKeyCombination(Qt::Key_Minus));
    EXPECT_EQ(View().Game().Options().m_nInterval, 400);
    Press(QKeyCombination(Qt::Key_Equal));
    EXPECT_EQ(View().Game().Options().m_nInterval, 200);
    Press(Qt::KeypadModifier | Qt::Key_Minus);
    EXPECT_EQ(View().Game().Options().m_nInterval, 400);

    // Space steps; Ctrl+R goes back to generation 0, Ctrl+Z to generation 2.
    Press(QKeyCombination(Qt::Key_Space));
    Press(QKeyCombination(Qt::Key_Space));
    // Exactly 2 also shows that the zoom and speed keys above took no step.
    ASSERT_EQ(View().Game().Playfield().m_nGeneration, 2);
    Press(Qt::CTRL | Qt::Key_R);
    EXPECT_EQ(View().Game().Playfield().m_nGeneration, 0);
    Press(Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(View().Game().Playfield().m_nGeneration, 2);
    // Redo repeats the reset that Ctrl+Z took back, so the generation runs 2, 0, 2, 0 over these
    // three keys.
    Press(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    EXPECT_EQ(View().Game().Playfield().m_nGeneration, 0);
}
} // namespace
