// The status bar: its panes, their sizes and their tooltips.
#include "app/command_table.h"
#include "app/my_status_bar.h"
#include "game/resource.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QTest>
#include <QToolTip>

namespace
{
// Lays out a real status bar and checks its panes by geometry, text and tooltips. SetIndicators
// builds the panes from the program's own table, and SetUp then shows the bar at a fixed width so
// that the rectangles are meaningful. CentreOf turns a pane index into a point, which the tests
// use to find the label or to ask for a tooltip. Pane 0 holds messages and takes the spare width;
// panes 1 and 2 hold numbers and keep a size fit for seven digits.
class StatusBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_bar.SetIndicators(StatusIndicators()));
        m_bar.resize(600, m_bar.sizeHint().height());
        m_bar.show();
        // Waiting for the window to be exposed gives the layout time to place the panes; their
        // rectangles are not to be relied on before that.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_bar));
    }

    QPoint CentreOf(int pane) const { return m_bar.GetItemRect(pane).center(); }

    CMyStatusBar m_bar;
};

TEST_F(StatusBarTest, Panes_AreTheMessagePaneThenGenerationThenPopulation)
{
    ASSERT_EQ(m_bar.GetCount(), 3);
    EXPECT_EQ(m_bar.GetItemID(0), ID_SEPARATOR);
    EXPECT_EQ(m_bar.GetItemID(1), ID_INDICATOR_GENERATION);
    EXPECT_EQ(m_bar.GetItemID(2), ID_INDICATOR_POPULATION);
    EXPECT_EQ(m_bar.GetPaneText(0), QStringLiteral("Ready"));
    // The message pane takes the remaining width, left of the number panes.
    EXPECT_LT(m_bar.GetItemRect(0).right(), m_bar.GetItemRect(1).left());
    EXPECT_LT(m_bar.GetItemRect(1).right(), m_bar.GetItemRect(2).left());
    EXPECT_GT(m_bar.GetItemRect(0).width(), m_bar.GetItemRect(1).width());
}

TEST_F(StatusBarTest, NumberPanes_ShowSevenDigitValuesWhole_AndAreNamedForScreenReaders)
{
    // A 2500 x 2500 field reaches populations of 6 250 000; a day of 30 ms
    // steps passes generation 2 880 000.
    const QString largest[] = {QStringLiteral("2880000"), QStringLiteral("6250000")};
    const char* names[] = {"generation", "population count"};
    for (const int pane : {1, 2})
    {
        // The arrays start at 0 while the number panes start at 1, so pane 1 reads the generation
        // entry and pane 2 the population entry.
        const QString& text = largest[pane - 1];
        const int before = m_bar.GetItemRect(pane).width();
        m_bar.SetPaneText(pane, text);
        // The label is found by position, which also shows that it really lies inside the
        // rectangle the bar reports for the pane.
        auto* label = qobject_cast<QLabel*>(m_bar.childAt(CentreOf(pane)));
        ASSERT_NE(label, nullptr) << "pane " << pane;
        EXPECT_EQ(label->text(), text);
        // Compares the room inside the label with the text's width in the label's own font, so the
        // check holds for whatever font the platform supplies.
        EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(text))
            << "pane " << pane << " cuts off " << text.toStdString();
        EXPECT_EQ(m_bar.GetItemRect(pane).width(), before) << "seven digits fit the pane as sized";
        EXPECT_EQ(label->accessibleName(), QString::fromLatin1(names[pane - 1]));
    }
    EXPECT_EQ(m_bar.GetItemRect(1).width(), m_bar.GetItemRect(2).width());
}

