// The game view: run states, timers, the step cycle with its status refresh
// and stagnation policy, and the command routing. Time comes from the fake
// clock of the view's services and timer ticks are delivered by calling
// OnTimer; nothing sleeps.
#include "game/child_view.h"
#include "game/resource.h"
#include "support/field_art.h"
#include "support/recording_render_target.h"
#include "support/test_patterns.h"
#include "support/test_services.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

// The fake clock's reading at the start of each test. Times given as "+n ms" in the tests count
// from here.
constexpr std::uint64_t kStart = 100000;

// A board of still lifes and a blinker: after its first steps nothing fades
// any more, so it stagnates as soon as the policy may act.
const std::vector<std::string> kStillAndBlinker = {
    "....................", //
    "..xx................", //
    "..xx................", //
    "....................", //
    "....................", //
    "..........xxx.......", //
    "....................", //
    "....................", //
    "....................", //
    "...............xx...", //
    "..............x..x..", //
    "...............xx...", //
};
// A cell far from every live one, where a test plants a fading state.
constexpr int kLoneX = 6;
// Column 6, row 9 has only empty neighbours, even when the blinker stands upright in column 11,
// rows 4 to 6. A state planted here therefore just ages, one step per generation, and disturbs
// nothing.
constexpr int kLoneY = 9;

// Holds one view together with the fakes it runs on. Time moves only when a test changes m_now,
// and a timer acts only when a test calls OnTimer, so each test decides exactly when a generation
// is computed.
class ViewTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_home.isValid()); }
    // The view goes here, before any fixture member is destroyed. ViewFrameTest needs this: its
    // recording target belongs to the derived class and would otherwise be destroyed while the
    // view still holds a pointer to it.
    void TearDown() override { m_view.reset(); }

    // Builds the view as the frame does: constructed, created while not yet on
    // screen, then shown at 800 x 600.
    CChildView& Create(bool bWithMessageBar = true)
    {
        // A second call in the same test replaces the view, so references to the earlier one
        // become invalid. The fakes stay: the clock runs on, and counters and recorded writes keep
        // what earlier views left in them.
        m_view = std::make_unique<CChildView>(nullptr, m_fakes.Services(bWithMessageBar));
        m_view->resize(800, 600);
        EXPECT_EQ(m_view->OnCreate(), 0);
        m_view->show();
        return *m_view;
    }

    // Moves the clock only. A timer that has become due still needs its OnTimer call.
    void Advance(std::uint64_t ms) { m_now += ms; }
    // One tick of the generation timer, one interval after the last.
    void Tick()
    {
        // The interval is read anew for each tick, so a test may change the option in between.
        // Whether timer 0 is active is not checked; the tick is delivered either way.
        Advance(static_cast<std::uint64_t>(m_view->Game().Options().m_nInterval));
        m_view->OnTimer(0);
    }
    // Ticks while the game runs, up to `generation`.
    void RunTo(int generation)
    {
        // The loop also ends when the game stops itself, so callers check Generation() afterwards:
        // RunTo(1000) on the stagnating board ends at 151 in modes 1 and 2. It needs a view that
        // steps on each tick; with an empty client area the generation would not move and the loop
        // would not end.
        while (m_view->Game().IsRunning() && m_view->Game().Playfield().m_nGeneration < generation)
            Tick();
    }
    [[nodiscard]] int Generation() const { return m_view->Game().Playfield().m_nGeneration; }

    // Asks the view for the command's state through its update handler. A handler that leaves the
    // check mark unset counts as unchecked, and one that does not answer at all fails the test.
    [[nodiscard]] bool RunStopChecked() const
    {
        CCmdUI ui(ID_GAME_RUNSTOP);
        EXPECT_TRUE(m_view->OnUpdateCmdUI(ui));
        return ui.m_bCheckSet && ui.m_nCheck != 0;
    }
    // Works like RunStopChecked: the command counts as enabled only if the handler has set the
    // state and set it to enabled.
    [[nodiscard]] bool SingleStepEnabled() const
    {
        CCmdUI ui(ID_GAME_SINGLESTEP);
        EXPECT_TRUE(m_view->OnUpdateCmdUI(ui));
        return ui.m_bEnableSet && ui.m_bEnabled;
    }

    // A running view on the still-life board, in stagnation mode `mode`.
    CChildView& CreateStagnating(int mode)
    {
        // The view is already running when Create returns, and installing the board does not stop
        // it. The board starts at generation 0 with the mode in place, long before the policy may
        // act.
        CChildView& view = Create();
        view.Game().Options().m_nStagnationMode = mode;
        view.Game().InstallPlayfield(Board(kStillAndBlinker));
        EXPECT_TRUE(view.Game().IsRunning());
        return view;
    }

    // Must stay the first member: the references below are bound to its parts, and members are
    // initialised in the order of their declaration.
    CTestServices m_fakes{kStart};
    QTemporaryDir& m_home = m_fakes.m_home;
    std::uint64_t& m_now = m_fakes.m_now;
    int& m_idleUpdates = m_fakes.m_nIdleUpdates;
    CScriptedPrompts& m_prompts = m_fakes.m_prompts;
    CTestMessageBar& m_bar = m_fakes.m_bar;
    std::unique_ptr<CChildView> m_view;
};

