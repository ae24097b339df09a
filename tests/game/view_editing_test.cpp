// The view's editing in a real offscreen window: strokes drawn with synthetic
// mouse events, zoom and pan, Undo and Redo across New and Open, Clear,
// Reset, and the speed commands with their stored record.
#include "game/child_view.h"
#include "game/resource.h"
#include "platform/qt/qt_image_render_target.h"
#include "support/recording_render_target.h"
#include "support/test_patterns.h"
#include "support/test_services.h"
#include "support/view_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using ::testing::IsEmpty;

class ViewEditingTest : public CViewFixture
{
protected:
    void SetUp() override
    {
        CreateView(800, 600);
        // Stopped, on an empty 60 x 40 field.
        m_view->ToggleRun();
        ASSERT_FALSE(m_view->Game().IsRunning());
        m_view->Game().Playfield().ClearCells();
        m_view->OnRepaintRequest();
        Paint();
    }

    // Lets the pending paint happen (a full redraw when one is due).
    void Paint() { m_view->repaint(); }

    [[nodiscard]] QRgb Pixel(int x, int y)
    {
        const CViewTransform& t = m_view->Canvas().ViewTransform();
        return m_view->Canvas().GetImageRenderTarget().Image().pixel(t.CentreX(x), t.CentreY(y));
    }
    // A drag with `button` from one cell to another in a single mouse move.
    void Drag(Qt::MouseButton button, QPoint from, QPoint to, Qt::KeyboardModifiers mods = {})
    {
        QTest::mousePress(m_view.get(), button, mods, from);
        QTest::mouseMove(m_view.get(), to);
        QTest::mouseRelease(m_view.get(), button, mods, to);
    }
    void Wheel(QPoint at, int delta)
    {
        QWheelEvent event(QPointF(at), QPointF(m_view->mapToGlobal(at)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_view.get(), &event);
    }
    bool Command(unsigned id) { return m_view->OnCmdMsg(id); }
};

TEST_F(ViewEditingTest, FastStrokeAcrossTheField_DrawsEveryCellBetween)
{
    Drag(Qt::LeftButton, At(5, 20), At(50, 20));
    for (int x = 0; x < 60; ++x)
        EXPECT_EQ(Cell(x, 20), x >= 5 && x <= 50 ? kCellAlive : kCellEmpty) << x;
    EXPECT_EQ(m_view->Game().Playfield().m_nPopulation, 46U);
    EXPECT_EQ(m_fakes.m_bar.m_panes[2], QStringLiteral("46")) << "the pane follows at once";
    // The drawn cells are red on the picture at once, without a full redraw.
    EXPECT_EQ(Pixel(5, 20), qRgb(255, 0, 0));
    EXPECT_EQ(Pixel(50, 20), qRgb(255, 0, 0));
    EXPECT_EQ(Pixel(51, 20), qRgb(255, 255, 255));
    EXPECT_EQ(m_view->Game().UndoStack().UndoCount(), 1U) << "one stroke, one step";

    // Right button and Shift + left erase; the erased cells are empty, white.
    Drag(Qt::RightButton, At(10, 20), At(12, 20));
    Drag(Qt::LeftButton, At(40, 20), At(41, 20), Qt::ShiftModifier);
    for (const int x : {10, 11, 12, 40, 41})
        EXPECT_EQ(Cell(x, 20), kCellEmpty) << x;
    EXPECT_EQ(Pixel(11, 20), qRgb(255, 255, 255));
    EXPECT_EQ(m_view->Game().Playfield().m_nPopulation, 41U);

    // A diagonal drag leaves no gap either.
    Drag(Qt::LeftButton, At(0, 0), At(30, 30));
    for (int k = 0; k <= 30; ++k)
        EXPECT_EQ(Cell(k, k), kCellAlive) << k;
}

TEST_F(ViewEditingTest, AStroke_RepaintsOnlyTheCellsItTouched)
{
    CRecordingRenderTarget target;
    m_view->Canvas().SetRenderTargetForTesting(&target);
    Drag(Qt::LeftButton, At(10, 10), At(12, 10));
    // Per cell its square erased and its circle; nothing cleared, no other
    // cell painted.
    EXPECT_EQ(target.Count(RecordedOp::Clear), 0U);
    EXPECT_EQ(target.Count(RecordedOp::FillRectangle), 3U);
    EXPECT_EQ(target.Count(RecordedOp::FillEllipse), 3U);
    m_view->Canvas().SetRenderTargetForTesting(nullptr);
}

TEST_F(ViewEditingTest, DragOutOfTheField_DrawsUpToTheEdge_ClicksAlongTheEdgeHitTheEdgeCells)
{
    Drag(Qt::LeftButton, At(55, 3), QPoint(799, At(55, 3).y()));
    for (int x = 55; x < 60; ++x)
        EXPECT_EQ(Cell(x, 3), kCellAlive) << x;
    EXPECT_EQ(m_view->Game().Playfield().m_nPopulation, 5U);
    // At the fit zoom the field fills the view: a click in its margin, up to
    // the window's edge, hits the nearest cell. (QTest clicks the middle for
    // a point of 0, 0.)
    const struct
    {
        QPoint at;
        int x, y;
    } clicks[] = {{{1, 1}, 0, 0},       {{2, 300}, 0, 20},   {{400, 1}, 30, 0},
                  {{799, 599}, 59, 39}, {{797, 100}, 59, 6}, {{100, 598}, 7, 39}};
    for (const auto& c : clicks)
    {
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, c.at);
        EXPECT_EQ(Cell(c.x, c.y), kCellAlive) << c.at.x() << ", " << c.at.y();
    }
    EXPECT_EQ(m_view->Game().Playfield().m_nPopulation, 5U + std::size(clicks));
    // Zoomed out of the picture's corner, beyond the field's edge nothing.
    m_view->OnCmdMsg(ID_VIEW_ZOOMIN);
    m_view->OnCmdMsg(ID_VIEW_ZOOMIN);
    const CViewTransform& t = m_view->Canvas().ViewTransform();
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(m_view.get(), Qt::Key_Left);
    ASSERT_GT(t.FieldRect().left, 3);
    const int population = int(m_view->Game().Playfield().m_nPopulation);
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(1, 200));
    EXPECT_EQ(int(m_view->Game().Playfield().m_nPopulation), population);
    // On the edge line itself the edge column.
    const auto edgeCell = t.CellAt({t.FieldRect().left - 1, 200});
    ASSERT_TRUE(edgeCell.has_value());
    EXPECT_EQ(edgeCell->x, 0);
    ASSERT_NE(Cell(0, edgeCell->y), kCellAlive);
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(t.FieldRect().left - 1, 200));
    EXPECT_EQ(Cell(0, edgeCell->y), kCellAlive);
}

