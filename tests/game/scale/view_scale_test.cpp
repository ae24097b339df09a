// The view on a screen of several device pixels per logical pixel. CTest runs
// this binary with QT_SCALE_FACTOR 1, 1.25, 1.3, 1.5 and 2 (run by hand it sees
// the screen it is given; 1.3 is a ratio at which a scaled blit of the old
// kind loses a column here):
// - the window shows the backing image pixel for pixel, whatever the ratio,
//   the view's place in its window and the rectangle repainted: no column or
//   row doubled or dropped by a resampling blit;
// - the cells and the chart keep their size against the window: the radius
//   option and the chart's margins count device-independent pixels.
#include "core/playfield.h"
#include "game/child_view.h"
#include "game/resource.h"
#include "platform/qt/qt_image_render_target.h"
#include "support/cell_discs.h"
#include "support/test_services.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

namespace
{
class ViewScaleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dpr = qApp->devicePixelRatio();
        // A window whose view starts at a logical offset that falls between
        // device pixels at 1.25.
        m_window.setGeometry(40, 40, 301, 223);
        m_view = std::make_unique<CChildView>(&m_window, m_fakes.Services());
        m_view->setGeometry(3, 5, 203, 151);
        ASSERT_EQ(m_view->OnCreate(), 0);
        m_view->ToggleRun(); // a still picture
        m_view->Game().Options().m_bAntialias = false;
        m_view->Game().Options().m_nCellRadius = 2;
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        m_view->OnRepaintRequest();
        m_view->repaint();
    }

    [[nodiscard]] QImage Backing() const
    {
        return m_view->Canvas().GetImageRenderTarget().Image().convertToFormat(
            QImage::Format_RGB32);
    }

    // Where `part` lies in `whole` exactly, its edge pixels left out (a blit
    // clipped to logical bounds may leave them to the neighbours), tried at
    // the device offsets a logical offset `logical` may round to.
    static std::optional<QPoint> FindExactly(const QImage& whole, const QImage& part,
                                             QPointF logical, qreal dpr)
    {
        const QPointF device = logical * dpr;
        for (const int dy : {0, 1})
            for (const int dx : {0, 1})
            {
                const QPoint at(static_cast<int>(std::floor(device.x())) + dx,
                                static_cast<int>(std::floor(device.y())) + dy);
                bool same = true;
                for (int y = 1; same && y + 1 < part.height(); ++y)
                    for (int x = 1; same && x + 1 < part.width(); ++x)
                    {
                        const QPoint w(at.x() + x, at.y() + y);
                        same = whole.rect().contains(w) && whole.pixel(w) == part.pixel(x, y);
                    }
                if (same)
                    return at;
            }
        return std::nullopt;
    }

    // The first and last columns of `image` in row `y` that are not white.
    static std::pair<int, int> InkedColumns(const QImage& image, int y)
    {
        int first = -1;
        int last = -1;
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
            {
                if (first < 0)
                    first = x;
                last = x;
            }
        return {first, last};
    }

    qreal m_dpr = 1.0;
    CTestServices m_fakes{1000};
    QWidget m_window;
    std::unique_ptr<CChildView> m_view;
};

TEST_F(ViewScaleTest, BackingImage_HasTheViewsSizeInDevicePixels)
{
    const QImage image = Backing();
    EXPECT_EQ(image.width(), std::lround(203 * m_dpr)) << "ratio " << m_dpr;
    EXPECT_EQ(image.height(), std::lround(151 * m_dpr)) << "ratio " << m_dpr;
}

TEST_F(ViewScaleTest, Window_ShowsTheBackingImagePixelForPixel)
{
    const QImage backing = Backing();
    // What the window system is handed: the window's backing store, in
    // device pixels (an image on the offscreen platform).
    m_window.repaint();
    QPaintDevice* store = m_window.backingStore()->paintDevice();
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(store->devType(), QInternal::Image);
    const QImage shot = static_cast<QImage*>(store)->convertToFormat(QImage::Format_RGB32);
    ASSERT_GE(shot.width(), backing.width());
    const std::optional<QPoint> at = FindExactly(shot, backing, QPointF(3, 5), m_dpr);
    EXPECT_TRUE(at.has_value()) << "ratio " << m_dpr
                                << ": the view's pixels are resampled on the way to the window";
}

TEST_F(ViewScaleTest, RepaintOfAPart_ShowsThatPartPixelForPixel)
{
    const QImage backing = Backing();
    // Odd rectangles: at 1.25 each edge falls between device pixels.
    for (const QRect part : {QRect(7, 5, 31, 17), QRect(1, 1, 45, 9), QRect(50, 33, 101, 77)})
    {
        const QImage shot = m_view->grab(part).toImage().convertToFormat(QImage::Format_RGB32);
        // The part's own picture, cut from the backing image where it lies.
        const std::optional<QPoint> at = FindExactly(backing, shot, QPointF(part.topLeft()), m_dpr);
        EXPECT_TRUE(at.has_value()) << "ratio " << m_dpr << ", part " << part.x() << "," << part.y()
                                    << " " << part.width() << "x" << part.height();
    }
}

