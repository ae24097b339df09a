// What the view says in the status bar's message pane for a few seconds: a
// save that worked and a game stopped by the stagnation policy. Failures say
// nothing there (they have their message boxes).
#include "game/child_view.h"
#include "game/resource.h"
#include "support/test_services.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace
{
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

class StatusMessageTest : public ::testing::Test
{
protected:
    CChildView& Create()
    {
        m_view = std::make_unique<CChildView>(nullptr, m_fakes.Services());
        m_view->resize(400, 300);
        EXPECT_EQ(m_view->OnCreate(), 0);
        m_view->show();
        return *m_view;
    }

    // Ticks while the game runs, up to `generation`.
    void RunTo(int generation)
    {
        while (m_view->Game().IsRunning() && m_view->Game().Playfield().m_nGeneration < generation)
        {
            m_fakes.m_now += static_cast<std::uint64_t>(m_view->Game().Options().m_nInterval);
            m_view->OnTimer(0);
        }
    }

    // A 10 x 10 field with a block alone: nothing fades after the first
    // steps, so the policy acts at generation 151.
    void PlantABlock()
    {
        m_view->Game().InstallPlayfield(std::make_unique<CPlayfield>(10, 10, false));
        for (const auto& [x, y] : {std::pair{2, 2}, {3, 2}, {2, 3}, {3, 3}})
            m_view->Game().Playfield().m_current[y][x] = kCellAlive;
        m_view->Game().Playfield().Seed(-1);
    }

    CTestServices m_fakes{100000};
    std::unique_ptr<CChildView> m_view;
};

TEST_F(StatusMessageTest, StopBySettledPopulation_NamesTheGeneration)
{
    CChildView& view = Create();
    view.Game().Options().m_nStagnationMode = 1;
    PlantABlock();
    RunTo(1000);
    ASSERT_FALSE(view.Game().IsRunning());
    EXPECT_THAT(
        m_fakes.m_bar.m_messages,
        ElementsAre(Pair(QStringLiteral("Stopped: the population settled at generation 151"),
                         CMessageBar::kMessageMs)));
}

TEST_F(StatusMessageTest, ContinueAndRestartModes_SayNothing)
{
    for (const int mode : {0, 2})
    {
        CChildView& view = Create();
        view.Game().Options().m_nStagnationMode = mode;
        PlantABlock();
        RunTo(200);
        EXPECT_THAT(m_fakes.m_bar.m_messages, IsEmpty()) << "mode " << mode;
    }
}

TEST_F(StatusMessageTest, SaveThatWorked_NamesTheFile_FailedOrCancelledSaysNothing)
{
    CChildView& view = Create();
    const QString saved = m_fakes.m_home.filePath(QStringLiteral("glider.gameoflife"));
    m_fakes.m_prompts.QueueFileChoice(saved);
    view.OnFileSaveAs();
    ASSERT_TRUE(QFileInfo::exists(saved));
    EXPECT_THAT(
        m_fakes.m_bar.m_messages,
        ElementsAre(Pair(QStringLiteral("Saved glider.gameoflife"), CMessageBar::kMessageMs)));

    m_fakes.m_bar.m_messages.clear();
    m_fakes.m_prompts.QueueFileChoice(
        m_fakes.m_home.filePath(QStringLiteral("no/such/x.gameoflife")));
    view.OnFileSaveAs();
    ASSERT_EQ(m_fakes.m_prompts.m_errors.size(), 1U);
    m_fakes.m_prompts.QueueCancel();
    view.OnFileSaveAs();
    EXPECT_THAT(m_fakes.m_bar.m_messages, IsEmpty());
}
} // namespace
