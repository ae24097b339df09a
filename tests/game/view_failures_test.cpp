// The view when things fail: memory that runs out in a timer tick, in the
// step cycle and in a paint; a new game that cannot be built while the
// drawing mode changes; a restart whose remembered file can no longer be
// loaded. Each must leave a view that goes on working, and tell the user once.
#include "game/child_view.h"
#include "game/options_dlg.h"
#include "game/pattern_commands.h"
#include "game/resource.h"
#include "platform/base/dib.h"
#include "support/allocation_failure.h"
#include "support/recording_render_target.h"
#include "support/test_services.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTest>

#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace
{
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// A recording target that runs out of memory in its drawing calls while
// m_nThrows is not 0 (-1: every call), as a renderer whose buffers can't grow.
class CFailingTarget : public CRecordingRenderTarget
{
public:
    void Clear(BYTE r, BYTE g, BYTE b, BYTE a) override
    {
        MaybeThrow();
        CRecordingRenderTarget::Clear(r, g, b, a);
    }
    void FillEllipse(const CD2DEllipse& e, const CD2DSolidColorBrush& brush) override
    {
        MaybeThrow();
        CRecordingRenderTarget::FillEllipse(e, brush);
    }
    void FillRectangle(const CD2DRectF& r, const CD2DSolidColorBrush& brush) override
    {
        MaybeThrow();
        CRecordingRenderTarget::FillRectangle(r, brush);
    }
    void DrawBitmap(const CDibSection& bitmap, const CD2DRectF& dest, float opacity,
                    D2DInterpolation interpolation) override
    {
        MaybeThrow();
        CRecordingRenderTarget::DrawBitmap(bitmap, dest, opacity, interpolation);
    }

    int m_nThrows = 0;

private:
    void MaybeThrow()
    {
        if (m_nThrows == 0)
            return;
        if (m_nThrows > 0)
            --m_nThrows;
        throw std::bad_alloc();
    }
};

// A board that stagnates: a block and a blinker.
const std::vector<std::string> kStagnant = {
    "............", //
    ".xx.........", //
    ".xx.........", //
    "............", //
    "......xxx...", //
    "............", //
    "............", //
    "............", //
};

std::string PatternText(const std::vector<std::string>& rows)
{
    std::string text = "{\"version\":1,\"width\":" + std::to_string(rows.front().size()) +
                       ",\"height\":" + std::to_string(rows.size()) + ",\"data\":[";
    for (std::size_t i = 0; i < rows.size(); ++i)
        text += (i == 0 ? "\"" : ",\"") + rows[i] + "\"";
    return text + "]}";
}

// The cells of the current generation, row by row.
std::vector<CellState> CurrentCells(const CPlayfield& p)
{
    std::vector<CellState> cells;
    for (int y = 0; y < p.m_nHeight; ++y)
        cells.insert(cells.end(), p.m_current[y], p.m_current[y] + p.m_nWidth);
    return cells;
}

void WriteFile(const QString& path, const std::string& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes.data(), static_cast<qint64>(bytes.size())),
              static_cast<qint64>(bytes.size()));
}

class ViewFailuresTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_fakes.m_home.isValid());
        m_view = std::make_unique<CChildView>(nullptr, m_fakes.Services());
        m_view->resize(400, 300);
        ASSERT_EQ(m_view->OnCreate(), 0);
        m_view->show();
    }
    void TearDown() override
    {
        FailNextDibSectionsForTesting(0);
        m_view.reset();
    }

    // The history holds one population per generation, from generation 0.
    [[nodiscard]] bool CountsAgree() const
    {
        const CPlayfield& p = m_view->Game().Playfield();
        return p.m_history.size() == static_cast<std::size_t>(p.m_nGeneration) + 1;
    }
    [[nodiscard]] bool Stopped() const
    {
        return !m_view->Game().IsRunning() && !m_view->Game().IsRestartPending() &&
               !m_view->Timers().IsTimerActive(0) && !m_view->Timers().IsTimerActive(1);
    }
    // Runs the Options command; `fill` acts on the dialog before OK.
    void RunOptions(const std::function<void(COptionsDlg&)>& fill)
    {
        m_fakes.m_runModal = [&](QDialog& dialog)
        {
            auto& dlg = static_cast<COptionsDlg&>(dialog);
            fill(dlg);
            dlg.OnOK();
            return dlg.result() == QDialog::Accepted ? IDOK : IDCANCEL;
        };
        m_view->OnOptions();
    }

    CTestServices m_fakes;
    CScriptedPrompts& m_prompts = m_fakes.m_prompts;
    std::unique_ptr<CChildView> m_view;
};