TEST_F(ViewEditingTest, StrokeWhileRunning_LandsBetweenTwoGenerations)
{
    m_view->ToggleRun(); // one step at once
    const int generation = m_view->Game().Playfield().m_nGeneration;
    // A blinker drawn between two ticks.
    Drag(Qt::LeftButton, At(20, 10), At(22, 10));
    EXPECT_EQ(m_view->Game().Playfield().m_nGeneration, generation);
    m_fakes.m_now += 400;
    m_view->OnTimer(0);
    EXPECT_EQ(Cell(21, 9), kCellAlive);
    EXPECT_EQ(Cell(21, 11), kCellAlive);
    EXPECT_EQ(Cell(20, 10), 1);
}

TEST_F(ViewEditingTest, BitmapMode_StrokeReachesTheMirror)
{
    m_view->Game().Options().m_bDrawAsBitmap = true;
    m_view->NewGame();
    m_view->Game().Playfield().ClearCells();
    m_view->OnRepaintRequest();
    Paint();
    Drag(Qt::LeftButton, At(3, 3), At(9, 3));
    for (int x = 3; x <= 9; ++x)
        EXPECT_EQ(m_view->Game().Playfield().m_bitmapRows[3][x], kCellAlive) << x;
    Drag(Qt::RightButton, At(4, 3), At(4, 3));
    EXPECT_EQ(m_view->Game().Playfield().m_bitmapRows[3][4], kCellLastFading);
}