TEST_F(StatusBarTest, NumberPane_WidensForAValuePastSevenDigits_AndKeepsItsWidthAfter)
{
    // A loaded field larger than the options make can hold more live cells.
    const QString big = QStringLiteral("24999999");
    const int sized = m_bar.GetItemRect(2).width();
    m_bar.SetPaneText(2, big);
    // A changed minimum width takes effect through a posted layout request, so events must be
    // handled before the new rectangle is read.
    QApplication::processEvents();
    auto* label = qobject_cast<QLabel*>(m_bar.childAt(CentreOf(2)));
    ASSERT_NE(label, nullptr);
    EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(big));
    const int widened = m_bar.GetItemRect(2).width();
    EXPECT_GT(widened, sized);
    // A single digit would fit the first size easily. The pane keeps the larger width, so values
    // moving around the limit don't shift the bar.
    m_bar.SetPaneText(2, QStringLiteral("5"));
    QApplication::processEvents();
    EXPECT_EQ(m_bar.GetItemRect(2).width(), widened) << "no jitter back and forth";
}

TEST_F(StatusBarTest, HitTest_GivesTheTooltipsOfTheNumberPanes_NothingOverTheMessagePane)
{
    struct Case
    {
        int pane;
        int expectedIndex;
        const char* tip;
    };
    // A hit returns the pane's index and fills in the tip. The message pane returns -1 like a miss
    // and leaves the tip empty.
    for (const Case c : {Case{0, -1, ""}, Case{1, 1, "generation"}, Case{2, 2, "population count"}})
    {
        QString tip;
        EXPECT_EQ(m_bar.OnToolHitTest(CentreOf(c.pane), &tip), c.expectedIndex) << c.pane;
        EXPECT_EQ(tip, QString::fromLatin1(c.tip)) << c.pane;
    }
    QString tip;
    // The same point gives 1 when a string is passed, so the -1 here comes from the null pointer
    // alone.
    EXPECT_EQ(m_bar.OnToolHitTest(CentreOf(1), nullptr), -1) << "no tool info to fill";
    EXPECT_EQ(m_bar.OnToolHitTest(QPoint(-5, -5), &tip), -1) << "outside every pane";
}

TEST_F(StatusBarTest, TooltipRequests_ShowThePaneTooltip)
{
    const QPoint local = CentreOf(2);
    // The event carries the position twice, in the bar's coordinates to find the pane and in
    // screen coordinates to place the tip.
    QHelpEvent help(QEvent::ToolTip, local, m_bar.mapToGlobal(local));
    QApplication::sendEvent(&m_bar, &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("population count"));
    // The tooltip belongs to the whole application, so it is hidden to keep it out of later tests.
    QToolTip::hideText();
}

TEST_F(StatusBarTest, SetPaneText_WritesTheNumberPane_VisibleFollowsHiding)
{
    m_bar.SetPaneText(1, QStringLiteral("12345"));
    EXPECT_EQ(m_bar.GetPaneText(1), QStringLiteral("12345"));
    EXPECT_TRUE(m_bar.IsVisible());
    m_bar.hide();
    EXPECT_FALSE(m_bar.IsVisible());
}
} // namespace

namespace
{
TEST_F(StatusBarTest, ShowMessage_TakesTheMessagePaneForAWhile_NumberPanesStay)
{
    m_bar.SetPaneText(1, QStringLiteral("412"));
    // The message lasts 60 ms. The number panes must keep their text and a valid rectangle
    // meanwhile, since the game goes on counting.
    m_bar.ShowMessage(QStringLiteral("Saved glider.gameoflife"), 60);
    EXPECT_EQ(m_bar.currentMessage(), QStringLiteral("Saved glider.gameoflife"));
    EXPECT_EQ(m_bar.GetPaneText(1), QStringLiteral("412"));
    EXPECT_TRUE(m_bar.GetItemRect(1).isValid());
    // Waiting on the condition ends as soon as the message is gone; the 5000 ms limit only matters
    // on a slow machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_bar.currentMessage().isEmpty(); }, 5000));
    EXPECT_EQ(m_bar.GetPaneText(0), QStringLiteral("Ready")) << "the idle text is back";
}
} // namespace
