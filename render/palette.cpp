/*
 * Turns palette colours into brushes through one helper, CreatePaletteBrush, and hands the chart's
 * six on as plain pointers that a CChartStyle borrows.
 */
#include "render/palette.h"

#include "platform/base/render_target.h"
#include "render/chart.h"

CD2DSolidColorBrush* CreatePaletteBrush(CRenderTarget& target, CPaletteColour colour)
{
    return target.CreateSolidColorBrush(colour.r, colour.g, colour.b, colour.a);
}

void CreateCellBrushes(CRenderTarget& target,
                       std::span<CD2DSolidColorBrush*, kCellColourCount> brushes)
{
    // The slot number is the cell state itself, so slot 24, the last, gets the opaque grey
    // CellShade(24).
    for (std::size_t k = 0; k < brushes.size(); ++k)
        brushes[k] = CreatePaletteBrush(target, CellColour(int(k)));
}

CChartBrushes CreateChartBrushes(CRenderTarget& target)
{
    CChartBrushes brushes;
    brushes.pFrame = CreatePaletteBrush(target, kChartColours.frame);
    brushes.pBack = CreatePaletteBrush(target, kChartColours.back);
    brushes.pAxis = CreatePaletteBrush(target, kChartColours.axis);
    brushes.pCurve = CreatePaletteBrush(target, kChartColours.curve);
    brushes.pGrid = CreatePaletteBrush(target, kChartColours.grid);
    brushes.pText = CreatePaletteBrush(target, kChartColours.text);
    return brushes;
}

// Copies pointers only, so the style must not be drawn with after the render target that owns the
// brushes is gone. The zoom, grid and label options keep their values.
void SetChartBrushes(CChartStyle& style, const CChartBrushes& brushes)
{
    style.pFrameBrush = brushes.pFrame;
    style.pBackBrush = brushes.pBack;
    style.pAxisBrush = brushes.pAxis;
    style.pCurveBrush = brushes.pCurve;
    style.pGridBrush = brushes.pGrid;
    style.pTextBrush = brushes.pText;
}
