// The colours the view draws with, and the brushes made of them: the 25 cell
// colours by state (red for a live cell, the grey CellShade(k) of
// core/playfield.h for a cell dead k generations; the playfield's bitmap
// palette holds the same colours) and the population chart's six colours.
//
// The brushes are owned by the render target that makes them and live as long
// as it does. The view, the drawing tests and the benchmarks all make theirs
// here, so that each draws in the same colours and makes its brushes in the
// same order: the cells by state, then frame, background, axes, curve, grid
// and text.
#pragma once

#include "core/playfield.h"
#include "platform/base/dib.h"

#include <array>
#include <cstddef>
#include <span>

class CRenderTarget;
class CD2DSolidColorBrush;
struct CChartStyle;

// One opaque or translucent colour, 0 ... 255 per channel (a = 255 is opaque).
struct CPaletteColour
{
    BYTE r = 0;
    BYTE g = 0;
    BYTE b = 0;
    BYTE a = 255;
};

constexpr std::size_t kCellColourCount = std::size_t(kCellLastFading) + 1;

// The colour of cell state k (kCellAlive ... kCellLastFading): red for a live
// cell, the opaque grey CellShade(k) for a dead one.
constexpr CPaletteColour CellColour(int k)
{
    if (k == kCellAlive)
        return {255, 0, 0, 255};
    const auto grey = static_cast<BYTE>(CellShade(k));
    return {grey, grey, grey, 255};
}

// The chart's colours, each with its alpha.
struct CChartColours
{
    CPaletteColour frame{0, 108, 108, 150};
    CPaletteColour back{190, 190, 190, 150};
    CPaletteColour axis{10, 10, 10, 150};
    CPaletteColour curve{0, 0, 255, 150};
    CPaletteColour grid{0, 200, 0, 150};
    CPaletteColour text{0, 0, 0, 200};
};
inline constexpr CChartColours kChartColours{};

// The chart's six brushes on one render target.
struct CChartBrushes
{
    CD2DSolidColorBrush* pFrame = nullptr;
    CD2DSolidColorBrush* pBack = nullptr;
    CD2DSolidColorBrush* pAxis = nullptr;
    CD2DSolidColorBrush* pCurve = nullptr;
    CD2DSolidColorBrush* pGrid = nullptr;
    CD2DSolidColorBrush* pText = nullptr;
};

// Makes a brush of `colour` on `target` (owned by the target).
CD2DSolidColorBrush* CreatePaletteBrush(CRenderTarget& target, CPaletteColour colour);

// Makes the 25 cell brushes on `target`, in state order, into `brushes`.
void CreateCellBrushes(CRenderTarget& target,
                       std::span<CD2DSolidColorBrush*, kCellColourCount> brushes);

// Makes the chart's six brushes on `target`, frame first and text last.
[[nodiscard]] CChartBrushes CreateChartBrushes(CRenderTarget& target);

// Points the six brush fields of `style` at `brushes`.
void SetChartBrushes(CChartStyle& style, const CChartBrushes& brushes);
