// The population chart drawn on the recording target: geometry, scale, grid,
// labels, order of drawing, the transform and the label font size.
#include "render/chart.h"
#include "support/recording_render_target.h"
#include "support/renderer_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The chart rectangle of an 800 x 600 client area; its inner rectangle is
// (34, 439, 766, 566).
constexpr CRect kChart800x600{30, 435, 770, 570};

// Used in failure messages only; the checks themselves compare the points as floats, not as this
// text.
std::string Pt(const CD2DPointF& p)
{
    std::ostringstream os;
    os << "(" << p.x << ", " << p.y << ")";
    return os.str();
}

// Each test sets the style switches, calls SetHistory and Draw, then reads the target's log
// through the filters below. The base set-up is a zoom of 2 with grid and labels off, so a test
// turns on just what it needs.
class ChartTest : public ::testing::Test
{
protected:
    ChartTest()
    {
        m_style = renderer_test::MakeChartStyle(m_target);
        m_style.nXZoom = 2;
        m_style.bDrawGrid = false;
        m_style.bDrawAxisValues = false;
        CreateChartTextFormats(m_target, m_fonts);
        // 2400 cells: the text "2400" sets the label margin, four characters of 6 pixels, so with
        // labels on the axis moves from x = 34 to 58.
        m_data.nCellCount = 60 * 40;
        m_target.ClearLog();
    }

    // Stores the history in the member and points the chart data at it, so the data stays valid
    // until the next call. The maximum is recounted from 0: {5, 7} gives 7, and an empty history
    // gives 0, which is one of the early exits tested below.
    void SetHistory(std::vector<std::uint32_t> history)
    {
        m_history = std::move(history);
        m_data.pHistory = &m_history;
        m_data.nMaxPopulation = 0;
        for (std::uint32_t v : m_history)
            m_data.nMaxPopulation = std::max(m_data.nMaxPopulation, v);
    }

    // History whose entry g is g, generations 0 ... n - 1.
    void SetRisingHistory(int n)
    {
        // The value equals the index, so a curve height identifies its generation; n = 1000 gives
        // a maximum of 999. n must not be negative, since the cast would turn it into a huge size.
        std::vector<std::uint32_t> h(static_cast<std::size_t>(n));
        for (int g = 0; g < n; ++g)
            h[std::size_t(g)] = std::uint32_t(g);
        SetHistory(std::move(h));
    }

    // Appends to the log without clearing it, so a test that draws twice calls ClearLog in
    // between. The fonts are passed along too, and a draw may change their size and formats.
    void Draw(CRect chart = kChart800x600)
    {
        DrawPopulationChart(m_target, chart, m_data, m_style, m_fonts);
    }

    // Tells the parts of the chart apart by the address of the brush, not by its colour. The
    // records are copied out, so the result outlives a later ClearLog.
    [[nodiscard]] std::vector<CRecordedCall> LinesOf(const CD2DSolidColorBrush* brush) const
    {
        std::vector<CRecordedCall> out;
        for (const CRecordedCall& c : m_target.Calls())
            if (c.op == RecordedOp::DrawLine && c.brush == brush)
                out.push_back(c);
        return out;
    }
    // The exact comparison of floats holds because both ends of a vertical line are given the same
    // x. Only the grid brush is looked at, so the upright axis is not counted.
    [[nodiscard]] std::vector<CRecordedCall> VerticalGridLines() const
    {
        std::vector<CRecordedCall> out;
        for (const CRecordedCall& c : LinesOf(m_style.pGridBrush))
            if (c.from.x == c.to.x)
                out.push_back(c);
        return out;
    }
    // The counterpart for population values: equal y at both ends, again without the axis or a
    // level piece of the curve.
    [[nodiscard]] std::vector<CRecordedCall> HorizontalGridLines() const
    {
        std::vector<CRecordedCall> out;
        for (const CRecordedCall& c : LinesOf(m_style.pGridBrush))
            if (c.from.y == c.to.y)
                out.push_back(c);
        return out;
    }
    // Texts of the labels drawn with the given alignment (population labels
    // are trailing, generation labels centred).
    [[nodiscard]] std::vector<std::string> LabelTexts(DWriteTextAlignment alignment) const
    {
        std::vector<std::string> out;
        for (const CRecordedCall& c : m_target.CallsOf(RecordedOp::DrawTextLayout))
            if (c.alignment == alignment)
                out.push_back(c.text);
        return out;
    }
    // The same selection as LabelTexts, but with the whole record for tests of position and
    // metrics. A label that was laid out and then left out is not here, as it has no
    // DrawTextLayout call.
    [[nodiscard]] std::vector<CRecordedCall> Labels(DWriteTextAlignment alignment) const
    {
        std::vector<CRecordedCall> out;
        for (const CRecordedCall& c : m_target.CallsOf(RecordedOp::DrawTextLayout))
            if (c.alignment == alignment)
                out.push_back(c);
        return out;
    }