// Timer 0 drives the generations and timer 1 is the delay before a restart. After creation only
// timer 0 is armed, with the default interval of 400 ms, and nothing has been computed or written
// yet.
TEST_F(ViewTest, StartUp_FirstGenerationComesWithTheFirstTickNotAtStart)
{
    CChildView& view = Create();
    EXPECT_TRUE(view.Game().IsRunning());
    EXPECT_EQ(view.Game().Playfield().m_nWidth, 60);
    EXPECT_EQ(view.Game().Playfield().m_nHeight, 40);
    EXPECT_EQ(Generation(), 0);
    EXPECT_TRUE(view.Timers().IsTimerActive(0));
    EXPECT_EQ(view.Timers().GetTimerPeriod(0), 400);
    EXPECT_FALSE(view.Timers().IsTimerActive(1));
    EXPECT_THAT(m_bar.m_writes, IsEmpty());

    Tick(); // 400 ms after creation
    // At +400 ms the first status refresh is due as well, so this single tick both steps and
    // writes pane 1, the generation, and pane 2, the population.
    EXPECT_EQ(Generation(), 1);
    EXPECT_THAT(m_bar.m_panes,
                ElementsAre(Pair(1, QStringLiteral("1")),
                            Pair(2, QString::number(view.Game().Playfield().m_nPopulation))));
}

TEST_F(ViewTest, StatusPanes_AreWrittenNoEarlierThan200msAfterConstructionThenEvery200ms)
{
    CChildView& view = Create();
    view.Game().Options().m_nInterval = 30;
    struct Step
    {
        std::uint64_t at; // ms after construction
        bool written;
    };
    // The next refresh is due 200 ms after the last one: the write at +200 moves it to +400, so
    // +230 and +399 write nothing, and +400 moves it to +600, so +700 writes again. The times must
    // rise, because the clock is set to each of them.
    const Step steps[] = {{30, false},  {60, false},  {199, false}, {200, true},
                          {230, false}, {399, false}, {400, true},  {700, true}};
    for (const Step& s : steps)
    {
        m_now = kStart + s.at;
        // The number of writes is compared because the panes keep their last text, which alone
        // would not show whether this tick wrote anything.
        const std::size_t before = m_bar.m_writes.size();
        view.OnTimer(0);
        EXPECT_EQ(m_bar.m_writes.size() > before, s.written) << "tick at +" << s.at << " ms";
        if (s.written)
        {
            EXPECT_EQ(m_bar.m_panes[1], QString::number(Generation())) << "at +" << s.at;
            EXPECT_EQ(m_bar.m_panes[2], QString::number(view.Game().Playfield().m_nPopulation));
        }
    }
}

TEST_F(ViewTest, HiddenStatusBar_GetsNoTextButTheWindowStartsAnew)
{
    CChildView& view = Create();
    m_bar.m_bVisible = false;
    Tick(); // +400: a refresh is due but the bar is hidden
    EXPECT_THAT(m_bar.m_writes, IsEmpty());
    // The skipped refresh uses up its window: due at +400, it moves the next one to +600. Showing
    // the bar at once therefore brings no text at +500; it comes at +600, one write for each of
    // the two panes.
    EXPECT_EQ(view.Game().NextStatusTick(), m_now + 200);

    m_bar.m_bVisible = true;
    Advance(100);
    view.OnTimer(0);
    EXPECT_THAT(m_bar.m_writes, IsEmpty()) << "within 200 ms of the skipped refresh";
    Advance(100);
    view.OnTimer(0);
    EXPECT_EQ(m_bar.m_writes.size(), 2U);
}

TEST_F(ViewTest, MissingStatusBar_StepsOnWithoutText)
{
    // The view gets no bar at all here, in contrast to a hidden one. The step and the 200 ms
    // window must work as usual.
    CChildView& view = Create(false);
    Tick();
    EXPECT_EQ(Generation(), 1);
    EXPECT_THAT(m_bar.m_writes, IsEmpty());
    EXPECT_EQ(view.Game().NextStatusTick(), m_now + 200);
}

TEST_F(ViewTest, EmptyClientArea_ComputesNothing)
{
    enum class How
    {
        Hidden,
        NoArea,
        Minimised
    };
    // Minimised has to stay last. Its extra tick after showNormal computes a generation when a
    // status refresh is due, and the recorded writes are not cleared between rounds, so a later
    // round would find them not empty.
    for (How how : {How::Hidden, How::NoArea, How::Minimised})
    {
        CChildView& view = Create();
        if (how == How::Hidden)
            view.hide();
        else if (how == How::NoArea)
            view.resize(0, 0);
        else
            view.showMinimized();
        // A copy, not a reference, so that the comparison after the ticks is against the old
        // entries.
        const auto history = view.Game().Playfield().m_history;
        Tick();
        Tick();
        EXPECT_EQ(Generation(), 0) << "case " << int(how);
        EXPECT_EQ(view.Game().Playfield().m_history, history) << "case " << int(how);
        EXPECT_THAT(m_bar.m_writes, IsEmpty()) << "case " << int(how);
        if (how == How::Minimised)
        {
            view.showNormal();
            Tick();
            EXPECT_EQ(Generation(), 1) << "moves on after the window is restored";
        }
    }
}

