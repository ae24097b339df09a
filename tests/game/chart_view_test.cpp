// The chart as the view draws it (its options, brushes, playfield and label
// formats), and on the real image target: the direct lines give QPainter's
// pixels, and a few pixels of the picture.
#include "game/child_view.h"
#include "platform/qt/qt_image_render_target.h"
#include "render/chart.h"
#include "support/recording_render_target.h"
#include "support/renderer_test_support.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

// This is the chart area for an 800 x 600 client: left 30, top 435, right 770, bottom 570, so 30
// pixels stay free at the left, right and bottom. The pixel test below relies on these edges when
// it looks for the frame in column 30 and row 435.
constexpr CRect kChart800x600{30, 435, 770, 570};

// Gives a playfield a made-up population history without running any steps. The maximum is worked
// out again from the new entries, because the chart scales by it and the two must agree: {0, 200,
// 100} gives 200, and an empty history gives 0.
std::unique_ptr<CPlayfield> PlayfieldWithHistory(int width, int height,
                                                 std::vector<std::uint32_t> history)
{
    auto playfield = std::make_unique<CPlayfield>(width, height, false);
    playfield->m_history = std::move(history);
    playfield->m_nMaxPopulation = 0;
    for (std::uint32_t v : playfield->m_history)
        playfield->m_nMaxPopulation = std::max(playfield->m_nMaxPopulation, v);
    return playfield;
}

TEST(ChartView, DrawChart_UsesTheViewsOptionsBrushesAndPlayfield)
{
    CChildView view;
    // 500 x 500 gives 250000 cells, a six-digit number, while the largest population is only 200.
    // The label text checked below therefore shows which of the two sets the margin.
    view.Game().InstallPlayfield(PlayfieldWithHistory(500, 500, {0, 200, 100}));
    view.Game().Options().m_nXZoom = 3;
    view.Game().Options().m_bDrawGrid = true;
    view.Game().Options().m_bDrawAxisValues = true;
    CRecordingRenderTarget target;
    view.DrawChart(target, kChart800x600);

    const auto frames = target.CallsOf(RecordedOp::DrawRectangle);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].brush, view.m_pChartFrameBrush);
    EXPECT_EQ(target.CallsOf(RecordedOp::FillRectangle).at(0).brush, view.m_pChartBackBrush);

    // The margin comes from the playfield's cell count, "250000".
    const auto layouts = target.CallsOf(RecordedOp::CreateTextLayout);
    // This has to stop the test when it fails, since the next line reads element 0.
    ASSERT_FALSE(layouts.empty());
    EXPECT_EQ(layouts[0].text, "250000");

    int axis = 0, grid = 0, curve = 0;
    // Only the end point of each curve segment is kept. With x0 = 71 and a zoom of 3 the points
    // lie at 71, 74 and 77, so the two segments end at 74 and 77.
    std::vector<float> curveX;
    for (const CRecordedCall& c : target.CallsOf(RecordedOp::DrawLine))
    {
        // A line's role is known only by its brush pointer. Each comparison adds 1 or 0, so the
        // counters hold the number of lines drawn with that brush.
        axis += c.brush == view.m_pChartAxisBrush;
        grid += c.brush == view.m_pChartGridBrush;
        if (c.brush == view.m_pChartCurveBrush)
        {
            ++curve;
            curveX.push_back(c.to.x);
        }
    }
    EXPECT_EQ(axis, 2);
    EXPECT_EQ(grid, 3); // 50, 100, 150
    // Three history entries are joined by two segments.
    EXPECT_EQ(curve, 2);
    // x zoom 3 from x0 = 34 + 36 + 1.
    EXPECT_EQ(curveX, (std::vector<float>{74, 77}));
    for (const CRecordedCall& c : target.CallsOf(RecordedOp::DrawTextLayout))
        EXPECT_EQ(c.brush, view.m_pChartTextBrush) << c.text;
}