    // Declared before the style and the fonts, which the constructor fills through it, so it is
    // destroyed after them.
    CRecordingRenderTarget m_target;
    CChartStyle m_style;
    CChartFonts m_fonts;
    CChartData m_data;
    // The storage that m_data.pHistory points to; assigning to it without SetHistory would leave
    // nMaxPopulation stale.
    std::vector<std::uint32_t> m_history;
};

TEST_F(ChartTest, FrameBackgroundAndAxes_LabelsOff_AxisCornerIsInnerCorner)
{
    SetHistory({5, 7});
    Draw();

    const auto frames = m_target.CallsOf(RecordedOp::DrawRectangle);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].rect, CD2DRectF(30, 435, 770, 570));
    EXPECT_EQ(frames[0].brush, m_style.pFrameBrush);
    EXPECT_EQ(frames[0].strokeWidth, 1.0f);

    const auto backs = m_target.CallsOf(RecordedOp::FillRectangle);
    ASSERT_EQ(backs.size(), 1u);
    // The background lies one pixel inside the frame on each side: 30 + 1, 435 + 1, 770 - 1, 570 -
    // 1.
    EXPECT_EQ(backs[0].rect, CD2DRectF(31, 436, 769, 569));
    EXPECT_EQ(backs[0].brush, m_style.pBackBrush);

    // Inner rectangle (34, 439, 766, 566): xA = 34, yA = 566.
    const auto axes = LinesOf(m_style.pAxisBrush);
    ASSERT_EQ(axes.size(), 2u);
    EXPECT_EQ(axes[0].from, (CD2DPointF{34, 566}));
    EXPECT_EQ(axes[0].to, (CD2DPointF{34, 439}));
    EXPECT_EQ(axes[1].from, (CD2DPointF{34, 566}));
    EXPECT_EQ(axes[1].to, (CD2DPointF{766, 566}));
    // With labels off there is no margin to measure, so not even the cell count is laid out.
    EXPECT_EQ(m_target.Count(RecordedOp::CreateTextLayout), 0u);

    // x0 = 35, y0 = 565: the first point sits at x0, the value 0 at y0 - 1.
    m_target.ClearLog();
    // The maximum equals the height of the scale, 565 - 439 = 126, so one unit of population is
    // one pixel: 564 - 126 * 126 / 126 = 438. The second point is 2 pixels to the right, the zoom.
    SetHistory({0, 126});
    Draw();
    const auto curve = LinesOf(m_style.pCurveBrush);
    ASSERT_EQ(curve.size(), 1u);
    EXPECT_EQ(curve[0].from, (CD2DPointF{35, 564}));
    EXPECT_EQ(curve[0].to, (CD2DPointF{37, 438}));
}

TEST_F(ChartTest, EveryLineIsOnePixelWide)
{
    m_style.bDrawGrid = true;
    m_style.bDrawAxisValues = true;
    // Puts each kind of line on the log: the maximum 299 has a step of 50, so horizontal lines at
    // 50 to 250, and the 300 entries all fit, so vertical ones at generations 20 to 280.
    SetRisingHistory(300);
    Draw();
    for (const CRecordedCall& c : m_target.Calls())
    {
        // The frame is a rectangle, not four lines, so its stroke has to be asked for separately.
        if (c.op == RecordedOp::DrawLine || c.op == RecordedOp::DrawRectangle)
        {
            EXPECT_EQ(c.strokeWidth, 1.0f) << RecordedOpName(c.op) << " from " << Pt(c.from);
        }
    }
}

TEST_F(ChartTest, LabelsOn_MarginIsTheCellCountTextWidth)
{
    m_style.bDrawAxisValues = true;
    SetHistory({5});
    Draw();

    // "2400" at size 10 is 24 wide in the recording metric, measured in a box
    // of the inner rectangle's size: xA = 34 + 24, yA = 566 - 10.
    const auto layouts = m_target.CallsOf(RecordedOp::CreateTextLayout);
    ASSERT_FALSE(layouts.empty());
    // The first layout of a draw is the measurement of the cell count, made with the trailing
    // format of the population labels. The box is 766 - 34 = 732 wide and 566 - 439 = 127 high.
    EXPECT_EQ(layouts[0].text, "2400");
    EXPECT_EQ(layouts[0].alignment, DWriteTextAlignment::Trailing);
    EXPECT_EQ(layouts[0].maxSize, (CD2DSizeF{732, 127}));

    const auto axes = LinesOf(m_style.pAxisBrush);
    ASSERT_EQ(axes.size(), 2u);
    EXPECT_EQ(axes[0].from, (CD2DPointF{58, 556}));
    EXPECT_EQ(axes[0].to, (CD2DPointF{58, 439}));
    EXPECT_EQ(axes[1].to, (CD2DPointF{766, 556}));
}