TEST_F(ViewTest, RunStop_StopsAndStartsWithOneStepAtOnce)
{
    CChildView& view = Create();
    Tick();
    ASSERT_EQ(Generation(), 1);
    EXPECT_TRUE(view.OnCmdMsg(ID_GAME_RUNSTOP));
    EXPECT_FALSE(view.Game().IsRunning());
    EXPECT_FALSE(view.Timers().IsTimerActive(0));
    EXPECT_EQ(Generation(), 1);

    // The interval is changed while the game is stopped. The start must arm timer 0 with the new
    // value, 250, and not with the 400 it had before.
    view.Game().Options().m_nInterval = 250;
    EXPECT_TRUE(view.OnCmdMsg(ID_GAME_RUNSTOP));
    EXPECT_TRUE(view.Game().IsRunning());
    EXPECT_TRUE(view.Timers().IsTimerActive(0));
    EXPECT_EQ(view.Timers().GetTimerPeriod(0), 250);
    EXPECT_EQ(Generation(), 2) << "starting computes a generation without waiting";
}

TEST_F(ViewTest, SetTimer_OnARunningTimerRestartsItWithTheNewPeriod)
{
    CChildView& view = Create();
    // The clock is moved so that the armed tick can tell a restart from the first arming: kStart +
    // 123 instead of kStart.
    Advance(123);
    view.Timers().SetTimer(0, 1000);
    EXPECT_TRUE(view.Timers().IsTimerActive(0));
    EXPECT_EQ(view.Timers().GetTimerPeriod(0), 1000);
    EXPECT_EQ(view.Timers().GetTimerArmedTick(0), m_now);
    view.Timers().KillTimer(0);
    EXPECT_FALSE(view.Timers().IsTimerActive(0));
}

TEST_F(ViewTest, UpdateHandlers_FollowTheFourRunStates)
{
    CChildView& view = CreateStagnating(2);
    struct Case
    {
        const char* state;
        std::function<void()> reach;
        bool running, pending;
        bool checked, singleStep;
    };
    // The cases build on each other and must run in this order, since each one starts from the
    // state the one before has left. Together they cover all four combinations of running and
    // pending: Run/Stop is checked if either holds, and SingleStep is enabled only if neither
    // does.
    const Case cases[] = {
        {"running", [] {}, true, false, true, false},
        {"stopped", [&] { view.ToggleRun(); }, false, false, false, true},
        {"restart pending",
         [&]
         {
             // Starts the stopped game again; it then stagnates at generation 151, which in mode 2
             // leaves it stopped with a restart pending.
             view.ToggleRun();
             RunTo(200);
         },
         false, true, true, false},
        {"running with a restart pending",
         [&]
         {
             // Continue mode, so that the step of Run/Stop does not stop it.
             view.Game().Options().m_nStagnationMode = 0;
             view.ToggleRun();
         },
         true, true, true, false},
    };
    for (const Case& c : cases)
    {
        c.reach();
        ASSERT_EQ(view.Game().IsRunning(), c.running) << c.state;
        ASSERT_EQ(view.Game().IsRestartPending(), c.pending) << c.state;
        EXPECT_EQ(RunStopChecked(), c.checked) << c.state;
        EXPECT_EQ(SingleStepEnabled(), c.singleStep) << c.state;
    }
}

TEST_F(ViewTest, PaneUpdateHandlers_GiveGenerationAndPopulationInDecimal)
{
    CChildView& view = Create();
    view.Game().InstallPlayfield(Board(kStillAndBlinker));
    Tick();
    CCmdUI generation(ID_INDICATOR_GENERATION);
    CCmdUI population(ID_INDICATOR_POPULATION);
    EXPECT_TRUE(view.OnUpdateCmdUI(generation));
    EXPECT_TRUE(view.OnUpdateCmdUI(population));
    EXPECT_EQ(generation.m_strText, QStringLiteral("1"));
    // The block has 4 cells, the blinker 3 in either position and the ring at the lower right 6,
    // which makes 13 in each generation.
    EXPECT_EQ(population.m_strText, QStringLiteral("13"));

    // For commands that are not its own the view must answer false, both for the update and for
    // the command itself.
    CCmdUI other(ID_VIEW_TOOLBAR);
    EXPECT_FALSE(view.OnUpdateCmdUI(other));
    EXPECT_FALSE(view.OnCmdMsg(ID_VIEW_TOOLBAR));
    EXPECT_FALSE(view.OnCmdMsg(ID_APP_ABOUT));
}