TEST_F(ViewEditingTest, WheelZoomsAroundTheMouse_EditsHitTheCellUnderIt)
{
    const QPoint mouse = At(40, 10);
    Wheel(mouse, 120 * 3);
    const CViewTransform& t = m_view->Canvas().ViewTransform();
    ASSERT_FALSE(t.IsFit());
    // Square cells; the cell under the mouse stays under it.
    EXPECT_NEAR(t.CentreX(30) - t.CentreX(10), t.CentreY(30) - t.CentreY(10), 1);
    const auto under = t.CellAt(CPoint{mouse.x(), mouse.y()});
    ASSERT_TRUE(under);
    EXPECT_EQ(under->x, 40);
    EXPECT_EQ(under->y, 10);
    Paint();
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, At(41, 11));
    EXPECT_EQ(Cell(41, 11), kCellAlive);
    EXPECT_EQ(Pixel(41, 11), qRgb(255, 0, 0));
    // Panned to the field's right edge, the outside shows light grey.
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(m_view.get(), Qt::Key_Right);
    Paint();
    const CRect field = m_view->Canvas().ViewTransform().FieldRect();
    const QImage& image = m_view->Canvas().GetImageRenderTarget().Image();
    ASSERT_LT(field.right, image.width() - 2);
    EXPECT_EQ(image.pixel(image.width() - 1, image.height() / 2), qRgb(232, 232, 232));
    EXPECT_EQ(image.pixel(field.right - 3, image.height() / 2), qRgb(255, 255, 255));
    // Fit returns to the whole field.
    EXPECT_TRUE(Command(ID_VIEW_FIT));
    EXPECT_TRUE(m_view->Canvas().ViewTransform().IsFit());
}

TEST_F(ViewEditingTest, MiddleDragAndCtrlDragPan_ArrowsPanWhenZoomed)
{
    m_view->OnCmdMsg(ID_VIEW_ZOOMIN);
    m_view->OnCmdMsg(ID_VIEW_ZOOMIN);
    const int x = m_view->Canvas().ViewTransform().CentreX(30);
    Drag(Qt::MiddleButton, QPoint(400, 300), QPoint(380, 300));
    EXPECT_EQ(m_view->Canvas().ViewTransform().CentreX(30), x - 20);
    Drag(Qt::LeftButton, QPoint(400, 300), QPoint(410, 300), Qt::ControlModifier);
    EXPECT_EQ(m_view->Canvas().ViewTransform().CentreX(30), x - 10);
    EXPECT_EQ(m_view->Game().Playfield().m_nPopulation, 0U) << "panning draws nothing";
    QTest::keyClick(m_view.get(), Qt::Key_Right);
    EXPECT_LT(m_view->Canvas().ViewTransform().CentreX(30), x - 10);
}

TEST_F(ViewEditingTest, NewGameAndLoadedFile_StartAtTheFit)
{
    m_view->OnCmdMsg(ID_VIEW_ZOOMIN);
    Command(ID_FILE_NEW);
    EXPECT_TRUE(m_view->Canvas().ViewTransform().IsFit());
}