TEST_F(ChartTest, LabelMargin_FollowsTheCellCountNotThePopulation)
{
    m_style.bDrawAxisValues = true;
    m_data.nCellCount = 500 * 500;
    // A population of one digit under a cell count of six: the axis has to stand at 34 + 36 = 70,
    // not at 34 + 6 = 40. A margin tied to the population would shift the chart as the population
    // grows.
    SetHistory({3});
    Draw();
    const auto axes = LinesOf(m_style.pAxisBrush);
    ASSERT_EQ(axes.size(), 2u);
    // "250000": 6 characters of 6 pixels.
    EXPECT_EQ(axes[0].from.x, 70.0f);
}

TEST_F(ChartTest, XZoom2_1000Generations_ShowsTheLast365)
{
    SetRisingHistory(1000);
    Draw();

    // P = (766 - 35) div 2 = 365: generations 635 ... 999 at x = 35, 37, ..., 763.
    const auto curve = LinesOf(m_style.pCurveBrush);
    // 365 points are joined by 364 segments, the last point lying at 35 + 364 * 2 = 763.
    ASSERT_EQ(curve.size(), 364u);
    const float hs = 565.0f - 439.0f;
    // Compared for exact equality, so the product has to be formed before the division, as in the
    // drawing. The maximum 999 gives 564 - 126 = 438.
    auto heightOf = [&](std::uint32_t v) { return 564.0f - (float(v) * hs) / 999.0f; };
    EXPECT_EQ(curve.front().from, (CD2DPointF{35, heightOf(635)}));
    EXPECT_EQ(curve.front().to, (CD2DPointF{37, heightOf(636)}));
    EXPECT_EQ(curve.back().to, (CD2DPointF{763, heightOf(999)}));
    // Every point at its generation's x and at float(y0 - 1) - (v * Hs) / M,
    // in that order of operations (v * (Hs / M) differs at v = 652, 589 ...).
    for (std::size_t i = 1; i < curve.size(); ++i)
    {
        // Segment i ends at point i + 1: for i = 1 that is generation 637, at x = 35 + 2 * 2 = 39.
        const auto g = std::uint32_t(635 + i + 1);
        // Each segment starts where the one before ended, so the curve has no gaps. An ASSERT
        // stops at the first wrong segment instead of reporting hundreds that follow from it.
        ASSERT_EQ(curve[i].from, curve[i - 1].to) << "segment " << i;
        ASSERT_EQ(curve[i].to, (CD2DPointF{float(35 + (g - 635) * 2), heightOf(g)}))
            << "generation " << g;
    }
}

TEST_F(ChartTest, VerticalGridLines_OnMultiplesOf20_FromY0ToTop)
{
    m_style.bDrawGrid = true;
    SetRisingHistory(1000);
    Draw();

    // Generation 640 is the sixth point (x = 45); then every 40 pixels.
    std::vector<float> expectedX;
    // 18 lines, from generation 640 at x = 45 to 980 at 35 + 345 * 2 = 725. The next multiple,
    // 1000, is one past the last entry, 999.
    for (int g = 640; g <= 980; g += 20)
        expectedX.push_back(float(35 + (g - 635) * 2));
    std::vector<float> xs;
    for (const CRecordedCall& c : VerticalGridLines())
    {
        EXPECT_EQ(c.from.y, 565.0f);
        EXPECT_EQ(c.to.y, 439.0f);
        xs.push_back(c.from.x);
    }
    EXPECT_THAT(xs, ElementsAreArray(expectedX));
}

TEST_F(ChartTest, FirstPointOnAMultipleOf20_GetsItsLabelButNoGridLine)
{
    m_style.bDrawGrid = true;
    m_style.bDrawAxisValues = true;
    SetRisingHistory(30); // shorter than P: drawn from generation 0 at x0
    Draw();
    EXPECT_THAT(LabelTexts(DWriteTextAlignment::Center), ElementsAre("0", "20"));
    const auto vertical = VerticalGridLines();
    // Only generation 20 gets a line, at 59 + 40 = 99. Generation 0 lies at x0 = 59, right beside
    // the axis at 58.
    ASSERT_EQ(vertical.size(), 1u);
    EXPECT_EQ(vertical[0].from.x, float(59 + 20 * 2));
    const auto curve = LinesOf(m_style.pCurveBrush);
    ASSERT_EQ(curve.size(), 29u);
    EXPECT_EQ(curve[0].from.x, 59.0f);
}

// A thinned history: its entries start at generation 10007, so the labels
// and grid lines fall on that generation's multiples of 20, not the index's.
TEST_F(ChartTest, ThinnedHistory_LabelsCountFromItsFirstGeneration)
{
    m_style.bDrawGrid = true;
    m_style.bDrawAxisValues = true;
    SetRisingHistory(30);
    // Entry 13 is generation 10020, the first multiple of 20, at x = 59 + 26 = 85. The next,
    // 10040, would be entry 33, past the last one, 29.
    m_data.nFirstGeneration = 10007;
    Draw();
    EXPECT_THAT(LabelTexts(DWriteTextAlignment::Center), ElementsAre("10020"));
    const auto vertical = VerticalGridLines();
    ASSERT_EQ(vertical.size(), 1u);
    EXPECT_EQ(vertical[0].from.x, float(59 + 13 * 2));
    // The first generation changes the numbering only; 30 entries still give 29 segments.
    EXPECT_EQ(LinesOf(m_style.pCurveBrush).size(), 29u);
}