TEST_F(ViewTest, StopMode_StopsAtTheFirstStepPast150WithoutFading)
{
    // The state planted at (kLoneX, kLoneY) when generation 150 is current;
    // while it ages from 12 or more the flag keeps the game running.
    struct Case
    {
        CellState planted;
        int stopsAt;
        bool nextStepStops; // false while the planted cell still fades
    };
    // Generation 151 is the first at which the policy may act. A cell planted as 12 becomes 13 at
    // step 151 and 25 at step 163, each of them counting as fading, so step 164 is the first
    // without any. One planted as 24 delays the stop by a single step, to 152.
    const Case cases[] = {
        {kCellEmpty, 151, true}, // nothing fading: stops at once
        {11, 151, false},        // 11 -> 12 does not raise the flag, 12 -> 13 does
        {12, 164, true},         // ages 12 -> 25 over steps 151 ... 163
        {24, 152, true},         // 24 -> 25 at step 151 still counts
    };
    for (const Case& c : cases)
    {
        // The counter belongs to the fakes, which all rounds share, so it has to start from zero
        // for each case.
        m_idleUpdates = 0;
        CChildView& view = CreateStagnating(1);
        RunTo(150);
        ASSERT_TRUE(view.Game().IsRunning()) << "stopped before generation 151";
        ASSERT_EQ(Generation(), 150);
        // Written between two ticks, so step 151 is the first one that sees the planted state.
        view.Game().Playfield().m_current[kLoneY][kLoneX] = c.planted;
        RunTo(1000);
        EXPECT_FALSE(view.Game().IsRunning()) << "planted " << int(c.planted);
        EXPECT_EQ(Generation(), c.stopsAt) << "planted " << int(c.planted);
        EXPECT_FALSE(view.Game().IsRestartPending());
        EXPECT_FALSE(view.Timers().IsTimerActive(0));
        EXPECT_FALSE(view.Timers().IsTimerActive(1));
        EXPECT_EQ(m_idleUpdates, 1) << "the stop brings the commands up to date at once";

        // Run/Stop computes exactly one more generation, and stops again
        // when that one does not fade either.
        EXPECT_TRUE(view.OnCmdMsg(ID_GAME_RUNSTOP));
        EXPECT_EQ(Generation(), c.stopsAt + 1);
        // Only the case planted as 11 runs on: its cell went to 12 in the step that stopped the
        // game, and now goes from 12 to 13, which counts as fading.
        EXPECT_EQ(view.Game().IsRunning(), !c.nextStepStops) << "planted " << int(c.planted);
        EXPECT_EQ(view.Timers().IsTimerActive(0), !c.nextStepStops);
        // Each stop by the policy asks for one idle update. Starting the game adds none, so the
        // count stays at 1 where it runs on.
        EXPECT_EQ(m_idleUpdates, c.nextStepStops ? 2 : 1);
    }
}

TEST_F(ViewTest, ContinueMode_NeverStops)
{
    CChildView& view = CreateStagnating(0);
    // A stop would end RunTo early, so reaching 400 shows that the policy did not act at 151 or at
    // any later step.
    RunTo(400);
    EXPECT_TRUE(view.Game().IsRunning());
    EXPECT_EQ(Generation(), 400);
    EXPECT_FALSE(view.Timers().IsTimerActive(1));
    EXPECT_EQ(m_idleUpdates, 0);
}

TEST_F(ViewTest, RestartMode_WaitsTheDelayThenRunsANewRandomGame)
{
    CChildView& view = CreateStagnating(2);
    // Set before the game stagnates, because the period of timer 1 comes from the option when the
    // timer is armed.
    view.Game().Options().m_nRestartDelay = 700;
    RunTo(1000);
    ASSERT_EQ(Generation(), 151);
    EXPECT_FALSE(view.Game().IsRunning());
    EXPECT_TRUE(view.Game().IsRestartPending());
    EXPECT_FALSE(view.Timers().IsTimerActive(0));
    EXPECT_TRUE(view.Timers().IsTimerActive(1));
    EXPECT_EQ(view.Timers().GetTimerPeriod(1), 700);
    EXPECT_EQ(view.Timers().GetTimerArmedTick(1), m_now);
    EXPECT_EQ(m_idleUpdates, 0) << "no idle-time update for a pending restart";

    // During the delay Run/Stop stays checked and SingleStep does nothing.
    EXPECT_TRUE(RunStopChecked());
    EXPECT_FALSE(SingleStepEnabled());
    // The command is reported as handled although it computes nothing.
    EXPECT_TRUE(view.OnCmdMsg(ID_GAME_SINGLESTEP));
    EXPECT_EQ(Generation(), 151);

    Advance(700);
    view.OnTimer(1);
    EXPECT_FALSE(view.Timers().IsTimerActive(1)) << "one-shot";
    EXPECT_FALSE(view.Game().IsRestartPending());
    EXPECT_TRUE(view.Game().IsRunning());
    EXPECT_TRUE(view.Timers().IsTimerActive(0));
    // The stagnant board was 20 x 12, so the size of 60 x 40 shows that a new game has been made.
    EXPECT_EQ(view.Game().Playfield().m_nWidth, 60) << "a random game of the options' size";
    EXPECT_EQ(view.Game().Playfield().m_nHeight, 40);
    EXPECT_EQ(Generation(), 1) << "started with one step at once";
    EXPECT_TRUE(view.Fields().FilePath().isEmpty());
}