TEST_F(ViewScaleTest, Cells_KeepTheirSizeAgainstTheWindow)
{
    // One live cell in the middle of a 9 x 9 field, radius 6 (the default).
    m_view->Game().Options().m_nCellRadius = 6;
    m_view->Game().InstallPlayfield(std::make_unique<CPlayfield>(9, 9, false));
    m_view->Game().Playfield().m_current[4][4] = kCellAlive;
    m_view->Game().Playfield().Seed(-1);
    m_view->OnRepaintRequest();
    m_view->repaint();

    const QImage image = Backing();
    int widest = 0;
    for (int y = 0; y < image.height(); ++y)
    {
        const auto [first, last] = InkedColumns(image, y);
        if (first >= 0)
            widest = std::max(widest, last - first + 1);
    }
    // A circle of radius r device pixels, r the option in DIPs.
    const double expected = 2.0 * std::lround(6 * m_dpr);
    EXPECT_NEAR(widest, expected, 1.0) << "ratio " << m_dpr;
    // Against the window: as at 1 x, 12 of 203 pixels.
    EXPECT_NEAR(double(widest) / image.width(), 12.0 / 203.0, 0.01) << "ratio " << m_dpr;
}

TEST_F(ViewScaleTest, Chart_KeepsItsMarginsAgainstTheWindow)
{
    // An empty field: the chart alone on white.
    m_view->Game().InstallPlayfield(std::make_unique<CPlayfield>(10, 10, false));
    m_view->Game().Playfield().Seed(-1);
    m_view->m_nViewFlags |= 4;
    m_view->OnRepaintRequest();
    m_view->repaint();

    const QImage image = Backing();
    // The frame's colour blended on white, in the chart's middle row.
    const int bottomMarginPx = static_cast<int>(std::lround(30 * m_dpr));
    const int row = image.height() - bottomMarginPx - 5;
    const auto [left, right] = InkedColumns(image, row);
    ASSERT_GE(left, 0) << "no chart in row " << row;
    EXPECT_NEAR(left, 30 * m_dpr, 1.0) << "left margin of 30 DIPs, ratio " << m_dpr;
    // The frame's one-DIP line lies just outside the chart's right and
    // bottom edges, as at 1 x: 29 DIPs of white are left there.
    EXPECT_NEAR(image.width() - 1 - right, 29 * m_dpr, 1.5)
        << "right margin of 30 DIPs, ratio " << m_dpr;

    int bottom = -1;
    for (int y = image.height() - 1; y >= 0; --y)
        if ((image.pixel(left + 10, y) & 0xFFFFFF) != 0xFFFFFF)
        {
            bottom = y;
            break;
        }
    EXPECT_NEAR(image.height() - 1 - bottom, 29 * m_dpr, 1.5)
        << "bottom margin of 30 DIPs, ratio " << m_dpr;
}
TEST_F(ViewScaleTest, LiveCells_OneDiscShapeAtEveryRatio_NoneTouching)
{
    // A block, a blinker, a glider and a soup on a 30 x 20 field, whose
    // pitch in this small window (6.5 x 7.2 DIPs) leaves no room for the
    // default radius: every live cell the same capped disc, in the full
    // redraw, after edits drawn with the mouse and zoomed in.
    m_view->Game().Options().m_nCellRadius = 6;
    m_view->Game().Options().m_bAntialias = true;
    m_view->Game().InstallPlayfield(std::make_unique<CPlayfield>(30, 20, false));
    CPlayfield& field = m_view->Game().Playfield();
    const CPoint cells[] = {{3, 3},  {4, 3},   {3, 4},   {4, 4},   {10, 5},  {11, 5},
                            {12, 5}, {20, 10}, {21, 11}, {19, 12}, {20, 12}, {21, 12}};
    for (const CPoint& c : cells)
        field.m_current[std::size_t(c.y)][c.x] = kCellAlive;
    for (int y = 14; y < 20; ++y)
        for (int x = 15; x < 30; ++x)
            if ((x * 7 + y * 13) % 5 == 0)
                field.m_current[std::size_t(y)][x] = kCellAlive;
    field.Seed(-1); // counts the population, draws nothing
    const auto check = [&](const std::string& when)
    {
        m_view->repaint();
        CImageRenderTarget& target = m_view->Canvas().GetImageRenderTarget();
        const CViewTransform& view = m_view->Canvas().ViewTransform();
        const int r = view.Radius(m_view->Canvas().CellRadiusPixels(target));
        const QImage& image = target.Image();
        const std::string at = when + " at ratio " + std::to_string(m_dpr);
        EXPECT_GE(r, 2) << at;
        EXPECT_GT(
            cell_discs::ExpectSeparateRedDiscs(image, m_view->Game().Playfield(), view, r, at), 10)
            << at;
        EXPECT_GT(cell_discs::ExpectOneDiscShape(image, m_view->Game().Playfield(), view, r, 2, at),
                  10)
            << at;
    };
    m_view->OnRepaintRequest();
    check("the full redraw");
    // Cells set with the mouse next to live ones are painted alone.
    for (const CPoint& c : {CPoint{5, 3}, CPoint{5, 4}, CPoint{13, 5}})
    {
        const CViewTransform& view = m_view->Canvas().ViewTransform();
        const QPoint at(int(view.CentreX(c.x) / m_dpr), int(view.CentreY(c.y) / m_dpr));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, at);
        ASSERT_EQ(m_view->Game().Playfield().m_current[std::size_t(c.y)][c.x], kCellAlive)
            << c.x << ", " << c.y;
    }
    check("edits");
    m_view->OnCmdMsg(ID_VIEW_ZOOMIN);
    m_view->OnCmdMsg(ID_VIEW_ZOOMIN);
    check("zoomed");
}
} // namespace