TEST_F(ViewFailuresTest, OutOfMemoryInATimerTick_StopsTheGameAndReportsItOnce)
{
    CChildView& view = *m_view;
    CFailingTarget target;
    view.Canvas().SetRenderTargetForTesting(&target);
    // The full redraw is done, so only the ticks' frames reach the target.
    QCoreApplication::processEvents();
    (void)view.grab();
    target.ClearLog();
    target.m_nThrows = -1;
    // The real timer, through the view's timerEvent: ticks every millisecond
    // until the first one fails.
    view.Timers().SetTimer(0, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_prompts.m_errors.empty(); }, 5000));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();

    EXPECT_THAT(m_prompts.m_errors, ElementsAre(PatternMemoryErrorText()));
    EXPECT_THAT(m_prompts.m_owners, ElementsAre(&view));
    EXPECT_TRUE(Stopped());
    EXPECT_EQ(target.Count(RecordedOp::BeginDraw), 1U) << "one tick, in a frame";
    EXPECT_FALSE(target.IsDrawing()) << "the failed frame was ended";
    EXPECT_TRUE(CountsAgree());
    EXPECT_GE(m_fakes.m_nIdleUpdates, 1) << "toolbar and menus learn of the stop";

    // The window goes on: with memory back, Run/Stop runs the game again.
    target.m_nThrows = 0;
    const int generation = view.Game().Playfield().m_nGeneration;
    EXPECT_TRUE(view.OnCmdMsg(ID_GAME_RUNSTOP));
    EXPECT_TRUE(view.Game().IsRunning());
    EXPECT_EQ(view.Game().Playfield().m_nGeneration, generation + 1);
    EXPECT_EQ(m_prompts.m_errors.size(), 1U);
}

TEST_F(ViewFailuresTest, OutOfMemoryAgainAfterACommand_IsReportedAgain)
{
    CChildView& view = *m_view;
    CFailingTarget target;
    target.m_nThrows = -1;
    view.Canvas().SetRenderTargetForTesting(&target);
    view.OnTimer(0);
    view.OnTimer(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_prompts.m_errors.size(), 1U) << "the second tick is no news";
    // The user's next command meets the same shortage, and is told so.
    EXPECT_TRUE(view.OnCmdMsg(ID_GAME_SINGLESTEP));
    QCoreApplication::processEvents();
    EXPECT_EQ(m_prompts.m_errors.size(), 2U);
    EXPECT_TRUE(Stopped());
    EXPECT_TRUE(CountsAgree());
}

TEST_F(ViewFailuresTest, HistoryThatCannotGrow_LeavesThePlayfieldAsItWas)
{
    CChildView& view = *m_view;
    view.ToggleRun(); // stopped
    CPlayfield& p = view.Game().Playfield();
    // A history exactly full, so that the next step must move it into a
    // block of 8 MiB, bigger than anything else a step allocates.
    p.m_history.assign(std::size_t{1} << 20, 7U);
    p.m_history.shrink_to_fit();
    ASSERT_EQ(p.m_history.size(), p.m_history.capacity());
    p.m_nGeneration = static_cast<std::int32_t>(p.m_history.size()) - 1;
    const std::vector<CellState> cells = CurrentCells(p);
    const std::uint32_t population = p.m_nPopulation;
    {
        const CAllocationFailure failure(std::size_t{6} << 20);
        view.OnTimer(0);
        EXPECT_EQ(failure.Failed(), 1);
    }
    QCoreApplication::processEvents();
    EXPECT_THAT(m_prompts.m_errors, ElementsAre(PatternMemoryErrorText()));
    EXPECT_EQ(p.m_nGeneration, (1 << 20) - 1);
    EXPECT_TRUE(CountsAgree());
    EXPECT_EQ(p.m_nPopulation, population);
    EXPECT_TRUE(CurrentCells(p) == cells) << "the current generation is untouched";
    EXPECT_TRUE(Stopped());

    // With memory back the game steps on from where it stood.
    view.OnTimer(0);
    EXPECT_EQ(p.m_nGeneration, 1 << 20);
    EXPECT_TRUE(CountsAgree());
}