TEST_F(ChartTest, OneEntryHistory_DrawsNoSegment)
{
    // A segment needs two points. The maximum is 10, not 0, so the curve is missing for want of a
    // second point and not because of the early exit for an empty population.
    SetHistory({10});
    Draw();
    EXPECT_TRUE(LinesOf(m_style.pCurveBrush).empty());
}

TEST_F(ChartTest, Max200_HorizontalGridLinesAtHalfPixels)
{
    m_style.bDrawGrid = true;
    SetHistory({0, 200});
    Draw();

    std::vector<float> ys;
    for (const CRecordedCall& c : HorizontalGridLines())
    {
        EXPECT_EQ(c.from.x, 35.0f);
        EXPECT_EQ(c.to.x, 766.0f);
        ys.push_back(c.from.y);
    }
    // The step for 200 is 50, so 50 lies at 564 - 50 * 126 / 200 = 532.5, and 100 and 150 each
    // 31.5 pixels higher. The value 200 has no line, since the grid stops below the maximum.
    EXPECT_THAT(ys, ElementsAre(532.5f, 501.0f, 469.5f));

    const auto curve = LinesOf(m_style.pCurveBrush);
    ASSERT_EQ(curve.size(), 1u);
    EXPECT_EQ(curve[0].from.y, 564.0f); // the value 0
    EXPECT_EQ(curve[0].to.y, 438.0f);   // the value 200
}

// A maximum population and the labels it should give, listed from 0 upwards in the order they are
// drawn.
struct GridCase
{
    std::uint32_t max;
    std::vector<std::string> values;
};

TEST_F(ChartTest, GridValues_FollowTheStepTable)
{
    // The grid values are the multiples of the step below the maximum: 99 has a step of 10 and
    // reaches 90, while 100 has a step of 50 and stops at 50, as 100 itself is the maximum. At
    // 100000 the step equals the maximum and only 0 is left.
    const GridCase cases[] = {
        {99, {"0", "10", "20", "30", "40", "50", "60", "70", "80", "90"}},
        {100, {"0", "50"}},
        {50000, {"0", "10000", "20000", "30000", "40000"}},
        {99999,
         {"0", "10000", "20000", "30000", "40000", "50000", "60000", "70000", "80000", "90000"}},
        {100000, {"0"}},
        {250000, {"0", "100000", "200000"}},
    };
    m_style.bDrawGrid = true;
    m_style.bDrawAxisValues = true;
    for (const GridCase& c : cases)
    {
        m_target.ClearLog();
        // A single entry sets the maximum and draws no curve, which leaves the grid and the labels
        // to look at.
        SetHistory({c.max});
        Draw();
        EXPECT_EQ(LabelTexts(DWriteTextAlignment::Trailing), c.values) << "M = " << c.max;
        // The value 0 gets its label but no line.
        EXPECT_EQ(HorizontalGridLines().size(), c.values.size() - 1) << "M = " << c.max;
    }
}

TEST(ChartGridStep, StepsChangeAtTheTableBounds)
{
    // The pairs hold the last maximum of one step and the first of the next, so a bound that is
    // off by one shows. The largest case is beyond the signed 32-bit range and keeps the last
    // step.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {1, 10},        {99, 10},       {100, 50},        {499, 50},
        {500, 100},     {999, 100},     {1000, 500},      {4999, 500},
        {5000, 1000},   {9999, 1000},   {10000, 5000},    {49999, 5000},
        {50000, 10000}, {99999, 10000}, {100000, 100000}, {4000000000u, 100000},
    };
    for (const auto& [m, step] : cases)
        EXPECT_EQ(ChartGridStep(m), step) << "M = " << m;
}

TEST_F(ChartTest, HugeMaximum_GridLoopEnds)
{
    // The last step passes the largest 32-bit value; the values must not wrap.
    m_style.bDrawGrid = true;
    // With a step of 100000 the last value below 4294967295 is 4294900000, the 42949th line above
    // 0. The next sum, 4295000000, would wrap to 32704 in 32 bits, again below the maximum, and
    // the loop would go on for ever.
    SetHistory({std::numeric_limits<std::uint32_t>::max()});
    Draw();
    EXPECT_EQ(HorizontalGridLines().size(), 42949u);
}

TEST_F(ChartTest, GridOffLabelsOff_NoGridLinesNoLabels)
{
    // With the grid on, this history gives lines in both directions; here the fixture's switches
    // stay off.
    SetRisingHistory(1000);
    Draw();
    EXPECT_TRUE(LinesOf(m_style.pGridBrush).empty());
    EXPECT_EQ(m_target.Count(RecordedOp::DrawTextLayout), 0u);
}