// The font size follows the target's DPI at the time of drawing: 120 DPI leads to size 14, 96 DPI
// to size 10. The label formats must change along with it and keep their alignment, centred for x
// and trailing for y.
TEST(ChartView, HighResolution_SwitchesTheViewsFontSizeAndFormats)
{
    CChildView view;
    view.Game().InstallPlayfield(PlayfieldWithHistory(60, 40, {5}));
    view.Game().Options().m_bDrawAxisValues = true;
    ASSERT_EQ(view.m_nFontSize, 10);
    CRecordingRenderTarget target;
    target.SetDpi(120, 120);
    view.DrawChart(target, kChart800x600);
    EXPECT_EQ(view.m_nFontSize, 14);
    ASSERT_NE(view.m_pXLabelFormat, nullptr);
    ASSERT_NE(view.m_pYLabelFormat, nullptr);
    EXPECT_EQ(view.m_pXLabelFormat->Size(), 14.0f);
    EXPECT_EQ(view.m_pYLabelFormat->Size(), 14.0f);
    EXPECT_EQ(view.m_pXLabelFormat->GetTextAlignment(), DWriteTextAlignment::Center);
    EXPECT_EQ(view.m_pYLabelFormat->GetTextAlignment(), DWriteTextAlignment::Trailing);

    // Going back to 96 DPI shows that the switch works in both directions and is not made only
    // once.
    target.SetDpi(96, 96);
    view.DrawChart(target, kChart800x600);
    EXPECT_EQ(view.m_nFontSize, 10);
    EXPECT_EQ(view.m_pYLabelFormat->Size(), 10.0f);
}

TEST(ChartView, LabelFormats_MadeAtTheViewsFontSize)
{
    CChildView view;
    ASSERT_NE(view.m_pXLabelFormat, nullptr);
    ASSERT_NE(view.m_pYLabelFormat, nullptr);
    EXPECT_EQ(view.m_pXLabelFormat->Size(), 10.0f);
    EXPECT_EQ(view.m_pYLabelFormat->Size(), 10.0f);

    CRecordingRenderTarget target;
    // The size is set before the call because CreateTextFormats takes no size argument; it uses
    // the view's field.
    view.m_nFontSize = 14;
    view.CreateTextFormats(target);
    ASSERT_NE(view.m_pXLabelFormat, nullptr);
    ASSERT_NE(view.m_pYLabelFormat, nullptr);
    EXPECT_EQ(view.m_pXLabelFormat->Size(), 14.0f);
    EXPECT_EQ(view.m_pYLabelFormat->Size(), 14.0f);
    EXPECT_EQ(view.m_pXLabelFormat->GetTextAlignment(), DWriteTextAlignment::Center);
    EXPECT_EQ(view.m_pYLabelFormat->GetTextAlignment(), DWriteTextAlignment::Trailing);
}

// One image with the style and fonts made for it, so that two charts can be drawn with different
// target settings and then compared. The target is declared first and is therefore destroyed last,
// after the style and fonts created from it.
struct ImageChart
{
    CImageRenderTarget target;
    CChartStyle style;
    CChartFonts fonts;

    ImageChart()
    {
        target.Resize(800, 600, 1.0);
        style = renderer_test::MakeChartStyle(target);
        style.bDrawGrid = true;
        style.bDrawAxisValues = true;
        CreateChartTextFormats(target, fonts);
    }

    // The maximum is not derived from the history, so the caller must pass one that fits.
    // CChartData holds only a pointer to the history, which is enough because it lives no longer
    // than this call.
    void Draw(const std::vector<std::uint32_t>& history, std::uint32_t max)
    {
        CChartData data{&history, max, 2400};
        // In pixel units the chart rectangle's coordinates are also the image coordinates that the
        // pixel test reads.
        target.SetUnitMode(D2DUnitMode::Pixels);
        target.BeginDraw();
        DrawPopulationChart(target, kChart800x600, data, style, fonts);
        EXPECT_EQ(target.EndDraw(), 0);
    }
};