TEST_F(ViewFailuresTest, OutOfMemoryInAPaint_StopsTheGameReportsOnceAndTheNextPaintShowsTheGame)
{
    CChildView& view = *m_view;
    CFailingTarget target;
    target.m_nThrows = -1;
    view.Canvas().SetRenderTargetForTesting(&target);
    view.OnRepaintRequest();
    (void)view.grab();
    EXPECT_THAT(m_prompts.m_errors, IsEmpty()) << "no modal box inside the paint";
    view.OnRepaintRequest();
    (void)view.grab();
    QCoreApplication::processEvents();
    EXPECT_THAT(m_prompts.m_errors, ElementsAre(PatternMemoryErrorText()));
    EXPECT_TRUE(Stopped());
    EXPECT_FALSE(target.IsDrawing());

    // The full redraw stayed due: the first paint that has memory draws it.
    target.m_nThrows = 0;
    target.ClearLog();
    (void)view.grab();
    EXPECT_EQ(target.Count(RecordedOp::Clear), 1U);
    EXPECT_EQ(m_prompts.m_errors.size(), 1U);
}

// Every way a new game or a load can fail while the drawing mode is chosen
// anew: the mode the frames are drawn in stays the one of the playfield that
// stays, and so do the size and what is stored.
TEST_F(ViewFailuresTest, FailedNewPlayfield_KeepsDrawingModeSizeAndStoredOptionsInStep)
{
    struct CCase
    {
        const char* what;
        bool bitmapBefore;
        std::function<void()> fail;
    };
    const CCase cases[] = {
        {"options: bitmap on, the mirror can't be created", false,
         [this]
         {
             RunOptions(
                 [](COptionsDlg& d)
                 {
                     d.CheckDlgButton(IDC_DRAW_AS_BITMAP, true);
                     d.SetDlgItemText(IDC_WIDTH, QStringLiteral("800"));
                     FailNextDibSectionsForTesting(1);
                 });
         }},
        {"options: bitmap off, the cells can't be had", true,
         [this]
         {
             std::unique_ptr<CAllocationFailure> failure;
             RunOptions(
                 [&failure](COptionsDlg& d)
                 {
                     d.CheckDlgButton(IDC_DRAW_AS_BITMAP, false);
                     d.SetDlgItemText(IDC_WIDTH, QStringLiteral("300"));
                     d.SetDlgItemText(IDC_HEIGHT, QStringLiteral("300"));
                     // The first block of 300 x 300 cells fails.
                     failure = std::make_unique<CAllocationFailure>(300 * 300);
                 });
             EXPECT_EQ(failure->Failed(), 1);
         }},
        {"open in bitmap mode, the mirror can't be created", true,
         [this]
         {
             const QString path = m_fakes.m_home.filePath(QStringLiteral("p.gameoflife"));
             WriteFile(path, PatternText(kStagnant));
             FailNextDibSectionsForTesting(1);
             m_prompts.QueueFileChoice(path);
             m_view->OnFileOpen();
         }},
    };
    for (const CCase& c : cases)
    {
        m_view->Game().Options().m_bDrawAsBitmap = c.bitmapBefore;
        m_view->Game().Options().m_nWidth = 100;
        m_view->Game().Options().m_nHeight = 80;
        ASSERT_TRUE(m_view->NewGame()) << c.what;
        m_view->SaveOptions();
        m_prompts.m_warnings.clear();
        m_prompts.m_errors.clear();
        const CPlayfield* before = &m_view->Game().Playfield();

        c.fail();

        ASSERT_EQ(m_prompts.m_warnings.size(), 1U) << c.what;
        EXPECT_THAT(m_prompts.m_warnings[0].toStdString(), HasSubstr("bad allocation")) << c.what;
        EXPECT_EQ(&m_view->Game().Playfield(), before) << c.what;
        EXPECT_EQ(m_view->Game().Options().m_bDrawAsBitmap, c.bitmapBefore) << c.what;
        EXPECT_EQ(m_view->Game().Playfield().m_bHasBitmap, m_view->Game().Options().m_bDrawAsBitmap)
            << c.what;
        EXPECT_EQ(m_view->Game().Options().m_nWidth, 100) << c.what;
        EXPECT_EQ(m_view->Game().Options().m_nHeight, 80) << c.what;
        CChildView stored(nullptr, m_fakes.Services());
        stored.LoadOptions();
        EXPECT_EQ(stored.Game().Options().m_bDrawAsBitmap, c.bitmapBefore) << c.what;
        EXPECT_EQ(stored.Game().Options().m_nWidth, 100) << c.what;

        // The next frame is drawn the way the playfield that stayed is kept.
        CRecordingRenderTarget target;
        m_view->Canvas().SetRenderTargetForTesting(&target);
        m_view->StepAndDraw();
        m_view->Canvas().SetRenderTargetForTesting(nullptr);
        EXPECT_EQ(target.Count(RecordedOp::DrawBitmap), c.bitmapBefore ? 1U : 0U) << c.what;
        EXPECT_TRUE(m_prompts.m_errors.empty()) << c.what;
    }
}

