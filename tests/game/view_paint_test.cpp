// The view's painting: the backing image after a full redraw, after
// incremental frames, after a resize and after a lost render target. The
// image is read pixel by pixel at the cells' lattice centres.
#include "game/child_view.h"
#include "game/resource.h"
#include "platform/qt/qt_image_render_target.h"
#include "render/chart.h"
#include "support/test_services.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <memory>

namespace
{
// Gives the colour a cell's centre must have: red when alive, white when empty, and otherwise a
// grey whose three channels all take CellShade. qRgb sets alpha to 255, so callers force the alpha
// of the pixel they read before comparing.
QRgb ExpectedColour(CellState s)
{
    if (s == kCellAlive)
        return qRgb(255, 0, 0);
    if (s == kCellEmpty)
        return qRgb(255, 255, 255);
    const int g = CellShade(s);
    return qRgb(g, g, g);
}

// Every cell of m_current shows at its lattice centre; reports the first
// cell that does not.
::testing::AssertionResult ShowsCurrentGeneration(CChildView& view)
{
    const QImage& image = view.Canvas().GetImageRenderTarget().Image();
    const CRect client = view.GetClientRect();
    const CPlayfield& p = view.Game().Playfield();
    if (image.width() != client.Width() || image.height() != client.Height())
        return ::testing::AssertionFailure()
               << "image " << image.width() << "x" << image.height() << ", client "
               << client.Width() << "x" << client.Height();
    for (int i = 0; i < p.m_nHeight; ++i)
    {
        // The lattice has one more gap than there are rows, so no centre falls on the border.
        // Multiplying before dividing keeps rounding from adding up: with 40 rows in 600 pixels,
        // the last row is at 40 * 600 / 41 = 585, while 40 times the truncated gap of 14 would
        // give 560.
        const int y = client.top + ((i + 1) * client.Height()) / (p.m_nHeight + 1);
        for (int k = 0; k < p.m_nWidth; ++k)
        {
            const int x = client.left + ((k + 1) * client.Width()) / (p.m_nWidth + 1);
            const CellState s = p.m_current[i][k];
            const QRgb got = image.pixel(x, y) | 0xFF000000U;
            if (got != ExpectedColour(s))
                return ::testing::AssertionFailure()
                       << "cell (" << k << ", " << i << ") in state " << int(s) << " at pixel ("
                       << x << ", " << y << ") reads " << std::hex << got;
        }
    }
    return ::testing::AssertionSuccess();
}

// Gives each test a fresh 800 x 600 view with its game stopped, so that generations advance when
// the test calls StepAndDraw and not by a timer.
class ViewPaintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_fakes.m_home.isValid());
        m_view = std::make_unique<CChildView>(nullptr, m_fakes.Services());
        m_view->resize(800, 600);
        m_view->OnCreate();
        // This is a toggle, not a setter: it stops the game because OnCreate leaves it running.
        m_view->ToggleRun(); // stopped: the test steps by hand
        m_view->show();
    }
    void TearDown() override { m_view.reset(); }
    // Lets queued requests run, then paints the widget as the screen would.
    void Paint()
    {
        // The order matters: queued repaint requests must be handled before grab() renders the
        // widget. The grabbed pixmap is dropped, as the tests read the canvas image instead.
        QCoreApplication::processEvents();
        (void)m_view->grab();
    }

    // Declared before the view, which is built from its services, so it also outlives the view.
    CTestServices m_fakes;
    std::unique_ptr<CChildView> m_view;
};

TEST_F(ViewPaintTest, FullRedraw_ShowsEveryCellAtItsLatticeCentre)
{
    Paint();
    EXPECT_TRUE(ShowsCurrentGeneration(*m_view));
}

TEST_F(ViewPaintTest, IncrementalFrames_DrawEachGenerationIntoTheImageWithoutAPaint)
{
    Paint();
    for (int g = 1; g <= 30; ++g)
    {
        // Without a Paint in the loop, the image can be right only if StepAndDraw itself drew the
        // generation.
        m_view->StepAndDraw();
        ASSERT_TRUE(ShowsCurrentGeneration(*m_view)) << "generation " << g;
    }
}

TEST_F(ViewPaintTest, IncrementalFramesWithTheChart_KeepTheCellsAboveTheChartRight)
{
    m_view->m_nViewFlags = kViewFlagChart;
    m_view->OnRepaintRequest();
    Paint();
    for (int g = 1; g <= 30; ++g)
        m_view->StepAndDraw();
    // Above the chart (rows whose centres lie above its top) nothing is
    // overlaid: check those rows only.
    const CRect chart = ChartRectFromClient(m_view->GetClientRect());
    const QImage& image = m_view->Canvas().GetImageRenderTarget().Image();
    const CPlayfield& p = m_view->Game().Playfield();
    for (int i = 0; i < p.m_nHeight; ++i)
    {
        const int y = ((i + 1) * 600) / (p.m_nHeight + 1);
        // A cell is a disc, so its radius is added to the centre. Rows run downwards, so the first
        // one to reach the chart ends the check.
        if (y + m_view->Game().Options().m_nCellRadius >= chart.top)
            break;
        for (int k = 0; k < p.m_nWidth; ++k)
        {
            const int x = ((k + 1) * 800) / (p.m_nWidth + 1);
            ASSERT_EQ(image.pixel(x, y) | 0xFF000000U, ExpectedColour(p.m_current[i][k]))
                << "cell (" << k << ", " << i << ")";
        }
    }
}

TEST_F(ViewPaintTest, Resize_RecreatesTheImageAtOnceAndRedrawsInFull)
{
    Paint();
    m_view->resize(640, 480);
    // Read before Paint, so the resize itself must have replaced the image.
    EXPECT_EQ(m_view->Canvas().GetImageRenderTarget().Image().size(), QSize(640, 480));
    Paint();
    EXPECT_TRUE(ShowsCurrentGeneration(*m_view));
    m_view->StepAndDraw();
    EXPECT_TRUE(ShowsCurrentGeneration(*m_view));
}

TEST_F(ViewPaintTest, NewGame_IsShownWholeByTheNextPaint)
{
    Paint();
    m_view->OnCmdMsg(ID_FILE_NEW);
    Paint();
    EXPECT_TRUE(ShowsCurrentGeneration(*m_view));
}

TEST_F(ViewPaintTest, PaintWithoutInvalidation_OnlyBlitsTheImage)
{
    for (bool lostTarget : {false, true})
    {
        Paint();
        // Armed after Paint, so that the failure hits the frame drawn by StepAndDraw and not the
        // paint before it.
        if (lostTarget)
            m_view->Canvas().GetImageRenderTarget().FailNextEndDrawForTesting();
        m_view->StepAndDraw();
        // Spoil the picture: only a full redraw brings it back.
        m_view->Canvas().GetImageRenderTarget().Image().fill(Qt::black);
        Paint();
        // Pixel (0, 0) lies a whole gap away from the first cell centre, so it shows background:
        // white after a full redraw, still the black fill after a mere blit.
        const QRgb corner =
            m_view->Canvas().GetImageRenderTarget().Image().pixel(0, 0) | 0xFF000000U;
        if (lostTarget)
        {
            EXPECT_EQ(corner, qRgb(255, 255, 255)) << "a lost target repaints in full";
            EXPECT_TRUE(ShowsCurrentGeneration(*m_view));
        }
        else
        {
            EXPECT_EQ(corner, qRgb(0, 0, 0)) << "a frame's paint must not redraw";
        }
        // The first pass leaves the image black; this request makes the next pass's opening Paint
        // restore it.
        m_view->OnRepaintRequest();
    }
}

} // namespace
