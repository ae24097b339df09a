// What an opened pattern looks like in an offscreen window: a 146 x 117 field
// of glider guns, whose fit pitch (8.7 x 5.5 pixels) leaves no room for the
// radius option's circles. Every live cell stays a whole red disc apart from
// its neighbours, at the fit zoom, zoomed, and through the incremental frames
// in which its neighbours die and fade around it.
#include "core/playfield.h"
#include "game/child_view.h"
#include "game/resource.h"
#include "platform/qt/qt_image_render_target.h"
#include "support/cell_discs.h"
#include "support/test_services.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The Gosper glider gun, 36 x 9.
const char* const kGun[] = {
    "........................o...........", "......................o.o...........",
    "............oo......oo............oo", "...........o...o....oo............oo",
    "oo........o.....o...oo..............", "oo........o...o.oo....o.o...........",
    "..........o.....o.......o...........", "...........o...o....................",
    "............oo......................",
};

// RLE text of a 146 x 117 bounded field holding three columns and eight rows
// of guns.
std::string GunFieldRle()
{
    constexpr int kWidth = 146;
    constexpr int kHeight = 117;
    std::vector<std::string> rows(kHeight, std::string(kWidth, 'b'));
    for (int gx = 0; gx < 3; ++gx)
        for (int gy = 0; gy < 8; ++gy)
            for (int y = 0; y < 9; ++y)
                for (int x = 0; x < 36; ++x)
                    if (kGun[y][x] == 'o')
                        rows[std::size_t(2 + 14 * gy + y)][std::size_t(1 + 48 * gx + x)] = 'o';
    std::string text = "x = 146, y = 117, rule = B3/S23:P146,117\n";
    for (std::size_t y = 0; y < rows.size(); ++y)
    {
        const std::string& row = rows[y];
        for (std::size_t x = 0; x < row.size();)
        {
            std::size_t end = x;
            while (end < row.size() && row[end] == row[x])
                ++end;
            text += std::to_string(end - x) + row[x];
            x = end;
        }
        text += y + 1 < rows.size() ? "$\n" : "!\n";
    }
    return text;
}

class PatternPictureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_view = std::make_unique<CChildView>(nullptr, m_fakes.Services());
        m_view->resize(1284, 650);
        ASSERT_EQ(m_view->OnCreate(), 0);
        m_view->ToggleRun(); // stopped
        m_view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        const QString path = m_dir.filePath(QStringLiteral("guns.rle"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const std::string text = GunFieldRle();
        file.write(text.data(), qint64(text.size()));
        file.close();
        m_view->Fields().OpenPattern(path);
        ASSERT_EQ(m_view->Game().Playfield().m_nWidth, 146);
        ASSERT_EQ(m_view->Game().Playfield().m_nHeight, 117);
        ASSERT_EQ(m_view->Game().Playfield().m_nPopulation, 24U * 36U);
    }

    // Checks the picture as it is now; returns the live cells checked. In a
    // full redraw every disc has one shape; a frame draws a newborn cell
    // over what faded there, so its antialiased rim takes another tint.
    int Check(const std::string& when, bool fullRedraw = false)
    {
        m_view->repaint();
        CImageRenderTarget& target = m_view->Canvas().GetImageRenderTarget();
        const CViewTransform& view = m_view->Canvas().ViewTransform();
        const int r = view.Radius(m_view->Canvas().CellRadiusPixels(target));
        const QImage& image = target.Image();
        const int checked =
            cell_discs::ExpectSeparateRedDiscs(image, m_view->Game().Playfield(), view, r, when);
        if (fullRedraw)
            cell_discs::ExpectOneDiscShape(image, m_view->Game().Playfield(), view, r, 2, when);
        return checked;
    }

    CTestServices m_fakes;
    QTemporaryDir m_dir;
    std::unique_ptr<CChildView> m_view;
};

TEST_F(PatternPictureTest, FitZoom_EveryLiveCellAWholeRedDiscApartFromItsNeighbours)
{
    m_view->OnCmdMsg(ID_VIEW_FIT);
    ASSERT_TRUE(m_view->Canvas().ViewTransform().IsFit());
    EXPECT_EQ(Check("opened", true), 24 * 36);
    // Frames in which cells die, fade and are erased beside the live ones.
    for (int g = 1; g <= 30; ++g)
    {
        m_view->StepAndDraw();
        if (g % 5 == 0)
        {
            EXPECT_GT(Check("generation " + std::to_string(g)), 0);
        }
    }
}

TEST_F(PatternPictureTest, Zoomed_WithGridLines_EveryLiveCellAWholeRedDisc)
{
    m_view->OnCmdMsg(ID_VIEW_FIT);
    for (int zoom = 1; zoom <= 6; ++zoom)
    {
        m_view->OnCmdMsg(ID_VIEW_ZOOMIN);
        const std::string when = "zoom " + std::to_string(zoom);
        EXPECT_GT(Check(when, true), 0) << when;
        for (int g = 0; g < 4; ++g)
            m_view->StepAndDraw();
        EXPECT_GT(Check(when + ", 4 generations on"), 0) << when;
    }
}

} // namespace