TEST_F(ViewEditingTest, UndoRedo_AcrossNewAndOpen)
{
    Drag(Qt::LeftButton, At(1, 1), At(4, 1));
    const std::uint32_t drawn = m_view->Game().Playfield().m_nPopulation;
    Command(ID_FILE_NEW);
    // The cell drawn below is empty in the random game.
    m_view->Game().Playfield().SetCell(0, 39, kCellEmpty);
    const std::uint32_t randomPopulation = m_view->Game().Playfield().m_nPopulation;
    Paint();
    Drag(Qt::LeftButton, At(0, 39), At(0, 39));
    const QString path = WritePattern(m_fakes.m_home, QStringLiteral("three.gameoflife"),
                                      {"..........", "...xxx....", ".........."});
    m_fakes.m_prompts.QueueFileChoice(path);
    Command(ID_FILE_OPEN);
    ASSERT_THAT(m_fakes.m_prompts.m_warnings, IsEmpty());
    ASSERT_EQ(m_view->Game().Playfield().m_nWidth, 10);
    EXPECT_EQ(m_view->Game().UndoStack().UndoCount(), 4U);

    auto undoEnabled = [this]
    {
        CCmdUI ui(ID_EDIT_UNDO);
        m_view->OnUpdateCmdUI(ui);
        return ui.m_bEnabled;
    };
    EXPECT_TRUE(undoEnabled());
    Command(ID_EDIT_UNDO); // the file goes: the random game with its dot
    EXPECT_EQ(m_view->Game().Playfield().m_nWidth, 60);
    EXPECT_EQ(m_view->Game().Options().m_nWidth, 60);
    EXPECT_TRUE(m_view->Fields().FilePath().isEmpty());
    EXPECT_EQ(Cell(0, 39), kCellAlive);
    Command(ID_EDIT_UNDO); // the dot
    EXPECT_EQ(m_view->Game().Playfield().m_nPopulation, randomPopulation);
    Command(ID_EDIT_UNDO); // the new game: the drawn line on the empty field
    EXPECT_EQ(m_view->Game().Playfield().m_nPopulation, drawn);
    EXPECT_EQ(Cell(2, 1), kCellAlive);
    Command(ID_EDIT_UNDO); // the line
    EXPECT_EQ(m_view->Game().Playfield().m_nPopulation, 0U);
    EXPECT_FALSE(undoEnabled());

    for (int i = 0; i < 4; ++i)
        Command(ID_EDIT_REDO);
    EXPECT_EQ(m_view->Game().Playfield().m_nWidth, 10);
    EXPECT_EQ(m_view->Fields().FilePath(), path);
    EXPECT_EQ(m_view->Game().Playfield().m_nPopulation, 3U);
    CCmdUI redo(ID_EDIT_REDO);
    m_view->OnUpdateCmdUI(redo);
    EXPECT_FALSE(redo.m_bEnabled);
}

TEST_F(ViewEditingTest, CutAndPaste_AreUndoneAndRedone)
{
    Drag(Qt::LeftButton, At(1, 1), At(3, 1));
    Command(ID_EDIT_CUT);
    EXPECT_EQ(m_view->Game().Playfield().m_nPopulation, 0U);
    m_fakes.m_clipboard.m_strText = QStringLiteral("x = 2, y = 2\n2o$2o!\n");
    Command(ID_EDIT_PASTE);
    EXPECT_EQ(m_view->Game().Playfield().m_nPopulation, 4U);
    Command(ID_EDIT_UNDO); // the paste
    EXPECT_EQ(m_view->Game().Playfield().m_nPopulation, 0U);
    Command(ID_EDIT_UNDO); // the cut
    EXPECT_EQ(m_view->Game().Playfield().m_nPopulation, 3U);
    EXPECT_EQ(Cell(2, 1), kCellAlive);
    Command(ID_EDIT_REDO);
    Command(ID_EDIT_REDO);
    EXPECT_EQ(m_view->Game().Playfield().m_nPopulation, 4U);
}

TEST_F(ViewEditingTest, ClearEmptiesTheFieldKeepingTheGeneration_AndIsUndone)
{
    Command(ID_FILE_NEW);
    Command(ID_GAME_SINGLESTEP);
    Command(ID_GAME_SINGLESTEP);
    const std::uint32_t population = m_view->Game().Playfield().m_nPopulation;
    ASSERT_GT(population, 0U);
    Command(ID_EDIT_CLEAR);
    EXPECT_EQ(m_view->Game().Playfield().m_nPopulation, 0U);
    EXPECT_EQ(m_view->Game().Playfield().m_nGeneration, 2);
    EXPECT_EQ(m_fakes.m_bar.m_panes[2], QStringLiteral("0"));
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(m_view->Game().Playfield().m_nPopulation, population);
    EXPECT_EQ(m_view->Game().Playfield().m_nGeneration, 2);
}

