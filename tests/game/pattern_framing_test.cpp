// How a pattern is shown when it opens: a text pattern framed (its live cells
// with a margin as large as the view allows, at most 32 pixels a cell, never
// below the whole field), a .gameoflife file as the whole field; Fit Pattern
// and Fit, and the zoom said in the message pane.
#include "core/playfield.h"
#include "game/child_view.h"
#include "game/resource.h"
#include "render/view_transform.h"
#include "support/test_patterns.h"
#include "support/test_services.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <memory>
#include <string>

namespace
{

class PatternFramingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_view = std::make_unique<CChildView>(nullptr, m_fakes.Services());
        m_view->resize(800, 600);
        ASSERT_EQ(m_view->OnCreate(), 0);
        m_view->ToggleRun(); // stopped
    }

    void Show()
    {
        m_view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    }

    QString WriteText(const QString& name, const std::string& text)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), qint64(text.size()));
        return path;
    }

    // A glider at (300, 200) on a bounded 500 x 400 field.
    QString GliderOnALargeField()
    {
        return WriteText(QStringLiteral("glider.rle"),
                         "x = 500, y = 400, rule = B3/S23:P500,400\n200$300bbo$300b2bo$300b3o!\n");
    }

    [[nodiscard]] CViewTransform& View() { return m_view->Canvas().ViewTransform(); }
    [[nodiscard]] QString LastMessage() const
    {
        return m_fakes.m_bar.m_messages.empty() ? QString() : m_fakes.m_bar.m_messages.back().first;
    }

    // The glider's three rows and columns in view, around the view's middle.
    void ExpectGliderFramed(const char* how)
    {
        const CPlayfield& field = m_view->Game().Playfield();
        ASSERT_EQ(field.m_nWidth, 500) << how;
        CViewTransform& view = View();
        EXPECT_FALSE(view.IsFit()) << how;
        EXPECT_DOUBLE_EQ(view.Pitch(), 32.0) << how;
        const CRect visible = view.VisibleCells(0);
        EXPECT_TRUE(visible.left <= 300 && visible.right >= 303 && visible.top <= 200 &&
                    visible.bottom >= 203)
            << how;
        EXPECT_NEAR(view.CentreX(301), 400, 32) << how;
        EXPECT_NEAR(view.CentreY(201), 300, 32) << how;
    }

    CTestServices m_fakes;
    QTemporaryDir m_dir;
    std::unique_ptr<CChildView> m_view;
};

TEST_F(PatternFramingTest, SmallPatternOnALargeField_OpensFramedAt32PixelsACell)
{
    Show();
    m_view->Fields().OpenPattern(GliderOnALargeField());
    ExpectGliderFramed("opened");
}

TEST_F(PatternFramingTest, OpenedBeforeTheWindowShows_FramedOnceItHasAnArea)
{
    // As the file named on the command line: opened before the first show.
    m_view->Fields().OpenPattern(GliderOnALargeField());
    Show();
    m_view->repaint();
    ExpectGliderFramed("shown after the open");
}

TEST_F(PatternFramingTest, HomeShowsTheField_FitPatternFramesAgain_TheZoomIsSaid)
{
    Show();
    m_view->Fields().OpenPattern(GliderOnALargeField());
    ASSERT_TRUE(m_view->OnCmdMsg(ID_VIEW_FIT));
    EXPECT_TRUE(View().IsFit());
    EXPECT_EQ(LastMessage(), QStringLiteral("Whole field (2 \u00d7 1 px a cell)"));
    ASSERT_TRUE(m_view->OnCmdMsg(ID_VIEW_FITPATTERN));
    ExpectGliderFramed("Fit Pattern");
    EXPECT_TRUE(LastMessage().startsWith(QStringLiteral("Zoom "))) << LastMessage().toStdString();
    EXPECT_TRUE(LastMessage().endsWith(QStringLiteral("(32 px a cell)")))
        << LastMessage().toStdString();
    // Zoom In and the wheel say the new zoom as well.
    const std::size_t said = m_fakes.m_bar.m_messages.size();
    ASSERT_TRUE(m_view->OnCmdMsg(ID_VIEW_ZOOMIN));
    EXPECT_EQ(m_fakes.m_bar.m_messages.size(), said + 1);
    QWheelEvent wheel(QPointF(400, 300), m_view->mapToGlobal(QPointF(400, 300)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_view.get(), &wheel);
    EXPECT_EQ(m_fakes.m_bar.m_messages.size(), said + 2);
}

TEST_F(PatternFramingTest, GameOfLifeFile_OpensAsTheWholeField)
{
    Show();
    std::vector<std::string> rows(40, std::string(60, '.'));
    rows[20][30] = rows[20][31] = rows[20][32] = 'x';
    m_view->Fields().OpenPattern(WritePattern(m_dir, QStringLiteral("blinker.gameoflife"), rows));
    ASSERT_EQ(m_view->Game().Playfield().m_nPopulation, 3U);
    EXPECT_TRUE(View().IsFit());
}

TEST_F(PatternFramingTest, PatternFillingItsField_OpensAtTheFit)
{
    Show();
    m_view->Fields().OpenPattern(WriteText(QStringLiteral("full.rle"),
                                           "x = 40, y = 30, rule = B3/S23:P40,30\n"
                                           "o38bo$28$o38bo!\n"));
    ASSERT_EQ(m_view->Game().Playfield().m_nWidth, 40);
    ASSERT_EQ(m_view->Game().Playfield().m_nPopulation, 4U);
    // 46 x 36 cells with the margin need 16.7 pixels a cell, less than the
    // fit's 19.4.
    EXPECT_TRUE(View().IsFit());
}

TEST_F(PatternFramingTest, PasteAsNewGame_Framed)
{
    Show();
    m_fakes.m_clipboard.m_strText =
        QStringLiteral("x = 500, y = 400, rule = B3/S23:P500,400\n200$300bbo$300b2bo$300b3o!\n");
    ASSERT_TRUE(m_view->OnCmdMsg(ID_EDIT_PASTE_NEW_GAME));
    ExpectGliderFramed("pasted");
}

} // namespace