// A jagged curve: 37 and 150 have no common factor, so any 150 entries in a row take every value
// from 100 to 249 once. It starts 100, 137, 174, 211, 248, 135. From 150 entries on the maximum is
// 249, the value the caller passes to Draw.
std::vector<std::uint32_t> Wave(int n)
{
    std::vector<std::uint32_t> history;
    for (int g = 0; g < n; ++g)
        history.push_back(std::uint32_t(100 + (g * 37) % 150));
    return history;
}

TEST(ChartImage, DirectLines_SamePictureAsQPainterAlone)
{
    const auto history = Wave(700);
    for (const bool antialias : {true, false})
    {
        ImageChart fast;
        ImageChart painter;
        // With the fast paths off this target leaves all lines to QPainter and serves as the
        // reference for the other one.
        painter.target.SetFastPathsEnabled(false);
        const auto mode = antialias ? D2DAntialiasMode::PerPrimitive : D2DAntialiasMode::Aliased;
        fast.target.SetAntialiasMode(mode);
        painter.target.SetAntialiasMode(mode);
        fast.Draw(history, 249);
        painter.Draw(history, 249);
        const QImage& a = fast.target.Image();
        const QImage& b = painter.target.Image();
        // All pixels are counted instead of stopping at the first difference, so a failure tells
        // how far the pictures are apart.
        int differing = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                differing += a.pixel(x, y) != b.pixel(x, y);
        EXPECT_EQ(differing, 0) << (antialias ? "antialiased" : "aliased");
    }
}

TEST(ChartImage, FrameBackgroundAndAxisPixels)
{
    ImageChart chart;
    chart.Draw({0, 0}, 0); // frame, background and axes only
    const QImage& image = chart.target.Image();

    // Adding 127 before the division by 255 rounds to the nearest value. For 190 at alpha 150:
    // (28500 + 26775 + 127) / 255 = 217.
    auto over = [](QColor c, int alpha)
    {
        // A colour at `alpha` over white, per channel.
        auto mix = [alpha](int v) { return (v * alpha + 255 * (255 - alpha) + 127) / 255; };
        return QColor(mix(c.red()), mix(c.green()), mix(c.blue()));
    };
    // One step of tolerance per channel leaves room for different rounding in the blending. Alpha
    // is not compared.
    auto near = [](QRgb actual, QColor expected)
    {
        return std::abs(qRed(actual) - expected.red()) <= 1 &&
               std::abs(qGreen(actual) - expected.green()) <= 1 &&
               std::abs(qBlue(actual) - expected.blue()) <= 1;
    };
    // This works out to 105, 169, 169 for the frame, and to 217 in each channel for the background
    // below.
    const QColor frame = over(QColor(0, 108, 108), 150);
    const QColor back = over(QColor(190, 190, 190), 150);
    // The frame covers column 30 and row 435 exactly, one pixel wide.
    EXPECT_TRUE(near(image.pixel(30, 500), frame)) << std::hex << image.pixel(30, 500);
    EXPECT_TRUE(near(image.pixel(400, 435), frame)) << std::hex << image.pixel(400, 435);
    // The pixels just outside the frame must be untouched white, which is why they are compared
    // exactly and not through near().
    EXPECT_EQ(image.pixel(29, 500), 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(400, 434), 0xFFFFFFFFu);
    // Inside: the background; the axes (labels on: xA = 34 + the width of
    // "2400") darken one column and one row.
    EXPECT_TRUE(near(image.pixel(400, 500), back)) << std::hex << image.pixel(400, 500);
    // Row 556 holds the x axis. It must be darker than the row above, and the rows on both sides
    // must be equal, so the line takes one row and does not spread into its neighbours.
    const QRgb axisRow = image.pixel(400, 556);
    EXPECT_LT(qRed(axisRow), qRed(image.pixel(400, 555)));
    EXPECT_EQ(image.pixel(400, 555), image.pixel(400, 557));
}

} // namespace
