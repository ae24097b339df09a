// The desktop conventions the frame adds to its own keys: F11 for full-screen
// mode with a hint that names the way out, Ctrl+Q to quit, F1 for the Help
// window with the keys, the mouse actions and the pattern file formats.
#include "app/brimora_app.h"
#include "app/full_screen_hint.h"
#include "app/help_wnd.h"
#include "app/idle_update.h"
#include "app/main_frame.h"
#include "game/resource.h"
#include "support/app_fixture.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

namespace
{
// Fixture with one loaded, visible and active main frame per test. Tests press keys on the view
// widget instead of calling the commands, so the path from a key to its command is tested too.
class DesktopKeysTest : public AppTest
{
protected:
    void SetUp() override
    {
        // The frame's life lies wholly inside the base fixture's: the base set-up runs before the
        // frame is built, and the base clean-up runs after it is gone.
        AppTest::SetUp();
        m_frame = std::make_unique<CMainFrame>(m_fakes.Services());
        ASSERT_TRUE(m_frame->LoadFrame());
        ASSERT_TRUE(ShowActive(*m_frame, m_frame->m_wndView));
    }

    void TearDown() override
    {
        // Destroyed here by hand: left to the fixture's destructor, the frame would outlive
        // AppTest::TearDown.
        m_frame.reset();
        AppTest::TearDown();
    }

    void Press(QKeyCombination key)
    {
        // Full-screen mode re-creates the window: take the keyboard back.
        m_frame->activateWindow();
        // Events are processed twice: here so that the activation takes effect before the key
        // arrives, and after the click so that whatever the key queued has run before the test
        // looks at the result.
        QApplication::processEvents();
        QTest::keyClick(&m_frame->m_wndView, key.key(), key.keyboardModifiers());
        QApplication::processEvents();
    }

    std::unique_ptr<CMainFrame> m_frame;
};

TEST_F(DesktopKeysTest, F11_TogglesFullScreenBothWays_AsEscDoes)
{
    // F11 enters in both passes, and the way out is F11 first, then Esc. The pair after the loop
    // enters with Esc and leaves with F11.
    for (const Qt::Key leave : {Qt::Key_F11, Qt::Key_Escape})
    {
        Press(QKeyCombination(Qt::Key_F11));
        ASSERT_TRUE(m_frame->IsFullScreen());
        Press(QKeyCombination(leave));
        EXPECT_FALSE(m_frame->IsFullScreen()) << QKeySequence(leave).toString().toStdString();
    }
    Press(QKeyCombination(Qt::Key_Escape));
    Press(QKeyCombination(Qt::Key_F11));
    EXPECT_FALSE(m_frame->IsFullScreen()) << "entered with Esc, left with F11";
}

TEST_F(DesktopKeysTest, EnteringFullScreen_ShowsTheHintOverTheView_ItGoesByItself)
{
    CFullScreenHint& hint = m_frame->GetFullScreenHint();
    EXPECT_FALSE(hint.isVisible()) << "no hint in the normal window";
    // A short duration, set before full-screen mode is entered, keeps the wait at the end of the
    // test brief.
    hint.SetDurationForTesting(50);

    Press(QKeyCombination(Qt::Key_F11));
    ASSERT_TRUE(m_frame->IsFullScreen());
    EXPECT_TRUE(hint.isVisible());
    EXPECT_EQ(hint.text(), QStringLiteral("Press Esc or F11 to leave full screen"));
    // Over the view: inside the view's area and above it.
    const QRect view(m_frame->m_wndView.mapTo(m_frame.get(), QPoint(0, 0)),
                     m_frame->m_wndView.size());
    // Both rectangles are mapped to the frame's coordinates, since each widget's own coordinates
    // start at its own corner and could not be compared.
    const QRect shown(hint.mapTo(m_frame.get(), QPoint(0, 0)), hint.size());
    EXPECT_TRUE(view.contains(shown)) << "hint within the view";
    // Drawn on top: its dark plate covers the view's white field and cells.
    const QImage picture = m_frame->grab().toImage();
    // The point lies 4 logical pixels inside the hint's left edge, at half its height. The grabbed
    // image is addressed in device pixels, hence the scaling: at a ratio of 2 the logical point
    // (104, 50) is read at pixel (208, 100).
    const QColor plate = picture.pixelColor(
        QPointF(QPointF(shown.left() + 4, shown.center().y()) * picture.devicePixelRatio())
            .toPoint());
    // Lightness runs from 0 to 255, and white has 255, so a value below 100 cannot come from the
    // white field.
    EXPECT_LT(plate.lightness(), 100) << "the hint is drawn over the view";
    EXPECT_EQ(m_frame->focusWidget(), &m_frame->m_wndView) << "the keys still reach the view";

    // qWaitFor keeps the event loop running, which lets the hint's timer fire. The 5000 ms are an
    // upper limit; the wait ends as soon as the hint is hidden.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !hint.isVisible(); }, 5000));
    EXPECT_TRUE(m_frame->IsFullScreen()) << "the hint goes, full-screen mode stays";
}

TEST_F(DesktopKeysTest, LeavingFullScreenBeforeTheHintGoes_TakesItAway)
{
    CFullScreenHint& hint = m_frame->GetFullScreenHint();
    Press(QKeyCombination(Qt::Key_F11));
    ASSERT_TRUE(hint.isVisible());
    Press(QKeyCombination(Qt::Key_F11));
    EXPECT_FALSE(hint.isVisible());
    // Hiding alone is not enough: a timer still running would fire later and could cut short the
    // hint of the next full-screen period.
    EXPECT_FALSE(hint.IsTimerActive());
}

TEST_F(DesktopKeysTest, CtrlQ_ClosesTheMainWindow_AsFileExitDoes)
{
    // An action can hold several key sequences; Ctrl+Q has to be among them, not the first or the
    // sole one.
    EXPECT_TRUE(
        m_frame->GetAction(ID_APP_EXIT)->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Q)));
    ASSERT_TRUE(m_frame->isVisible());
    Press(Qt::CTRL | Qt::Key_Q);
    // Closing hides the window but m_frame still owns the object, so it can be asked here and is
    // destroyed in TearDown.
    EXPECT_FALSE(m_frame->isVisible());
}

