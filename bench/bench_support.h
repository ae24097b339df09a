// Helpers shared by the benchmark files.
#pragma once

#include "core/playfield.h"
#include "platform/base/render_target.h"
#include "render/palette.h"

#include <QColor>

#include <array>
#include <cstddef>

// The palette's 25 cell colours by state, for the QPainter baselines.
inline std::array<QColor, kCellColourCount> CellColours()
{
    std::array<QColor, kCellColourCount> colours{};
    for (std::size_t k = 0; k < colours.size(); ++k)
    {
        const CPaletteColour c = CellColour(int(k));
        colours[k] = QColor(c.r, c.g, c.b, c.a);
    }
    return colours;
}

// The palette's 25 cell brushes on `target`, by state.
inline std::array<CD2DSolidColorBrush*, kCellColourCount> MakeCellBrushes(CRenderTarget& target)
{
    std::array<CD2DSolidColorBrush*, kCellColourCount> brushes{};
    CreateCellBrushes(target, brushes);
    return brushes;
}