// Starting the stagnant game computes generation 152, which does not fade either, so the policy
// stops it again at once. Timer 1 then runs its full 500 ms from this moment, not the 200 ms that
// were left of the first delay.
TEST_F(ViewTest, RunStopDuringPendingRestart_StepsOnceAndRearmsTheFullDelay)
{
    CChildView& view = CreateStagnating(2);
    RunTo(1000);
    ASSERT_TRUE(view.Game().IsRestartPending());
    const std::uint64_t firstArmed = view.Timers().GetTimerArmedTick(1);

    Advance(300);
    EXPECT_TRUE(view.OnCmdMsg(ID_GAME_RUNSTOP));
    EXPECT_EQ(Generation(), 152);
    EXPECT_FALSE(view.Game().IsRunning());
    EXPECT_TRUE(view.Game().IsRestartPending());
    EXPECT_FALSE(view.Timers().IsTimerActive(0));
    EXPECT_TRUE(view.Timers().IsTimerActive(1));
    EXPECT_EQ(view.Timers().GetTimerArmedTick(1), firstArmed + 300);
    EXPECT_EQ(view.Timers().GetTimerPeriod(1), 500);
}

TEST_F(ViewTest, NewDuringPendingRestart_IsReplacedByAnotherRandomGameThatRuns)
{
    CChildView& view = CreateStagnating(2);
    RunTo(1000);
    ASSERT_TRUE(view.Game().IsRestartPending());

    // File/New replaces the field but leaves the pending restart and its timer alone. The new game
    // therefore waits at generation 0 until the timer replaces it too.
    EXPECT_TRUE(view.OnCmdMsg(ID_FILE_NEW));
    // Kept only to be compared as an address. It must not be read after the timer call, which puts
    // another playfield in its place.
    const CPlayfield* fromNew = &view.Game().Playfield();
    EXPECT_EQ(Generation(), 0);
    EXPECT_TRUE(view.Game().IsRestartPending());
    EXPECT_TRUE(view.Timers().IsTimerActive(1));
    EXPECT_FALSE(view.Game().IsRunning());

    Advance(500);
    view.OnTimer(1);
    EXPECT_NE(&view.Game().Playfield(), fromNew);
    EXPECT_TRUE(view.Game().IsRunning());
    EXPECT_FALSE(view.Game().IsRestartPending());
    EXPECT_EQ(Generation(), 1);
}

// The restart timer makes a new game and then switches the run state over. A waiting game is
// started by that, as in the tests above; one that has been set running in the meantime is
// stopped, and its replacement stays at generation 0.
TEST_F(ViewTest, RestartTimerWhileRunningWithRestartPending_StopsOnANewGame)
{
    CChildView& view = CreateStagnating(2);
    RunTo(1000);
    ASSERT_TRUE(view.Game().IsRestartPending());
    view.NewGame();   // a lively game: the next step does not stagnate
    view.ToggleRun(); // running with a restart pending
    ASSERT_TRUE(view.Game().IsRunning());
    ASSERT_TRUE(view.Game().IsRestartPending());
    EXPECT_TRUE(RunStopChecked());
    EXPECT_FALSE(SingleStepEnabled());

    const CPlayfield* before = &view.Game().Playfield();
    Advance(500);
    view.OnTimer(1);
    EXPECT_NE(&view.Game().Playfield(), before);
    EXPECT_EQ(Generation(), 0);
    EXPECT_FALSE(view.Game().IsRunning());
    EXPECT_FALSE(view.Game().IsRestartPending());
    EXPECT_FALSE(view.Timers().IsTimerActive(0));
    EXPECT_FALSE(view.Timers().IsTimerActive(1));
}

// A new game takes over the run state of the old one, timer 0 included. Neither way computes a
// step at once: the running game waits for its next tick.
TEST_F(ViewTest, NewWhileRunning_RunsOn_NewWhileStopped_StaysAtGenerationZero)
{
    for (bool running : {true, false})
    {
        CChildView& view = Create();
        Tick();
        Tick();
        if (!running)
            view.ToggleRun();
        const CPlayfield* before = &view.Game().Playfield();
        EXPECT_TRUE(view.OnCmdMsg(ID_FILE_NEW));
        EXPECT_NE(&view.Game().Playfield(), before);
        EXPECT_EQ(Generation(), 0) << "running " << running;
        EXPECT_EQ(view.Game().IsRunning(), running);
        EXPECT_EQ(view.Timers().IsTimerActive(0), running);
        if (running)
        {
            Tick();
            EXPECT_EQ(Generation(), 1);
        }
    }
}

TEST_F(ViewTest, SingleStepOnStagnantStoppedGame_NeverStopsOrRestarts)
{
    for (int mode : {1, 2})
    {
        CChildView& view = CreateStagnating(mode);
        view.ToggleRun();
        ASSERT_FALSE(view.Game().IsRunning());
        // 170 steps go well beyond generation 150, where a running game on this board would be
        // stopped in mode 1 or wait for a restart in mode 2. Steps made by hand are not subject to
        // that policy.
        for (int g = 1; g <= 170; ++g)
        {
            Advance(10);
            ASSERT_TRUE(SingleStepEnabled());
            EXPECT_TRUE(view.OnCmdMsg(ID_GAME_SINGLESTEP));
            ASSERT_EQ(Generation(), g) << "mode " << mode;
        }
        EXPECT_FALSE(view.Game().IsRunning());
        EXPECT_FALSE(view.Game().IsRestartPending());
        EXPECT_FALSE(view.Timers().IsTimerActive(0));
        EXPECT_FALSE(view.Timers().IsTimerActive(1));
        EXPECT_EQ(m_idleUpdates, 0);
    }
}