TEST_F(DesktopKeysTest, F1_OpensOneHelpWindow_NotModal_OwnedByTheMainWindow)
{
    Press(QKeyCombination(Qt::Key_F1));
    auto* help = m_frame->findChild<CHelpWnd*>();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_FALSE(help->isModal());
    EXPECT_EQ(help->windowTitle(), QStringLiteral("Brimora Help"));
    EXPECT_TRUE(m_frame->m_wndView.Game().IsRunning()) << "the game goes on beside it";

    Press(QKeyCombination(Qt::Key_F1));
    EXPECT_EQ(m_frame->findChildren<CHelpWnd*>().size(), 1) << "F1 again raises the same window";
    EXPECT_EQ(m_frame->GetAction(ID_HELP)->text(), QStringLiteral("&Keys, Mouse and Files\tF1"));
}

TEST_F(DesktopKeysTest, F1_HelpWindowFitsTheScreen_AndKeepsItsPlaceBetweenOpenings)
{
    Press(QKeyCombination(Qt::Key_F1));
    auto* help = m_frame->findChild<CHelpWnd*>();
    ASSERT_NE(help, nullptr);
    const QRect available = help->screen()->availableGeometry();
    EXPECT_LE(help->width(), available.width());
    EXPECT_LE(help->height(), available.height());

    help->move(help->pos() + QPoint(7, 5));
    const QPoint moved = help->pos();
    help->close();
    Press(QKeyCombination(Qt::Key_F1));
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->pos(), moved) << "reopened where the user left it";
}