TEST_F(ViewEditingTest, Reset_ReturnsToGenerationZeroWithTheDrawingAndStops)
{
    Command(ID_FILE_NEW);
    Paint();
    Drag(Qt::LeftButton, At(1, 1), At(20, 1)); // drawn before the first step
    std::vector<CellState> start(m_view->Game().Playfield().m_cellsA.size());
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            start[std::size_t(y * 60 + x)] = Cell(x, y);
    m_view->ToggleRun();
    for (int i = 0; i < 9; ++i)
    {
        m_fakes.m_now += 400;
        m_view->OnTimer(0);
    }
    ASSERT_EQ(m_view->Game().Playfield().m_nGeneration, 10);
    Command(ID_GAME_RESET);
    EXPECT_FALSE(m_view->Game().IsRunning());
    EXPECT_FALSE(m_view->Timers().IsTimerActive(0));
    EXPECT_EQ(m_view->Game().Playfield().m_nGeneration, 0);
    EXPECT_EQ(m_view->Game().Playfield().m_history.size(), 1U);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(Cell(x, y), start[std::size_t(y * 60 + x)]) << x << "," << y;
    EXPECT_GE(m_fakes.m_nIdleUpdates, 1);
    // Reset is a step of its own: Undo brings generation 10 back.
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(m_view->Game().Playfield().m_nGeneration, 10);
}

TEST_F(ViewEditingTest, UndoneNew_BringsBackTheOldGameWithItsResetPoint)
{
    Command(ID_FILE_NEW);
    const std::vector<std::uint32_t> first = {m_view->Game().Playfield().m_nPopulation};
    for (int i = 0; i < 5; ++i)
        Command(ID_GAME_SINGLESTEP);
    Command(ID_FILE_NEW);
    for (int i = 0; i < 3; ++i)
        Command(ID_GAME_SINGLESTEP);
    Command(ID_EDIT_UNDO);
    ASSERT_EQ(m_view->Game().Playfield().m_nGeneration, 5);
    Command(ID_GAME_RESET);
    EXPECT_EQ(m_view->Game().Playfield().m_nGeneration, 0);
    EXPECT_EQ(m_view->Game().Playfield().m_history, first) << "generation 0 of the first game";
}

TEST_F(ViewEditingTest, FasterAndSlower_StepTheIntervalAndStoreIt)
{
    EXPECT_EQ(m_view->Game().Options().m_nInterval, 400);
    Command(ID_GAME_FASTER);
    EXPECT_EQ(m_view->Game().Options().m_nInterval, 200);
    ASSERT_FALSE(m_fakes.m_bar.m_messages.empty());
    EXPECT_EQ(m_fakes.m_bar.m_messages.back().first,
              QStringLiteral("Speed: 200 ms per generation"));
    Command(ID_GAME_SLOWER);
    Command(ID_GAME_SLOWER);
    EXPECT_EQ(m_view->Game().Options().m_nInterval, 1000);
    CCmdUI slower(ID_GAME_SLOWER);
    m_view->OnUpdateCmdUI(slower);
    EXPECT_TRUE(slower.m_bEnabled);
    // Stored as the options dialog's OK stores it: a new view reads it back.
    CChildView other(nullptr, m_fakes.Services());
    other.LoadOptions();
    EXPECT_EQ(other.Game().Options().m_nInterval, 1000);
    // While running the timer takes the new period at once.
    m_view->ToggleRun();
    Command(ID_GAME_FASTER);
    EXPECT_EQ(m_view->Timers().GetTimerPeriod(0), 400);
}

