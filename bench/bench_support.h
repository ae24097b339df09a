// Helpers shared by the benchmark files.
#pragma once

#include "core/playfield.h"
#include "platform/base/render_target.h"

#include <QColor>

#include <array>
#include <cstddef>

// The 25 cell colours of the QPainter baselines: red for state 0, the shade of
// grey for 1 ... 24.
inline std::array<QColor, 25> CellColours()
{
    std::array<QColor, 25> colours{};
    colours[0] = QColor(255, 0, 0);
    for (int k = 1; k <= 24; ++k)
        colours[std::size_t(k)] = QColor(CellShade(k), CellShade(k), CellShade(k));
    return colours;
}

// The 25 cell brushes on `target`, as the view makes them.
inline std::array<CD2DSolidColorBrush*, 25> MakeCellBrushes(CRenderTarget& target)
{
    std::array<CD2DSolidColorBrush*, 25> brushes{};
    brushes[0] = target.CreateSolidColorBrush(255, 0, 0, 255);
    for (int k = 1; k <= 24; ++k)
        brushes[std::size_t(k)] = target.CreateSolidColorBrush(
            BYTE(CellShade(k)), BYTE(CellShade(k)), BYTE(CellShade(k)), 255);
    return brushes;
}