TEST_F(ViewTest, SingleStepWhileRunning_IsNotCarriedOut)
{
    CChildView& view = Create();
    Tick();
    // The command is accepted, but only the tick has computed a generation.
    EXPECT_TRUE(view.OnCmdMsg(ID_GAME_SINGLESTEP));
    EXPECT_EQ(Generation(), 1);
}

TEST_F(ViewTest, NewGame_DrawsByDensity)
{
    struct Case
    {
        int width, height, density;
        std::uint32_t low, high; // population bounds
    };
    // Density 0 draws cells / 20 times, 1 draws cells / 8 times, and other values draw once per
    // cell: 120, 300 and 2400 for 60 x 40. Several draws may hit the same cell, so the number of
    // draws is an upper bound for the population, and the lower bounds are kept loose for random
    // results.
    const Case cases[] = {
        {60, 40, 0, 1, 120},     // 120 draws
        {60, 40, 1, 1, 300},     // 300 draws
        {60, 40, 2, 1000, 2400}, // 2400 draws leave about 63 % alive
        {60, 40, 7, 1000, 2400}, // any other value is overcrowded
        {4, 4, 0, 1, 2},         // 16 / 20 = 0 draws: Seed makes 16 / 8
    };
    CChildView& view = Create();
    for (const Case& c : cases)
    {
        view.Game().Options().m_nWidth = c.width;
        view.Game().Options().m_nHeight = c.height;
        view.Game().Options().m_nDensity = c.density;
        view.NewGame();
        const std::uint32_t population = view.Game().Playfield().m_nPopulation;
        EXPECT_GE(population, c.low) << c.width << "x" << c.height << " density " << c.density;
        EXPECT_LE(population, c.high) << c.width << "x" << c.height << " density " << c.density;
        EXPECT_EQ(view.Game().Playfield().m_nWidth, c.width);
    }
}

// The new playfield is built before the old one is given up. When building fails, the view warns
// with itself as the owner, keeps the old object and seeds it again, which adds one entry to its
// history. The file path is cleared in this case too.
TEST_F(ViewTest, NewGameThatCannotBeBuilt_WarnsAndReseedsTheOldGame)
{
    CChildView& view = Create();
    view.Fields().SetFilePath(QStringLiteral("/somewhere/a.gameoflife"));
    const CPlayfield* before = &view.Game().Playfield();
    const std::size_t entries = view.Game().Playfield().m_history.size();
    // A negative width makes the construction of the playfield fail.
    view.Game().Options().m_nWidth = -1;
    view.NewGame();
    EXPECT_THAT(m_prompts.m_warnings, ElementsAre(QStringLiteral("Failed: vector too long")));
    EXPECT_THAT(m_prompts.m_owners, ElementsAre(&view));
    EXPECT_EQ(&view.Game().Playfield(), before);
    EXPECT_EQ(view.Game().Playfield().m_history.size(), entries + 1) << "seeded once more";
    EXPECT_TRUE(view.Fields().FilePath().isEmpty());
}

// The path decides what a restart does: with one set, the file is loaded again; with none, a
// random game is made. A new game must therefore clear it.
TEST_F(ViewTest, NewGame_ForgetsALoadedFile)
{
    CChildView& view = Create();
    view.Fields().SetFilePath(QStringLiteral("/somewhere/a.gameoflife"));
    view.NewGame();
    EXPECT_TRUE(view.Fields().FilePath().isEmpty());
}

TEST_F(ViewTest, NewGame_DrawsFromTheRandomSourceOfItsServices)
{
    CServices services = m_fakes.Services();
    int draws = 0;
    // Counts its calls and returns 0, so each drawn row and column is 0. The counter is declared
    // before the view that uses it and so outlives it.
    services.randomSource = [&draws]
    {
        ++draws;
        return std::uint32_t{0};
    };
    // A view of its own, not the fixture's, because the random source must be in the services
    // before construction. The count below starts here as well, so it also shows that the
    // constructor draws nothing.
    CChildView view(nullptr, services);
    view.Game().Options().m_nWidth = 20;
    view.Game().Options().m_nHeight = 12;
    view.Game().Options().m_nDensity = 1;
    view.NewGame();
    EXPECT_EQ(draws, 2 * (240 / 8)) << "a row and a column for each of cells / 8 draws";
    EXPECT_EQ(view.Game().Playfield().m_nPopulation, 1U) << "every draw hit (0, 0)";
    EXPECT_EQ(view.Game().Playfield().m_current[0][0], kCellAlive);
}

