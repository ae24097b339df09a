// The chart on a screen of several device pixels per DIP: its layout in DIPs
// (ScaledChartFromClient) and the label font it picks under a scaling
// transform.
#include "render/chart.h"
#include "support/recording_render_target.h"
#include "support/renderer_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

TEST(ScaledChart, LaysTheChartOutInDips_CoveringWholeDevicePixels)
{
    struct Case
    {
        CRect client;
        float scale;
        CRect clientDips;
        CRect chartDips;
        CRect chartPixels;
    };
    const Case cases[] = {
        // 1 x: the chart rectangle as it always was.
        {{0, 0, 800, 600}, 1.0f, {0, 0, 800, 600}, {30, 435, 770, 570}, {30, 435, 770, 570}},
        // 2 x: the same layout, every number doubled.
        {{0, 0, 1600, 1200}, 2.0f, {0, 0, 800, 600}, {30, 435, 770, 570}, {60, 870, 1540, 1140}},
        // 1.25 x, a client of 253.75 x 188.75 DIPs rounded up to whole
        // pixels: truncated back to 203 x 151, the chart widened outward.
        {{0, 0, 254, 189}, 1.25f, {0, 0, 203, 151}, {30, 99, 173, 121}, {37, 123, 217, 152}},
        // No resolution known: as at 1 x.
        {{0, 0, 800, 600}, 0.0f, {0, 0, 800, 600}, {30, 435, 770, 570}, {30, 435, 770, 570}},
    };
    for (const Case& c : cases)
    {
        const CScaledChart scaled = ScaledChartFromClient(c.client, c.scale);
        EXPECT_EQ(scaled.clientDips, c.clientDips) << "scale " << c.scale;
        EXPECT_EQ(scaled.chartDips, c.chartDips) << "scale " << c.scale;
        EXPECT_EQ(scaled.chartPixels, c.chartPixels) << "scale " << c.scale;
    }
}

TEST(ScaledChart, UnderAScaleTransform_TheFontFollowsTheResolutionOfTheDips)
{
    // 14 at a resolution above 96 dpi, 10 at 96; a chart drawn in DIPs on a
    // 192 dpi target through a scale of 2 sees 96 DIPs per inch.
    struct Case
    {
        float dpi;
        float scale;
        int fontSize;
    };
    for (const Case c : {Case{192.0f, 1.0f, 14}, Case{192.0f, 2.0f, 10}, Case{120.0f, 1.25f, 10},
                         Case{105.6f, 1.1f, 10}, Case{144.0f, 1.25f, 14}})
    {
        CRecordingRenderTarget target;
        target.SetDpi(c.dpi, c.dpi);
        CD2DMatrix3x2F scaled;
        scaled.m11 = c.scale;
        scaled.m22 = c.scale;
        target.SetTransform(scaled);
        CChartStyle style = renderer_test::MakeChartStyle(target);
        CChartFonts fonts;
        CreateChartTextFormats(target, fonts);
        const std::vector<std::uint32_t> history{1, 2, 3};
        CChartData data{&history, 3, 100};
        DrawPopulationChart(target, {30, 435, 770, 570}, data, style, fonts);
        EXPECT_EQ(fonts.nFontSize, c.fontSize) << c.dpi << " dpi, scale " << c.scale;
        EXPECT_EQ(target.GetTransform(), scaled) << "the transform is given back";
    }
}
} // namespace