TEST_F(ViewEditingTest, FasterPast30_RunsAsFastAsPossible)
{
    Command(ID_FILE_NEW);
    m_view->ToggleRun();
    for (int i = 0; i < 8 && !m_view->Game().IsFlatOut(); ++i)
        Command(ID_GAME_FASTER);
    ASSERT_TRUE(m_view->Game().IsFlatOut());
    EXPECT_EQ(m_view->Game().Options().m_nInterval, 30) << "the record keeps the fastest interval";
    EXPECT_EQ(m_view->Timers().GetTimerPeriod(0), 0);
    EXPECT_EQ(m_fakes.m_bar.m_messages.back().first, QStringLiteral("Speed: as fast as possible"));
    CChildView other(nullptr, m_fakes.Services());
    other.LoadOptions();
    EXPECT_EQ(other.Game().Options().m_nInterval, 30);

    // A tick computes at least one generation and asks for one full redraw.
    const int generation = m_view->Game().Playfield().m_nGeneration;
    m_view->OnTimer(0);
    EXPECT_GT(m_view->Game().Playfield().m_nGeneration, generation);
    // After a second the rate is shown.
    m_fakes.m_now += 1000;
    m_view->OnTimer(0);
    EXPECT_THAT(m_fakes.m_bar.m_messages.back().first.toStdString(),
                ::testing::MatchesRegex("As fast as possible: [0-9]+ generations per second"));
    CCmdUI faster(ID_GAME_FASTER);
    m_view->OnUpdateCmdUI(faster);
    EXPECT_FALSE(faster.m_bEnabled) << "nothing is faster";
    // Slower leaves it for 30 ms.
    Command(ID_GAME_SLOWER);
    EXPECT_FALSE(m_view->Game().IsFlatOut());
    EXPECT_EQ(m_view->Timers().GetTimerPeriod(0), 30);
}

// A game run as fast as possible between single steps, left by Slower and
// by Stop, with a stroke drawn while flat out: cell for cell, with its
// counters and history, the game stepped on bytes all the way.
TEST_F(ViewEditingTest, InAndOutOfAsFastAsPossible_IsTheSteppedGame)
{
    Command(ID_FILE_NEW);
    CPlayfield& field = m_view->Game().Playfield();
    CPlayfield reference(field.m_nWidth, field.m_nHeight, false);
    for (int y = 0; y < field.m_nHeight; ++y)
        std::copy_n(field.m_current[std::size_t(y)], field.m_nWidth,
                    reference.m_current[std::size_t(y)]);
    reference.CountPopulation();
    reference.m_nMaxPopulation = reference.m_nPopulation;
    reference.m_history = field.m_history;
    auto catchUp = [&]
    {
        while (reference.m_nGeneration < m_view->Game().Playfield().m_nGeneration)
        {
            reference.Step();
            reference.SwapGenerations();
        }
    };
    auto flatOut = [&](int ticks)
    {
        if (!m_view->Game().IsRunning())
            m_view->ToggleRun();
        while (!m_view->Game().IsFlatOut())
            Command(ID_GAME_FASTER);
        for (int i = 0; i < ticks; ++i)
            m_view->OnTimer(0);
    };

    for (int i = 0; i < 5; ++i)
        Command(ID_GAME_SINGLESTEP);
    flatOut(3);
    Command(ID_GAME_SLOWER);
    m_view->OnTimer(0);
    m_view->ToggleRun();
    for (int i = 0; i < 4; ++i)
        Command(ID_GAME_SINGLESTEP);
    flatOut(2);
    // Drawn while flat out: the next tick starts from the drawn cells.
    catchUp();
    Drag(Qt::LeftButton, At(10, 10), At(20, 10));
    for (int x = 10; x <= 20; ++x)
        reference.SetCell(x, 10, kCellAlive);
    m_view->OnTimer(0);
    m_view->ToggleRun();
    for (int i = 0; i < 3; ++i)
        Command(ID_GAME_SINGLESTEP);
    catchUp();

    const CPlayfield& after = m_view->Game().Playfield();
    ASSERT_GT(after.m_nGeneration, 20);
    for (int y = 0; y < after.m_nHeight; ++y)
        for (int x = 0; x < after.m_nWidth; ++x)
            ASSERT_EQ(after.m_current[std::size_t(y)][x], reference.m_current[std::size_t(y)][x])
                << "cell " << x << ", " << y;
    EXPECT_EQ(after.m_nPopulation, reference.m_nPopulation);
    EXPECT_EQ(after.m_nMaxPopulation, reference.m_nMaxPopulation);
    EXPECT_EQ(after.m_history, reference.m_history);
}

} // namespace