TEST_F(ViewTest, RestartOfAGameFromAFile_LoadsThatFileAgainAndRunsIt)
{
    const std::vector<std::string> pattern = {
        "..........", //
        "....x.....", //
        ".....x....", //
        "...xxx....", //
        "..........", //
        "..........", //
    };
    const QString path = WritePattern(m_home, QStringLiteral("glider.gameoflife"), pattern);
    CChildView& view = CreateStagnating(2);
    RunTo(1000);
    ASSERT_TRUE(view.Game().IsRestartPending());
    // Set only after the restart has been armed: the view looks at the path when the timer fires,
    // not when the delay begins.
    view.Fields().SetFilePath(path);

    Advance(500);
    view.OnTimer(1);
    EXPECT_THAT(m_prompts.m_warnings, IsEmpty());
    EXPECT_THAT(m_prompts.m_errors, IsEmpty());
    EXPECT_EQ(view.Fields().FilePath(), path) << "the file is remembered for the next restart";
    EXPECT_EQ(view.Game().Playfield().m_nWidth, 10);
    EXPECT_EQ(view.Game().Playfield().m_nHeight, 6);
    EXPECT_EQ(Generation(), 1) << "the loaded game runs with one step at once";
    // The game has already stepped once, so the first history entry is used to check what was
    // loaded: the five cells of the pattern.
    EXPECT_EQ(view.Game().Playfield().m_history.front(), 5U) << "generation 0 is the file's glider";
    EXPECT_TRUE(view.Game().IsRunning());
    EXPECT_FALSE(view.Game().IsRestartPending());
}

TEST_F(ViewTest, RestartWithAFileNoLongerAccepted_WarnsAndRunsTheOldGameIntoTheNextDelay)
{
    // The inner block closes the file, so its content is written out before the view tries to load
    // it. The JSON text breaks off in the middle and cannot be parsed.
    const QString path = m_home.filePath(QStringLiteral("broken.gameoflife"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"version\":1,");
    }
    CChildView& view = CreateStagnating(2);
    RunTo(1000);
    ASSERT_TRUE(view.Game().IsRestartPending());
    view.Fields().SetFilePath(path);
    const CPlayfield* before = &view.Game().Playfield();

    Advance(500);
    view.OnTimer(1);
    EXPECT_EQ(m_prompts.m_warnings.size(), 1U);
    EXPECT_EQ(&view.Game().Playfield(), before);
    // After the failed load the old game is started like any other, with one step from 151 to 152.
    // That step does not fade, so in mode 2 the game stops again and waits for another full delay
    // from now.
    EXPECT_EQ(Generation(), 152) << "the old, stagnant game stepped once";
    EXPECT_FALSE(view.Game().IsRunning());
    EXPECT_TRUE(view.Game().IsRestartPending()) << "and armed the restart again";
    EXPECT_TRUE(view.Timers().IsTimerActive(1));
    EXPECT_EQ(view.Timers().GetTimerArmedTick(1), m_now);
}

// The incremental frame, drawn on a recording target.
class ViewFrameTest : public ViewTest
{
protected:
    // Prepares a stopped view of the 20 x 12 board in one of the four frame variants. The tests
    // then call StepAndDraw themselves, so each recorded frame belongs to a step they asked for.
    CChildView& CreateRecorded(bool chart, bool bitmap)
    {
        CChildView& view = Create();
        // Create leaves the game running; this stops it.
        view.ToggleRun();
        view.m_nViewFlags = chart ? kViewFlagChart : 0;
        view.Game().Options().m_bDrawAsBitmap = bitmap;
        view.Game().Options().m_nWidth = 20;
        view.Game().Options().m_nHeight = 12;
        view.NewGame();
        view.Game().InstallPlayfield(Board(kStillAndBlinker));
        if (bitmap)
        {
            // In bitmap mode the live cells are copied to a playfield constructed with its third
            // argument true, the one that brings the bitmap along. Seed runs after the cells are
            // in place, and the finished field then replaces the plain one.
            auto mirrored = std::make_unique<CPlayfield>(20, 12, true);
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 20; ++x)
                    if (view.Game().Playfield().m_current[y][x] == kCellAlive)
                        mirrored->m_current[y][x] = kCellAlive;
            mirrored->Seed(-1);
            view.Game().InstallPlayfield(std::move(mirrored));
        }
        // The recording target is put in last, so the fields set up above leave nothing in its
        // log.
        view.Canvas().SetRenderTargetForTesting(&m_target);
        return view;
    }
    // Recognises the chart by its brushes. Calls without a brush are skipped first, since a null
    // pointer would match any view brush that is null.
    [[nodiscard]] bool UsesChartBrush() const
    {
        const CChildView& v = *m_view;
        return std::any_of(m_target.Calls().begin(), m_target.Calls().end(),
                           [&v](const auto& c)
                           {
                               return c.brush != nullptr && (c.brush == v.m_pChartFrameBrush ||
                                                             c.brush == v.m_pChartBackBrush ||
                                                             c.brush == v.m_pChartAxisBrush ||
                                                             c.brush == v.m_pChartCurveBrush);
                           });
    }

    // Shared by all views a test creates, so its log must be cleared between rounds. The view
    // keeps a pointer to it and is released in TearDown, while this member still exists.
    CRecordingRenderTarget m_target;
};

