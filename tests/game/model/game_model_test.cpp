// The game model without a window: its run states and timers, the stagnation
// policy in the step cycle and in the fastest mode, the restart, Reset, and
// undo across whole-field changes.
#include "game/game_model.h"
#include "game/stagnation_policy.h"
#include "support/field_art.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace
{
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A block and a blinker: nothing fades, so it stagnates as soon as the policy
// may act.
const std::vector<std::string> kStagnant = {
    "..........", //
    ".xx.......", //
    ".xx.......", //
    "..........", //
    "......xxx.", //
    "..........", //
};

class CFakeScheduler final : public CGameScheduler
{
public:
    void SetTimer(int id, int elapseMs) override
    {
        m_bArmed.at(std::size_t(id)) = true;
        m_nPeriod.at(std::size_t(id)) = elapseMs;
    }
    void KillTimer(int id) override { m_bArmed.at(std::size_t(id)) = false; }

    std::vector<bool> m_bArmed = {false, false};
    std::vector<int> m_nPeriod = {0, 0};
};

class CFakeHost final : public CGameHost
{
public:
    void StepAndDraw() override { m_pGame->StepCycle(); }
    bool HasClientArea() override { return m_bClientArea; }
    void DrawFrame() override { ++m_nFrames; }
    void RequestFullRedraw() override { ++m_nFullRedraws; }
    void RedrawCells(const std::vector<CPoint>& cells) override { m_nRedrawnCells += cells.size(); }
    void WritePane(int pane, std::int64_t value) override { m_panes.emplace_back(pane, value); }
    void ShowStatusMessage(const std::string& text) override { m_messages.push_back(text); }
    void IdleUpdate() override { ++m_nIdleUpdates; }
    void ShowFailure(const std::string& what) override { m_failures.push_back(what); }
    void ReloadPattern(const std::string& path) override
    {
        m_reloads.push_back(path);
        if (m_reload)
            m_reload(path);
    }
    void FilePathChanged() override {}
    void FieldReplaced() override { ++m_nFieldsReplaced; }
    void OptionsChanged() override { ++m_nOptionsChanged; }

    CGameModel* m_pGame = nullptr;
    bool m_bClientArea = true;
    int m_nFrames = 0;
    int m_nFullRedraws = 0;
    std::size_t m_nRedrawnCells = 0;
    int m_nIdleUpdates = 0;
    int m_nFieldsReplaced = 0;
    int m_nOptionsChanged = 0;
    std::vector<std::pair<int, std::int64_t>> m_panes;
    std::vector<std::string> m_messages;
    std::vector<std::string> m_failures;
    std::vector<std::string> m_reloads;
    std::function<void(const std::string&)> m_reload;
};

class GameModelTest : public ::testing::Test
{
protected:
    GameModelTest() { m_host.m_pGame = &m_game; }

    // A game on `rows`, running in stagnation mode `mode`.
    void StartOn(const std::vector<std::string>& rows, CStagnationMode mode)
    {
        m_game.Options().m_nStagnationMode = static_cast<std::int32_t>(mode);
        m_game.Replace(Board(rows), false, {});
        m_game.ToggleRun();
    }
    // Generation timer ticks while the game runs, up to `generation`.
    void RunTo(int generation)
    {
        while (m_game.IsRunning() && m_game.Playfield().m_nGeneration < generation)
            m_game.OnTimer(kGenerationTimer);
    }
    [[nodiscard]] bool Armed(int id) const { return m_timers.m_bArmed.at(std::size_t(id)); }
    [[nodiscard]] int Generation() const { return m_game.Playfield().m_nGeneration; }

    std::uint64_t m_now = 1000;
    std::uint32_t m_nextRandom = 12345;
    CFakeHost m_host;
    CFakeScheduler m_timers;
    CGameModel m_game{m_host, m_timers, [this] { return m_now; },
                      [this] { return m_nextRandom = m_nextRandom * 1664525U + 1013904223U; }};
};

TEST(StagnationPolicyTest, ActsOnlyPastGeneration150WithoutFading)
{
    const struct
    {
        CStagnationMode mode;
        bool fading;
        std::int32_t generation;
        CStagnationAction action;
    } cases[] = {
        {CStagnationMode::Stop, false, 151, CStagnationAction::Stop},
        {CStagnationMode::Stop, false, 150, CStagnationAction::None},
        {CStagnationMode::Stop, true, 500, CStagnationAction::None},
        {CStagnationMode::Restart, false, 151, CStagnationAction::Restart},
        {CStagnationMode::Continue, false, 151, CStagnationAction::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StagnationActionAfter(c.mode, c.fading, c.generation), c.action)
            << int(c.mode) << " " << c.fading << " " << c.generation;
}

TEST_F(GameModelTest, RunStop_ArmsAndKillsTheGenerationTimer_StartingStepsAtOnce)
{
    m_game.NewGame();
    m_game.ToggleRun();
    EXPECT_TRUE(m_game.IsRunning());
    EXPECT_TRUE(Armed(kGenerationTimer));
    EXPECT_EQ(m_timers.m_nPeriod[kGenerationTimer], 400);
    EXPECT_EQ(Generation(), 1);
    m_game.ToggleRun();
    EXPECT_FALSE(m_game.IsRunning());
    EXPECT_FALSE(Armed(kGenerationTimer));
    EXPECT_EQ(Generation(), 1);
}

TEST_F(GameModelTest, NoClientArea_ComputesNothing)
{
    m_game.NewGame();
    m_host.m_bClientArea = false;
    m_game.ToggleRun();
    m_game.OnTimer(kGenerationTimer);
    EXPECT_EQ(Generation(), 0);
    EXPECT_EQ(m_host.m_nFrames, 0);
}

// Both loops, the step cycle and "as fast as possible", with the one policy.
TEST_F(GameModelTest, Stagnation_EachModeInBothLoops)
{
    struct Case
    {
        CStagnationMode mode;
        bool flatOut;
        bool running, pending;
    };
    const Case cases[] = {
        {CStagnationMode::Continue, false, true, false},
        {CStagnationMode::Stop, false, false, false},
        {CStagnationMode::Restart, false, false, true},
        {CStagnationMode::Continue, true, true, false},
        {CStagnationMode::Stop, true, false, false},
        {CStagnationMode::Restart, true, false, true},
    };
    for (const Case& c : cases)
    {
        CFakeHost host;
        CFakeScheduler timers;
        CGameModel game(host, timers, [this] { return m_now; });
        host.m_pGame = &game;
        game.FlatOutStepper().SetThreads(1);
        if (c.flatOut)
        {
            game.Options().m_nInterval = 30;
            game.ChangeSpeed(true);
            ASSERT_TRUE(game.IsFlatOut());
        }
        game.Options().m_nStagnationMode = static_cast<std::int32_t>(c.mode);
        game.Replace(Board(kStagnant), false, {});
        game.ToggleRun();
        for (int tick = 0; tick < 400 && game.IsRunning() && game.Playfield().m_nGeneration < 300;
             ++tick)
            game.OnTimer(kGenerationTimer);
        const std::string what =
            std::to_string(int(c.mode)) + (c.flatOut ? " flat out" : " step cycle");
        EXPECT_EQ(game.IsRunning(), c.running) << what;
        EXPECT_EQ(game.IsRestartPending(), c.pending) << what;
        EXPECT_EQ(timers.m_bArmed[kRestartTimer], c.pending) << what;
        if (c.mode == CStagnationMode::Continue)
        {
            EXPECT_GE(game.Playfield().m_nGeneration, 300) << what;
            continue;
        }
        // The first generation past 150, in either loop.
        EXPECT_EQ(game.Playfield().m_nGeneration, 151) << what;
        if (c.mode == CStagnationMode::Stop)
        {
            EXPECT_EQ(host.m_messages.back(), "Stopped: the population settled at generation 151")
                << what;
            EXPECT_EQ(host.m_nIdleUpdates, 1) << what;
        }
        else
        {
            EXPECT_EQ(timers.m_nPeriod[kRestartTimer], 500) << what;
        }
    }
}

// The generation counter never passes its largest value: a game running at
// either speed stops at kLastGeneration with a message, and a single step
// from there is refused.
TEST_F(GameModelTest, LastGeneration_StopsTheGameInBothLoops)
{
    for (const bool flatOut : {false, true})
    {
        CFakeHost host;
        CFakeScheduler timers;
        CGameModel game(host, timers, [this] { return m_now; });
        host.m_pGame = &game;
        game.FlatOutStepper().SetThreads(1);
        if (flatOut)
        {
            game.Options().m_nInterval = 30;
            game.ChangeSpeed(true);
        }
        auto field = Board({"......", ".xxx..", "......"});
        field->m_nGeneration = kLastGeneration - 3;
        game.Replace(std::move(field), false, {});
        game.ToggleRun();
        for (int tick = 0; tick < 10 && game.IsRunning(); ++tick)
            game.OnTimer(kGenerationTimer);
        const std::int32_t reached = game.Playfield().m_nGeneration;
        EXPECT_FALSE(game.IsRunning()) << flatOut;
        EXPECT_GE(reached, kLastGeneration) << flatOut;
        EXPECT_LE(reached, kLastGeneration + 1000 + kMaxPassGenerations) << flatOut;
        ASSERT_FALSE(host.m_messages.empty());
        EXPECT_EQ(host.m_messages.back(), "Stopped: generation " + std::to_string(reached) +
                                              " is as far as the game counts");
        game.StepCycle();
        EXPECT_EQ(game.Playfield().m_nGeneration, reached) << flatOut;
    }
}

TEST_F(GameModelTest, SingleStepOfAStoppedStagnantGame_NeverStopsOrRestarts)
{
    StartOn(kStagnant, CStagnationMode::Restart);
    m_game.ToggleRun();
    for (int i = 0; i < 200; ++i)
        m_game.StepCycle();
    EXPECT_EQ(Generation(), 201);
    EXPECT_FALSE(m_game.IsRestartPending());
    EXPECT_FALSE(Armed(kRestartTimer));
}

TEST_F(GameModelTest, Restart_NewRandomGameOrTheFileAgain_ThenRuns)
{
    StartOn(kStagnant, CStagnationMode::Restart);
    RunTo(200);
    ASSERT_TRUE(m_game.IsRestartPending());
    m_game.OnTimer(kRestartTimer);
    EXPECT_FALSE(m_game.IsRestartPending());
    EXPECT_FALSE(Armed(kRestartTimer));
    EXPECT_TRUE(m_game.IsRunning());
    EXPECT_EQ(m_game.Playfield().m_nWidth, 10) << "a random game of the options' size";
    EXPECT_EQ(Generation(), 1);
    EXPECT_THAT(m_host.m_reloads, IsEmpty());

    // A game from a file: the path is forgotten, the host loads it again.
    m_game.Replace(Board(kStagnant), false, "/patterns/still.rle");
    m_host.m_reload = [this](const std::string& path)
    {
        EXPECT_TRUE(m_game.FilePath().empty()) << "forgotten before the reload";
        m_game.Replace(Board(kStagnant), false, path);
    };
    RunTo(200);
    ASSERT_TRUE(m_game.IsRestartPending());
    m_game.OnTimer(kRestartTimer);
    EXPECT_THAT(m_host.m_reloads, ElementsAre("/patterns/still.rle"));
    EXPECT_EQ(m_game.FilePath(), "/patterns/still.rle");
    EXPECT_TRUE(m_game.IsRunning());
    EXPECT_EQ(Generation(), 1);
}

TEST_F(GameModelTest, RunStopDuringAPendingRestart_StagnatesAgainAndReArmsTheRestart)
{
    StartOn(kStagnant, CStagnationMode::Restart);
    RunTo(200);
    ASSERT_TRUE(m_game.IsRestartPending());
    m_timers.m_nPeriod[kRestartTimer] = 0;
    m_game.ToggleRun();
    EXPECT_EQ(Generation(), 152);
    EXPECT_FALSE(m_game.IsRunning());
    EXPECT_TRUE(m_game.IsRestartPending());
    EXPECT_EQ(m_timers.m_nPeriod[kRestartTimer], 500) << "armed again for the full delay";
}

TEST_F(GameModelTest, Reset_BackToGenerationZeroStopped_Undoable)
{
    StartOn(kStagnant, CStagnationMode::Continue);
    RunTo(5);
    const std::vector<std::string> at5 = Picture(m_game.Playfield());
    m_game.Reset();
    EXPECT_FALSE(m_game.IsRunning());
    EXPECT_FALSE(Armed(kGenerationTimer));
    EXPECT_EQ(Generation(), 0);
    EXPECT_EQ(Picture(m_game.Playfield()), kStagnant);
    m_game.Undo();
    EXPECT_EQ(Generation(), 5);
    EXPECT_EQ(Picture(m_game.Playfield()), at5);
}

TEST_F(GameModelTest, Reset_CancelsAPendingRestart)
{
    StartOn(kStagnant, CStagnationMode::Restart);
    RunTo(200);
    ASSERT_TRUE(m_game.IsRestartPending());
    m_game.Reset();
    EXPECT_FALSE(m_game.IsRestartPending());
    EXPECT_FALSE(Armed(kRestartTimer));
    EXPECT_EQ(Generation(), 0);
}

// New, Open and Paste all replace the field inside a user's command; the
// replaced field comes back with its size and file path.
TEST_F(GameModelTest, UndoAcrossWholeFieldChanges)
{
    m_game.Replace(Board(kStagnant), false, "/patterns/first.rle");
    const struct
    {
        const char* command;
        std::function<void()> run;
    } commands[] = {
        {"New", [this] { m_game.NewGame(); }},
        {"Open",
         [this] {
             m_game.Replace(Board({"x.x", ".x."}), false, "/patterns/b.rle");
         }},
        {"Paste",
         [this] {
             m_game.Replace(Board({"xx", "xx"}), false, {});
         }},
    };
    for (const auto& c : commands)
    {
        const std::vector<std::string> before = Picture(m_game.Playfield());
        const std::string path = m_game.FilePath();
        const std::int32_t width = m_game.Options().m_nWidth;
        m_game.RunFieldCommand(c.run);
        ASSERT_TRUE(m_game.UndoStack().CanUndo()) << c.command;
        const std::vector<std::string> after = Picture(m_game.Playfield());
        m_game.Undo();
        EXPECT_EQ(Picture(m_game.Playfield()), before) << c.command;
        EXPECT_EQ(m_game.FilePath(), path) << c.command;
        EXPECT_EQ(m_game.Options().m_nWidth, width) << c.command;
        m_game.Redo();
        EXPECT_EQ(Picture(m_game.Playfield()), after) << c.command;
    }
}

TEST_F(GameModelTest, ReplaceOutsideACommand_ForgetsTheHistory)
{
    m_game.Replace(Board(kStagnant), false, {});
    m_game.RunFieldCommand([this] { m_game.NewGame(); });
    ASSERT_TRUE(m_game.UndoStack().CanUndo());
    // The restart's new game, or the first one.
    m_game.NewGame();
    EXPECT_FALSE(m_game.UndoStack().CanUndo());
}

TEST_F(GameModelTest, Clear_EmptiesTheFieldAndIsUndoable)
{
    m_game.Replace(Board(kStagnant), false, {});
    m_game.Clear();
    EXPECT_EQ(m_game.Playfield().m_nPopulation, 0U);
    EXPECT_EQ(m_host.m_panes.back(), std::make_pair(2, std::int64_t{0}));
    m_game.Undo();
    EXPECT_EQ(Picture(m_game.Playfield()), kStagnant);
}

TEST_F(GameModelTest, Speeds_StepTheIntervalThenAsFastAsPossible)
{
    m_game.NewGame();
    m_game.ToggleRun();
    m_game.ChangeSpeed(true);
    EXPECT_EQ(m_game.Options().m_nInterval, 200);
    EXPECT_EQ(m_timers.m_nPeriod[kGenerationTimer], 200);
    m_game.Options().m_nInterval = 30;
    m_game.ChangeSpeed(true);
    EXPECT_TRUE(m_game.IsFlatOut());
    EXPECT_EQ(m_timers.m_nPeriod[kGenerationTimer], 0);
    EXPECT_EQ(m_game.Options().m_nInterval, 30) << "the stored record keeps the fastest interval";
    EXPECT_EQ(m_host.m_messages.back(), "Speed: as fast as possible");
    EXPECT_EQ(m_host.m_nOptionsChanged, 2);
    m_game.ApplyInterval();
    EXPECT_FALSE(m_game.IsFlatOut());
    EXPECT_EQ(m_timers.m_nPeriod[kGenerationTimer], 30);
}

TEST_F(GameModelTest, StatusPanes_AtMostEvery200Ms)
{
    m_game.NewGame();
    m_game.StepCycle();
    EXPECT_THAT(m_host.m_panes, IsEmpty()) << "not before 200 ms after construction";
    m_now += 200;
    m_game.StepCycle();
    EXPECT_THAT(m_host.m_panes,
                ElementsAre(std::make_pair(1, std::int64_t{2}),
                            std::make_pair(2, std::int64_t{m_game.Playfield().m_nPopulation})));
    m_now += 199;
    m_game.StepCycle();
    EXPECT_EQ(m_host.m_panes.size(), 2U);
}
} // namespace