TEST_F(ChartTest, PopulationLabels_EndAtTheAxisAndAreCentredOnTheirLine)
{
    m_style.bDrawAxisValues = true;
    SetHistory({0, 200});
    Draw();

    // Labels on: xA = 58, yA = 556, x0 = 59, y0 = 555, Hs = 116.
    const auto labels = Labels(DWriteTextAlignment::Trailing);
    // The step for 200 is 50, so the labels are 0, 50, 100 and 150. The loop uses the index for
    // heights as well, hence the ASSERT on the count.
    ASSERT_EQ(labels.size(), 4u);
    const float heights[] = {0, 50, 100, 150};
    for (std::size_t i = 0; i < labels.size(); ++i)
    {
        const CRecordedCall& l = labels[i];
        // The y of the label's grid line: for 50 it is 554 - 50 * 116 / 200 = 525. The text is 12
        // high, so its layout starts at 519.
        const float y = 554.0f - (heights[i] * 116.0f) / 200.0f;
        // The box is as wide as the margin, 24, and starts at 58 - 2 - 24 = 32. A box as wide as
        // the longest label lets shorter ones end at the same x.
        EXPECT_EQ(l.maxSize, (CD2DSizeF{24, 116})) << l.text;
        EXPECT_EQ(l.from, (CD2DPointF{32, y - l.metrics.height / 2.0f})) << l.text;
        // Trailing: the text ends at xA - 2.
        EXPECT_EQ(l.from.x + l.metrics.left + l.metrics.width, 56.0f) << l.text;
        EXPECT_EQ(l.brush, m_style.pTextBrush);
    }
}

TEST_F(ChartTest, GenerationLabels_CentredUnderTheirPoint)
{
    m_style.bDrawAxisValues = true;
    SetRisingHistory(50);
    Draw();
    const auto labels = Labels(DWriteTextAlignment::Center);
    ASSERT_EQ(labels.size(), 3u);
    for (const CRecordedCall& l : labels)
    {
        // The expected x comes from the label's own text: "20" belongs at 59 + 40 = 99.
        const float x = float(59 + std::stoi(l.text) * 2);
        EXPECT_EQ(l.maxSize, (CD2DSizeF{732, 11})) << l.text;
        EXPECT_EQ(l.from.y, 557.0f) << l.text;
        // The box is 732 wide and centred on the point, so its origin may be negative: "0" starts
        // at 59 - 366 = -307, its 6-pixel text 363 further on, at 56, and the middle is 59 again.
        EXPECT_EQ(l.from.x + l.metrics.left + l.metrics.width / 2.0f, x) << l.text;
    }
}

// The length of a rising history and whether the label of generation 700 still fits inside the
// chart.
struct RightEdgeCase
{
    int historySize;
    bool label700Drawn;
};

// A population in the millions puts a grid line every few pixels: every
// grid line stays, and the labels that would overlap the one below are left
// out, 0 always drawn. Up to a million (at most 10 values) every label stays.
TEST_F(ChartTest, PopulationLabels_PastAMillion_NeverOverlap)
{
    m_style.bDrawAxisValues = true;
    m_style.bDrawGrid = true;
    m_data.nCellCount = 2500 * 2500;
    for (const std::uint32_t maximum : {2100000u, 1000001u, 1000000u, 99u})
    {
        m_target.ClearLog();
        SetHistory({0, maximum});
        Draw();
        const auto labels = Labels(DWriteTextAlignment::Trailing);
        const std::uint32_t step = ChartGridStep(maximum);
        // The number of multiples of the step below the maximum, rounded up: 2100000 gives 21
        // values, 1000001 gives 11, 1000000 gives 10, and 99 with a step of 10 gives 10.
        const std::size_t values = (maximum + step - 1) / step;
        EXPECT_EQ(HorizontalGridLines().size(), values - 1) << maximum;
        ASSERT_FALSE(labels.empty());
        EXPECT_EQ(labels.front().text, "0");
        // At a million the values are 116 / 10 = 11.6 pixels apart and the text is 12 high, so the
        // gap checked below cannot be asked for here; only the count is.
        if (maximum <= 1000000)
        {
            EXPECT_EQ(labels.size(), values) << maximum;
            continue;
        }
        // The labels run upwards, so y falls with i: the bottom of each label has to lie at least
        // 2 pixels above the top of the one before.
        for (std::size_t i = 1; i < labels.size(); ++i)
            EXPECT_LE(labels[i].from.y + labels[i].metrics.height, labels[i - 1].from.y - 2.0f)
                << labels[i - 1].text << " and " << labels[i].text;
        EXPECT_LT(labels.size(), values) << maximum;
    }
}

