// The population chart: a translucent plot of the population history laid
// over the bottom of the view (frame, background, axes, optional grid lines and
// labels, the curve of the latest generations that fit), and its two label
// formats.
//
// The drawing works on plain inputs and knows no view; the view passes its
// options, brushes, playfield and label formats through (game/view_drawing.cpp).
// Coordinates are device pixels; the chart draws with a
// half-pixel shift on top of the target's transform and restores that
// transform before it returns.
#pragma once

#include "platform/base/geometry.h"

#include <cstdint>
#include <string>
#include <vector>

class CRenderTarget;
class CD2DSolidColorBrush;
class CD2DTextFormat;

// How the chart is drawn: the view's options and its six chart brushes (none
// may be null).
struct CChartStyle
{
    int nXZoom = 2; // pixels per generation; values below 1 count as 1
    bool bDrawGrid = true;
    bool bDrawAxisValues = true;
    const CD2DSolidColorBrush* pFrameBrush = nullptr;
    const CD2DSolidColorBrush* pBackBrush = nullptr;
    const CD2DSolidColorBrush* pAxisBrush = nullptr;
    const CD2DSolidColorBrush* pCurveBrush = nullptr;
    const CD2DSolidColorBrush* pGridBrush = nullptr;
    const CD2DSolidColorBrush* pTextBrush = nullptr;
};

// The label font size and the two label formats made at that size, owned by
// the render target that created them. The chart re-creates them when the
// target's resolution asks for another size.
struct CChartFonts
{
    int nFontSize = 10;
    CD2DTextFormat* pXLabelFormat = nullptr; // generation labels, centred
    CD2DTextFormat* pYLabelFormat = nullptr; // population labels, trailing
};

// What the chart shows: entry i of `history` is the population of generation
// nFirstGeneration + i; `maxPopulation` is the largest population (0 draws no
// grid, labels or curve); the decimal text of `cellCount` sets the width of
// the label margin.
struct CChartData
{
    const std::vector<std::uint32_t>* pHistory = nullptr;
    std::uint32_t nMaxPopulation = 0;
    std::int32_t nCellCount = 0;
    std::int32_t nFirstGeneration = 0;
};

// Chart rectangle of a client rectangle: 30 pixels from the left, right and
// bottom edges, a quarter of the height the margins leave.
[[nodiscard]] CRect ChartRectFromClient(const CRect& client);

// The chart laid out in device-independent pixels on a screen of `scale`
// device pixels per DIP (1.25, 2): the client rectangle in DIPs (its device
// size divided by the scale, truncated), and the chart rectangle of that in
// DIPs, and in device pixels (scaled, widened to whole pixels). At scale 1
// all three are ChartRectFromClient's pixels.
struct CScaledChart
{
    CRect clientDips;
    CRect chartDips;
    CRect chartPixels;
};
[[nodiscard]] CScaledChart ScaledChartFromClient(const CRect& client, float scale);

// Sets `text` to the decimal text of `value` (a minus sign when negative).
void IntToText(std::string& text, std::int32_t value);

// Label font size for a render target's resolution: 14 when the vertical
// resolution is above 96 dots per inch, else 10.
[[nodiscard]] int ChartFontSize(float dpiY);

// Spacing of the population grid for a maximum population `m` (>= 1): 10, 50,
// 100, 500, 1000, 5000, 10000, and 100000 from 100000 on.
[[nodiscard]] std::uint32_t ChartGridStep(std::uint32_t m);

// Creates both label formats, "Arial" at fonts.nFontSize, on `target`, and
// stores them in `fonts` (the old ones are not touched).
void CreateChartTextFormats(CRenderTarget& target, CChartFonts& fonts);

// Draws the chart into the chart rectangle `chart` between BeginDraw and
// EndDraw. Re-creates the label formats in `fonts` (destroying the old ones on
// `target`) when the target's resolution calls for another font size; under a
// scaling transform the resolution is that of the chart's own units (a chart
// drawn in DIPs on a 192 dpi target sees 96 dpi).
void DrawPopulationChart(CRenderTarget& target, CRect chart, const CChartData& data,
                         const CChartStyle& style, CChartFonts& fonts);