// A game from a file stagnates and restarts; by then the file became broken,
// empty or was deleted. The user hears of it once, the path is forgotten,
// and the game goes on: the next restart is a random game.
TEST_F(ViewFailuresTest,
       RestartWithAFileThatCanNoLongerBeLoaded_ReportsOnceAndGoesOnWithRandomGames)
{
    struct CCase
    {
        const char* what;
        std::function<void(const QString&)> spoil;
        bool bFileError; // reported as a file exception, else as a warning
    };
    const CCase cases[] = {
        {"broken", [](const QString& path) { WriteFile(path, "{\"version\":1,"); }, false},
        {"empty", [](const QString& path) { WriteFile(path, ""); }, true},
        {"deleted", [](const QString& path) { ASSERT_TRUE(QFile::remove(path)); }, true},
    };
    CChildView& view = *m_view;
    view.Game().Options().m_nStagnationMode = 2;
    for (const CCase& c : cases)
    {
        const QString path = m_fakes.m_home.filePath(QStringLiteral("stagnant.gameoflife"));
        WriteFile(path, PatternText(kStagnant));
        view.LoadPattern(path);
        ASSERT_EQ(view.Fields().FilePath(), path) << c.what;
        if (!view.Game().IsRunning())
            view.ToggleRun();
        m_prompts.m_warnings.clear();
        m_prompts.m_errors.clear();
        bool pathKeptDuringReport = false;
        const auto duringReport = [&](const QString&)
        { pathKeptDuringReport = !view.Fields().FilePath().isEmpty(); };
        m_prompts.m_onWarning = duringReport;
        m_prompts.m_onError = duringReport;

        while (view.Game().IsRunning())
        {
            m_fakes.m_now += static_cast<std::uint64_t>(view.Game().Options().m_nInterval);
            view.OnTimer(0);
        }
        ASSERT_TRUE(view.Game().IsRestartPending()) << c.what;
        c.spoil(path);

        // The restart: the report, once, and the old game runs into the next
        // delay.
        m_fakes.m_now += static_cast<std::uint64_t>(view.Game().Options().m_nRestartDelay);
        view.OnTimer(1);
        EXPECT_EQ(m_prompts.m_errors.size(), c.bFileError ? 1U : 0U) << c.what;
        EXPECT_EQ(m_prompts.m_warnings.size(), c.bFileError ? 0U : 1U) << c.what;
        EXPECT_FALSE(pathKeptDuringReport) << c.what;
        EXPECT_TRUE(view.Fields().FilePath().isEmpty()) << c.what;
        EXPECT_TRUE(view.Game().IsRestartPending())
            << c.what << ": the stagnant game restarts again";
        ASSERT_TRUE(view.Timers().IsTimerActive(1)) << c.what;

        // The next restart makes a random game of the file's size, which runs.
        m_fakes.m_now += static_cast<std::uint64_t>(view.Game().Options().m_nRestartDelay);
        view.OnTimer(1);
        EXPECT_EQ(m_prompts.m_errors.size() + m_prompts.m_warnings.size(), 1U) << c.what;
        EXPECT_TRUE(view.Game().IsRunning()) << c.what;
        EXPECT_FALSE(view.Game().IsRestartPending()) << c.what;
        EXPECT_EQ(view.Game().Playfield().m_nWidth, 12) << c.what;
        EXPECT_EQ(view.Game().Playfield().m_nGeneration, 1) << c.what;
        m_prompts.m_onWarning = nullptr;
        m_prompts.m_onError = nullptr;
    }
}
} // namespace