TEST_F(ChartTest, GenerationLabelReachingTheRightEdge_IsLeftOut)
{
    // x zoom 1, labels on: x0 = 59, P = 707. The 18-pixel label "700" ends at
    // its point's x + 9; with 709 entries that point is at 757, so the label
    // ends exactly on I.right = 766; with 710 entries one pixel before.
    const RightEdgeCase cases[] = {{709, false}, {710, true}, {720, true}};
    m_style.nXZoom = 1;
    m_style.bDrawAxisValues = true;
    for (const RightEdgeCase& c : cases)
    {
        m_target.ClearLog();
        SetRisingHistory(c.historySize);
        Draw();
        const auto texts = LabelTexts(DWriteTextAlignment::Center);
        ASSERT_FALSE(texts.empty());
        // 700 is the last multiple of 20 in all three histories, as 720 entries end at generation
        // 719. If it is left out the last label is an earlier one, so comparing the last text is
        // enough.
        EXPECT_EQ(texts.back() == "700", c.label700Drawn) << "history " << c.historySize;
        // Its layout is made and measured either way.
        bool laidOut = false;
        for (const CRecordedCall& l : m_target.CallsOf(RecordedOp::CreateTextLayout))
            laidOut = laidOut || l.text == "700";
        EXPECT_TRUE(laidOut) << "history " << c.historySize;
    }
}

TEST_F(ChartTest, GenerationLabels_NeverOverlap_LongNumbersLeaveOutEveryOther)
{
    // Seven-digit generations at both x zooms: 42-pixel labels every 40 or
    // 20 pixels. Up to three digits (18 pixels) every label stays.
    struct Case
    {
        int xZoom;
        int firstGeneration;
        bool everyLabel;
    };
    // A seven-digit label needs 42 pixels and a gap of 2, more than the 40 between multiples at
    // zoom 2. Three digits need 18 + 2 = 20, which just fits at zoom 1.
    const Case cases[] = {{2, 1000000, false}, {1, 1000000, false}, {2, 0, true}, {1, 0, true}};
    m_style.bDrawAxisValues = true;
    for (const Case& c : cases)
    {
        m_target.ClearLog();
        m_style.nXZoom = c.xZoom;
        // Only the last P entries are shown: history up to firstGeneration + 700.
        SetRisingHistory(c.firstGeneration + 700);
        Draw();
        const auto labels = Labels(DWriteTextAlignment::Center);
        ASSERT_GE(labels.size(), 5u) << c.xZoom << " " << c.firstGeneration;
        for (std::size_t i = 1; i < labels.size(); ++i)
        {
            const float rightOfLast =
                labels[i - 1].from.x + labels[i - 1].metrics.left + labels[i - 1].metrics.width;
            // The distance is taken between the texts, not between their layout boxes, which are
            // far wider and do overlap.
            EXPECT_GE(labels[i].from.x + labels[i].metrics.left, rightOfLast + 2.0f)
                << labels[i - 1].text << " and " << labels[i].text;
        }
        const int spacing = 20 * c.xZoom;
        // The curve may end before the chart does: 700 entries at zoom 1 cover 700 of the 707
        // pixels. That makes at least 700 / 20 - 1 = 34 labels when each is kept; at zoom 2 with
        // long numbers at most 707 / 40 / 2 + 1 = 9. The 1 allows for labels lost or gained at the
        // ends.
        const int shownWidth = std::min(766 - 59, 700 * c.xZoom);
        if (c.everyLabel)
            EXPECT_GE(int(labels.size()), shownWidth / spacing - 1) << c.xZoom;
        else
            EXPECT_LE(int(labels.size()), shownWidth / spacing / 2 + 1) << c.xZoom;
    }
}

TEST_F(ChartTest, DrawingOrder_GridLineBeforeLabel_GridAndLabelBeforeSegment)
{
    m_style.bDrawGrid = true;
    m_style.bDrawAxisValues = true;
    // 22 entries with a maximum of 200: generation 20 is the last point but one, so one segment
    // follows its grid line and label.
    SetHistory({20,  40,  60,  80,  100, 120, 140, 160, 180, 200, 190,
                180, 170, 160, 150, 140, 130, 120, 110, 100, 90,  80});
    Draw();

    std::ostringstream seq;
    for (const CRecordedCall& c : m_target.Calls())
    {
        // Layouts are measured between the drawing calls and put nothing on the screen, so they
        // have no letter.
        if (c.op == RecordedOp::CreateTextLayout)
            continue;
        // The brush decides axis or curve; what remains is the grid, split by direction. Labels
        // are p for population and g for generation.
        if (c.op == RecordedOp::DrawLine)
            seq << (c.brush == m_style.pAxisBrush    ? "A"
                    : c.brush == m_style.pCurveBrush ? "C"
                    : c.from.x == c.to.x             ? "V"
                                                     : "H");
        else if (c.op == RecordedOp::DrawTextLayout)
            seq << (c.alignment == DWriteTextAlignment::Trailing ? "p" : "g");
        else if (c.op == RecordedOp::DrawRectangle)
            seq << "F";
        else if (c.op == RecordedOp::FillRectangle)
            seq << "B";
        else if (c.op == RecordedOp::SetTransform)
            seq << "T";
    }
    // Frame, background, axes; values 0, 50, 100, 150 (line then label, none
    // for 0); generation 0 label; 19 segments; grid line, label of generation
    // 20 and the segment that ends there; restore.
    EXPECT_EQ(seq.str(), "TFBAAp"
                         "HpHpHp"
                         "g" +
                             std::string(19, 'C') + "VgCC" + "T");
}