TEST_F(ViewFrameTest, ChartAndCircles_FillsTheChartWhiteThenRepaintsTheCellsBeneathAndTheChart)
{
    CChildView& view = CreateRecorded(true, false);
    // The block at columns 2-3, rows 1-2 lies beneath the chart only when the
    // chart covers the top: make the client short so that it does.
    view.resize(800, 100); // chart rectangle 30, 60, 770, 70
    // With 12 rows in 100 pixels a row is about 8 high, which puts rows 7 and 8 level with the
    // chart's 60 to 70. The block is a still life, so its cells are redrawn only because the
    // chart's white fill has covered them.
    view.Game().InstallPlayfield(Board({
        "....................", //
        "....................", //
        "....................", //
        "....................", //
        "....................", //
        "....................", //
        "....................", //
        "..xx................", //
        "..xx................", //
        "....................", //
        "....................", //
        "....................", //
    }));
    view.StepAndDraw();
    const auto& calls = m_target.Calls();
    // Guards the fixed indices below. The order matters as well as the calls: the white fill must
    // come before the cells and the chart, or it would wipe them out.
    ASSERT_GE(calls.size(), 4U);
    EXPECT_EQ(calls[0].op, RecordedOp::SetUnitMode);
    EXPECT_EQ(calls[0].unitMode, D2DUnitMode::Pixels);
    EXPECT_EQ(calls[1].op, RecordedOp::BeginDraw);
    EXPECT_EQ(calls[2].op, RecordedOp::FillRectangle);
    EXPECT_EQ(calls[2].rect, CD2DRectF(30, 60, 770, 70));
    EXPECT_EQ(calls[2].brush, view.m_pCellBrushes[kCellLastFading]);
    // The fill is given in client pixels, so no cell transform may be active at that point.
    EXPECT_EQ(calls[2].transform, CD2DMatrix3x2F::Identity());
    // The unchanged block meets the chart: its four cells are filled again.
    EXPECT_EQ(m_target.Count(RecordedOp::FillEllipse), 4U);
    EXPECT_TRUE(UsesChartBrush());
    EXPECT_EQ(calls.back().op, RecordedOp::EndDraw);
}

TEST_F(ViewFrameTest, TheFourFrameVariants_DrawWhatTheirModeNeeds)
{
    struct Case
    {
        bool chart, bitmap;
        std::size_t bitmaps;
        bool chartDrawn;
    };
    // The bitmap variants draw the whole field with one DrawBitmap call, the others fill ellipses
    // for the changed cells. The chart brushes may appear only where the chart is switched on.
    const Case cases[] = {
        {true, true, 1, true},
        {true, false, 0, true},
        {false, true, 1, false},
        {false, false, 0, false},
    };
    for (const Case& c : cases)
    {
        CreateRecorded(c.chart, c.bitmap);
        // The target still holds the calls of the previous round, which would spoil the exact
        // counts below.
        m_target.ClearLog();
        m_view->StepAndDraw();
        EXPECT_EQ(m_target.Count(RecordedOp::DrawBitmap), c.bitmaps)
            << "chart " << c.chart << " bitmap " << c.bitmap;
        EXPECT_EQ(UsesChartBrush(), c.chartDrawn) << "chart " << c.chart << " bitmap " << c.bitmap;
        EXPECT_EQ(m_target.Count(RecordedOp::BeginDraw), 1U);
        EXPECT_EQ(m_target.Count(RecordedOp::EndDraw), 1U);
        EXPECT_EQ(m_target.Count(RecordedOp::Clear), 0U) << "an incremental frame never clears";
        if (!c.bitmap)
        {
            // The blinker's switching cells change; the still lifes do not.
            EXPECT_GT(m_target.Count(RecordedOp::FillEllipse), 0U);
        }
    }
}

TEST_F(ViewFrameTest, RecreateTarget_StillSwapsCountsAndAppliesThePolicy)
{
    CChildView& view = CreateRecorded(false, false);
    view.Game().Options().m_nStagnationMode = 1;
    // These steps are made directly while the game is stopped and bring it to generation 150. The
    // lost target is set up only afterwards, so the failing frame falls on step 151, the first one
    // at which the policy may act.
    for (int g = 0; g < 150; ++g)
        view.StepAndDraw();
    ASSERT_EQ(Generation(), 150);

    m_target.SetEndDrawResult(D2DERR_RECREATE_TARGET);
    // ToggleRun starts the game and computes one step at once. Although EndDraw reports the lost
    // target, the generation must be counted and swapped in and the stagnation check made, as
    // after any other frame.
    view.ToggleRun(); // its step is generation 151, drawn on a lost target
    EXPECT_EQ(Generation(), 151);
    EXPECT_FALSE(view.Game().IsRunning()) << "the policy still applies";
    // The new generation was swapped in: m_current holds what was counted.
    int alive = 0;
    for (int y = 0; y < view.Game().Playfield().m_nHeight; ++y)
        for (int x = 0; x < view.Game().Playfield().m_nWidth; ++x)
            alive += view.Game().Playfield().m_current[y][x] == kCellAlive ? 1 : 0;
    EXPECT_EQ(alive, static_cast<int>(view.Game().Playfield().m_nPopulation));
}
} // namespace