TEST(HelpPlacement, BesideTheOwnerWhereThereIsRoom_ElseAtTheScreensEdge)
{
    struct Case
    {
        QRect owner;
        QSize size;
        QRect screen;
        QPoint at;
    };
    const QRect hd(0, 0, 1920, 1080);
    const QRect small(0, 0, 1280, 720);
    const Case cases[] = {
        // room on the right: beside it, top aligned
        {QRect(100, 50, 800, 600), QSize(700, 600), hd, QPoint(900, 50)},
        // no room on the right, room on the left
        {QRect(1000, 50, 800, 600), QSize(700, 600), hd, QPoint(300, 50)},
        // room on neither side: against the screen's right edge
        {QRect(100, 50, 1000, 600), QSize(700, 600), small, QPoint(580, 50)},
        // an owner low on the screen: the window moves up into it
        {QRect(100, 500, 800, 600), QSize(700, 600), hd, QPoint(900, 480)},
        // a window larger than the screen starts at its top-left corner
        {QRect(0, 0, 800, 600), QSize(2000, 1200), small, QPoint(0, 0)},
        // a screen that does not start at the origin
        {QRect(1920, 0, 800, 600), QSize(700, 600), QRect(1920, 0, 1920, 1080), QPoint(2720, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CHelpWnd::PlaceBeside(c.owner, c.size, c.screen), c.at)
            << c.owner.x() << "," << c.owner.y() << " " << c.size.width() << "x" << c.size.height();
}

TEST(HelpPlacement, WithNoRoomBesideTheOwner_NarrowsToLeaveTheGameInSight)
{
    // Scale 2 on 1920 x 1080: a 960 x 540 screen, the main window 640 wide
    // in its middle.
    const QRect screen(0, 0, 960, 540);
    const QRect owner(160, 40, 640, 480);
    const QSize fitted = CHelpWnd::FitBeside(QSize(770, 490), owner, screen);
    EXPECT_LE(fitted.width(), screen.width() / 2);
    EXPECT_EQ(fitted.height(), 490);
    const QPoint at = CHelpWnd::PlaceBeside(owner, fitted, screen);
    const int covered = std::max(0, owner.right() - at.x() + 1);
    EXPECT_LE(covered, owner.width() / 2) << "at least half the game stays in sight";
    // With room on one side the size stays.
    EXPECT_EQ(CHelpWnd::FitBeside(QSize(700, 490), QRect(0, 0, 800, 600), QRect(0, 0, 1920, 1080)),
              QSize(700, 490));
}

TEST(HelpPlacement, FitsTheAvailableScreenAtBothScales)
{
    // 1280 x 720 at scale 1, 1920 x 1080 at scale 2 (960 x 540 logical).
    for (const QRect screen : {QRect(0, 0, 1280, 720), QRect(0, 0, 960, 540)})
    {
        const QSize fitted = CHelpWnd::FitToScreen(QSize(1176, 1176), screen);
        EXPECT_LT(fitted.width(), screen.width());
        EXPECT_LT(fitted.height(), screen.height());
    }
    EXPECT_EQ(CHelpWnd::FitToScreen(QSize(300, 200), QRect(0, 0, 1280, 720)), QSize(300, 200));
}

TEST(HelpText, ListsEveryKeyTheMouseAndTheFormats_FromTheReadme)
{
    CHelpWnd help;
    const QString text = help.PlainText();
    // The keys of the command table, the desktop ones among them, and those
    // of drawing, zoom, undo and speed.
    const char* expected[] = {
        "Enter", "Space", "Esc or F11", "Ctrl+N", "Ctrl+O", "Ctrl+S", "Ctrl+C", "Ctrl+X", "Ctrl+V",
        "Ctrl+Z", "Ctrl+Y", "Shift+Ctrl+Z", "Ctrl+R", "Home", "F1", "Ctrl+Q",
        // the mouse
        "left button", "right button", "wheel", "middle button",
        // the formats
        ".gameoflife", ".rle", ".cells", ".lif", "Life 1.06", "Run Length Encoded", "plaintext"};
    for (const char* item : expected)
        EXPECT_TRUE(text.contains(QString::fromLatin1(item))) << item;
    EXPECT_FALSE(text.contains(QStringLiteral("<!--"))) << "markers are not shown";
}

TEST(HelpText, IsTheReadmesHelpSection)
{
    QFile readme(QStringLiteral(BRIMORA_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    // The README is read from the source tree when the test runs and cut by HelpTextOf, then
    // compared with the text in the program. An edit to the help section without a rebuild
    // therefore fails.
    const QString source = CHelpWnd::HelpTextOf(QString::fromUtf8(readme.readAll()));
    // Fatal, because two empty texts would pass the comparison that follows.
    ASSERT_FALSE(source.isEmpty()) << "the README keeps its help markers";
    EXPECT_EQ(CHelpWnd::HelpText(), source) << "the program carries the README it was built with";
    EXPECT_TRUE(source.startsWith(QStringLiteral("### Keys")));

    struct Case
    {
        const char* readme;
        const char* help;
    };
    // The start marker may carry more words after "help", and the result begins on the line after
    // it: the first case drops "a" and "z" and keeps "x\ny\n", with its last line break. A missing
    // marker, or an end marker ahead of the start, gives an empty text and not the rest of the
    // file.
    for (const Case c : {Case{"a\n<!-- help here -->\nx\ny\n<!-- end of help -->\nz", "x\ny\n"},
                         Case{"no markers", ""}, Case{"<!-- help -->\nx\n", ""},
                         Case{"<!-- end of help -->\n<!-- help -->\nx", ""}})
        EXPECT_EQ(CHelpWnd::HelpTextOf(QString::fromLatin1(c.readme)), QString::fromLatin1(c.help))
            << c.readme;
}
} // namespace