// A chart rectangle and a history that make the drawing stop at a certain stage; the name appears
// in the failure messages.
struct ExitCase
{
    const char* name;
    CRect chart;
    std::vector<std::uint32_t> history;
};

TEST_F(ChartTest, TransformRestoredOnEveryExit)
{
    const ExitCase cases[] = {
        {"inner rectangle too small", {30, 435, 770, 444}, {5, 6}},
        {"empty chart rectangle", {30, 15, 770, 10}, {5, 6}},
        {"maximum population 0", kChart800x600, {0, 0}},
        {"no history", kChart800x600, {}},
        {"whole chart", kChart800x600, {5, 60, 80}},
    };
    // Beside the identity, a matrix whose six numbers all differ, so that swapped elements or a
    // shift applied in the wrong order would show.
    const CD2DMatrix3x2F transforms[] = {
        CD2DMatrix3x2F::Identity(),
        {2.0f, 0.5f, 0.25f, 3.0f, 10.0f, -20.0f},
    };
    m_style.bDrawGrid = true;
    m_style.bDrawAxisValues = true;
    for (const CD2DMatrix3x2F& t0 : transforms)
    {
        // Translate by half a pixel, then apply T0.
        CD2DMatrix3x2F shifted = t0;
        // The shift of (0.5, 0.5) goes through the matrix: for the second one dx = 1 + 0.125 + 10
        // = 11.125 and dy = 0.25 + 1.5 - 20 = -18.25.
        shifted.dx = 0.5f * t0.m11 + 0.5f * t0.m21 + t0.dx;
        shifted.dy = 0.5f * t0.m12 + 0.5f * t0.m22 + t0.dy;
        for (const ExitCase& c : cases)
        {
            // Set before the log is cleared, so the first recorded call is the drawing's own
            // transform and not this one.
            m_target.SetTransform(t0);
            m_target.ClearLog();
            SetHistory(c.history);
            Draw(c.chart);

            EXPECT_EQ(m_target.GetTransform(), t0) << c.name << ", T0.m11 " << t0.m11;
            const auto& calls = m_target.Calls();
            ASSERT_GE(calls.size(), 2u) << c.name;
            EXPECT_EQ(calls.front().op, RecordedOp::SetTransform) << c.name;
            EXPECT_EQ(calls.front().transform, shifted) << c.name << ", T0.m11 " << t0.m11;
            EXPECT_EQ(calls.back().op, RecordedOp::SetTransform) << c.name;
            // The calls between the first and the last have to run under the shifted matrix. The
            // bound is written i + 1 < size so that nothing is subtracted from an unsigned size.
            for (std::size_t i = 1; i + 1 < calls.size(); ++i)
                EXPECT_EQ(calls[i].transform, shifted)
                    << c.name << ": " << RecordedOpName(calls[i].op);
        }
    }
    m_target.SetTransform(CD2DMatrix3x2F::Identity());
}

TEST_F(ChartTest, HalfPixelShift_OfTheIdentity_IsATranslation)
{
    SetHistory({1});
    Draw();
    const auto sets = m_target.CallsOf(RecordedOp::SetTransform);
    // Exactly two calls: the shift at the start and the restored matrix at the end.
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].transform, (CD2DMatrix3x2F{1, 0, 0, 1, 0.5f, 0.5f}));
    EXPECT_EQ(sets[1].transform, CD2DMatrix3x2F::Identity());
}

TEST_F(ChartTest, TooSmallChart_FrameAndBackgroundOnly)
{
    // Inner rectangle 1 pixel high: (34, 439, 766, 440).
    SetHistory({5, 6});
    Draw({30, 435, 770, 444});
    std::vector<RecordedOp> ops;
    for (const CRecordedCall& c : m_target.Calls())
        ops.push_back(c.op);
    // The whole log is compared, so an axis, a text measurement or a missing restore would each
    // fail.
    EXPECT_THAT(ops, ElementsAre(RecordedOp::SetTransform, RecordedOp::DrawRectangle,
                                 RecordedOp::FillRectangle, RecordedOp::SetTransform));
}

TEST_F(ChartTest, MaximumZero_FrameBackgroundAndAxesOnly)
{
    m_style.bDrawGrid = true;
    SetHistory({0, 0, 0});
    Draw();
    // Counted whatever the brush: two lines in all, both of them axes, leave no room for grid or
    // curve. With a maximum of 0 the height v * Hs / M would divide by zero.
    EXPECT_EQ(m_target.Count(RecordedOp::DrawLine), 2u);
    EXPECT_EQ(LinesOf(m_style.pAxisBrush).size(), 2u);
}

struct LabelSizeCase
{
    CRect chart;
    bool labels;
};

