// A drawn game written as PNG files beside the test binary
// (renderer_playfield.png, renderer_bitmap.png) for a look by eye, with a few
// checks that the picture holds what a game looks like.
#include "core/playfield.h"
#include "platform/qt/qt_image_render_target.h"
#include "render/cell_lattice.h"
#include "render/cell_renderer.h"
#include "render/chart.h"
#include "support/renderer_test_support.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <cstdint>

namespace
{

using renderer_test::MakeCellBrushes;
using renderer_test::MakeChartStyle;

// A fixed stream of random bits, so that the picture is the same every run.
CRandomSource FixedRandom()
{
    return [state = std::uint64_t{12345}]() mutable
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return std::uint32_t(state >> 33);
    };
}

struct CPictureCounts
{
    int red = 0;
    int grey = 0;
    int white = 0;
};

CPictureCounts Count(const QImage& image, QRect area)
{
    CPictureCounts counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
        {
            const QRgb p = image.pixel(x, y);
            if (p == 0xFFFF0000u)
                ++counts.red;
            else if (p == 0xFFFFFFFFu)
                ++counts.white;
            else if (qRed(p) == qGreen(p) && qGreen(p) == qBlue(p) && qRed(p) >= 180)
                ++counts.grey;
        }
    return counts;
}

// Runs `generations` step cycles of a seeded game the way the view does: a
// full redraw, then per generation the incremental frame with the chart.
void PlayGame(CImageRenderTarget& target, CPlayfield& playfield, int generations, bool bitmap)
{
    const CRect client{0, 0, target.Image().width(), target.Image().height()};
    const CRect chart = ChartRectFromClient(client);
    const auto brushes = MakeCellBrushes(target);
    const CChartStyle style = MakeChartStyle(target);
    CChartFonts fonts;
    CreateChartTextFormats(target, fonts);
    const auto chartData = [&playfield] {
        return CChartData{&playfield.m_history, playfield.m_nMaxPopulation, playfield.m_nCellCount};
    };

    target.SetUnitMode(D2DUnitMode::Pixels);
    target.BeginDraw();
    DrawAll(playfield, target, client, brushes.data(), 6, true);
    DrawPopulationChart(target, chart, chartData(), style, fonts);
    ASSERT_EQ(target.EndDraw(), 0);
    for (int g = 0; g < generations; ++g)
    {
        playfield.Step();
        target.BeginDraw();
        if (bitmap)
        {
            DrawBitmap(playfield, target, client, true);
        }
        else
        {
            target.FillRectangle(CD2DRectF(chart), *brushes[kCellLastFading]);
            DrawChangesAround(playfield, target, client, brushes.data(), 6, true, chart);
        }
        DrawPopulationChart(target, chart, chartData(), style, fonts);
        ASSERT_EQ(target.EndDraw(), 0);
        playfield.SwapGenerations();
    }
}

QString PicturePath(const char* name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(name));
}

TEST(RendererScreenshotTest, CirclesWithChart_RedLifeGreyTrailsTranslucentChart)
{
    CImageRenderTarget target;
    target.Resize(800, 600, 1.0);
    CPlayfield playfield(60, 40, false);
    playfield.Seed(0, FixedRandom());
    PlayGame(target, playfield, 60, false);
    ASSERT_TRUE(target.Image().save(PicturePath("renderer_playfield.png")));

    // Above the chart: live cells, fading trails and the white background.
    const CPictureCounts cells = Count(target.Image(), QRect(0, 0, 800, 420));
    EXPECT_GT(cells.red, 1000);
    EXPECT_GT(cells.grey, 1000);
    EXPECT_GT(cells.white, 200000);
    // The chart's background over white is a light translucent grey-cyan,
    // never pure white; its frame is at (30, 435, 770, 570).
    const QRgb back = target.Image().pixel(700, 445);
    EXPECT_NE(back, 0xFFFFFFFFu);
    EXPECT_GT(qRed(back), 190);
    EXPECT_EQ(target.Image().pixel(15, 500), 0xFFFFFFFFu) << "left of the chart";
}

TEST(RendererScreenshotTest, BitmapWithChart_SquareCellsInsideTheWhiteBorder)
{
    CImageRenderTarget target;
    target.Resize(800, 600, 1.0);
    CPlayfield playfield(200, 150, true);
    playfield.Seed(0, FixedRandom());
    PlayGame(target, playfield, 40, true);
    ASSERT_TRUE(target.Image().save(PicturePath("renderer_bitmap.png")));
    const CPictureCounts cells = Count(target.Image(), QRect(2, 2, 796, 420));
    EXPECT_GT(cells.red, 1000); // pure red only inside cells; their edges are blended
    EXPECT_GT(cells.grey, 10000);
    EXPECT_EQ(Count(target.Image(), QRect(0, 0, 800, 2)).white, 1600) << "top border";
}

} // namespace
