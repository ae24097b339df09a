// The palette's colours, which the default picture is drawn in: a red live
// cell, the greys of the dead states (CellShade, pinned by the playfield
// tests) and the chart's translucent colours.
#include "render/palette.h"

#include "support/recording_render_target.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Text instead of four numbers, so that a failed comparison shows both colours in full.
std::string Rgba(CPaletteColour c)
{
    return std::to_string(c.r) + ',' + std::to_string(c.g) + ',' + std::to_string(c.b) + ',' +
           std::to_string(c.a);
}

// Goes through the palette colour, so a brush and the colour it was made from give the same text
// when their channels agree.
std::string Rgba(const CD2DSolidColorBrush& brush)
{
    return Rgba(CPaletteColour{brush.R(), brush.G(), brush.B(), brush.A()});
}

TEST(Palette, Colours_RedAliveGreysDeadAndTheChartsTranslucentColours)
{
    // The cell states are sampled at both ends and in between: alive, the first dead state, state
    // 12 and the last fading one. The cells are opaque, while the chart's parts have an alpha of
    // 150, its text 200.
    const std::pair<CPaletteColour, const char*> cases[] = {
        {CellColour(kCellAlive), "255,0,0,255"}, {CellColour(1), "180,180,180,255"},
        {CellColour(12), "215,215,215,255"},     {CellColour(kCellLastFading), "255,255,255,255"},
        {kChartColours.frame, "0,108,108,150"},  {kChartColours.back, "190,190,190,150"},
        {kChartColours.axis, "10,10,10,150"},    {kChartColours.curve, "0,0,255,150"},
        {kChartColours.grid, "0,200,0,150"},     {kChartColours.text, "0,0,0,200"},
    };
    for (const auto& [colour, expected] : cases)
        EXPECT_EQ(Rgba(colour), expected) << expected;
}

TEST(Palette, Brushes_EachInTheColourOfItsStateOrPart)
{
    CRecordingRenderTarget target;
    // Starts out all null, so a state that gets no brush is caught by the ASSERT below before it
    // is dereferenced.
    CD2DSolidColorBrush* cells[kCellColourCount] = {};
    CreateCellBrushes(target, cells);
    for (std::size_t k = 0; k < kCellColourCount; ++k)
    {
        ASSERT_NE(cells[k], nullptr) << "state " << k;
        // The index in the array is the state number itself, which the drawing of cells depends
        // on.
        EXPECT_EQ(Rgba(*cells[k]), Rgba(CellColour(int(k)))) << "state " << k;
    }
    const CChartBrushes chart = CreateChartBrushes(target);
    const std::pair<const CD2DSolidColorBrush*, CPaletteColour> parts[] = {
        {chart.pFrame, kChartColours.frame}, {chart.pBack, kChartColours.back},
        {chart.pAxis, kChartColours.axis},   {chart.pCurve, kChartColours.curve},
        {chart.pGrid, kChartColours.grid},   {chart.pText, kChartColours.text},
    };
    for (const auto& [brush, colour] : parts)
    {
        ASSERT_NE(brush, nullptr);
        EXPECT_EQ(Rgba(*brush), Rgba(colour));
    }
}

} // namespace