TEST_F(ChartTest, LabelsNeedAnInnerRectangleAbove30By30)
{
    // The inner rectangle is the chart rectangle less 4 on every side.
    const LabelSizeCase cases[] = {
        {{0, 0, 39, 39}, true},
        {{0, 0, 38, 39}, false},
        {{0, 0, 39, 38}, false},
    };
    m_style.bDrawAxisValues = true;
    for (const LabelSizeCase& c : cases)
    {
        m_target.ClearLog();
        SetHistory({1});
        Draw(c.chart);
        // Any layout shows that labels are on, since the margin is measured before a label is
        // drawn.
        EXPECT_EQ(m_target.Count(RecordedOp::CreateTextLayout) > 0, c.labels)
            << c.chart.right << " x " << c.chart.bottom;
    }
}

struct DpiCase
{
    float dpiY;
    int fontSize;
};

TEST_F(ChartTest, FontSizeFollowsTheResolution_FormatsRecreated)
{
    // The fonts carry over from case to case, so the order matters: the size goes up just above
    // 96, stays at 14, comes back down, and stays at 10 below 96.
    const DpiCase cases[] = {{96.0f, 10},  {96.5f, 14}, {120.0f, 14},
                             {144.0f, 14}, {96.0f, 10}, {72.0f, 10}};
    m_style.bDrawAxisValues = true;
    for (const DpiCase& c : cases)
    {
        m_target.SetDpi(c.dpiY, c.dpiY);
        m_target.ClearLog();
        SetHistory({1});
        Draw();
        EXPECT_EQ(m_fonts.nFontSize, c.fontSize) << "dpi " << c.dpiY;
        EXPECT_EQ(ChartFontSize(c.dpiY), c.fontSize) << "dpi " << c.dpiY;
        ASSERT_NE(m_fonts.pXLabelFormat, nullptr);
        ASSERT_NE(m_fonts.pYLabelFormat, nullptr);
        EXPECT_EQ(m_fonts.pXLabelFormat->Size(), float(c.fontSize)) << "dpi " << c.dpiY;
        EXPECT_EQ(m_fonts.pYLabelFormat->Size(), float(c.fontSize)) << "dpi " << c.dpiY;
        // New formats have to be given their alignment again, or the labels would lose their
        // place.
        EXPECT_EQ(m_fonts.pXLabelFormat->GetTextAlignment(), DWriteTextAlignment::Center);
        EXPECT_EQ(m_fonts.pYLabelFormat->GetTextAlignment(), DWriteTextAlignment::Trailing);
        for (const CRecordedCall& l : m_target.CallsOf(RecordedOp::CreateTextLayout))
            EXPECT_EQ(l.fontSize, float(c.fontSize)) << "dpi " << c.dpiY << " " << l.text;
    }
}

TEST_F(ChartTest, TooSmallChart_LeavesTheFontSize)
{
    m_target.SetDpi(144.0f, 144.0f);
    SetHistory({1});
    // The inner rectangle is (4, 4, 5, 5), one pixel, so the drawing ends before it picks a font.
    // At 144 dpi a larger chart would have switched to 14.
    Draw({0, 0, 9, 9});
    EXPECT_EQ(m_fonts.nFontSize, 10);
}

TEST(ChartTextFormats, ArialAtTheFontSize_CentredAndTrailing)
{
    CRecordingRenderTarget target;
    CChartFonts fonts;
    // The size is taken from the fonts as given, not from the target, whose 96 dpi would call for
    // 10.
    fonts.nFontSize = 14;
    CreateChartTextFormats(target, fonts);
    ASSERT_NE(fonts.pXLabelFormat, nullptr);
    ASSERT_NE(fonts.pYLabelFormat, nullptr);
    // The alignment belongs to the format, so one shared object could not be both centred and
    // trailing.
    EXPECT_NE(fonts.pXLabelFormat, fonts.pYLabelFormat);
    for (const CD2DTextFormat* f : {fonts.pXLabelFormat, fonts.pYLabelFormat})
    {
        EXPECT_EQ(f->Family(), "Arial");
        EXPECT_EQ(f->Size(), 14.0f);
        EXPECT_EQ(f->Weight(), 400);
        EXPECT_FALSE(f->Italic());
        EXPECT_EQ(f->Stretch(), 5);
        EXPECT_EQ(f->Locale(), "");
    }
    EXPECT_EQ(fonts.pXLabelFormat->GetTextAlignment(), DWriteTextAlignment::Center);
    EXPECT_EQ(fonts.pYLabelFormat->GetTextAlignment(), DWriteTextAlignment::Trailing);
}

TEST(IntToText, DecimalWithMinusSign)
{
    // The smallest value is the edge case: its magnitude, 2147483648, does not fit in a signed
    // 32-bit integer, so it cannot simply be negated.
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "0"},
        {7, "7"},
        {250000, "250000"},
        {-1, "-1"},
        {std::numeric_limits<std::int32_t>::max(), "2147483647"},
        {std::numeric_limits<std::int32_t>::min(), "-2147483648"},
    };
    // Kept through all the cases, so the old text must be replaced and not added to, also when the
    // new one is shorter, as "-1" after "250000".
    std::string text = "old contents";
    for (const auto& [value, expected] : cases)
    {
        IntToText(text, value);
        EXPECT_EQ(text, expected) << value;
    }
}

} // namespace
