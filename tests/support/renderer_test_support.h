// Helpers of the renderer tests: playfields from ASCII boards, and the cell
// and chart brushes of the palette (render/palette.h).
//
// Board characters: '.' empty (25), '#' alive (0), 'A' ... 'X' dead for 1 ...
// 24 generations ('W' is 23, 'X' is 24).
#pragma once

#include "core/playfield.h"
#include "platform/base/render_target.h"
#include "render/chart.h"
#include "render/palette.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace renderer_test
{

using Board = std::vector<std::string>;

inline CellState CellFromChar(char c)
{
    if (c == '#')
        return kCellAlive;
    if (c >= 'A' && c <= 'X')
        return CellState(c - 'A' + 1);
    return kCellEmpty;
}

// Writes `board` into the row table `rows` (the board must match the size).
inline void FillRows(const std::vector<CellState*>& rows, const Board& board)
{
    for (std::size_t y = 0; y < board.size(); ++y)
        for (std::size_t x = 0; x < board[y].size(); ++x)
            rows[y][x] = CellFromChar(board[y][x]);
}

// A playfield of the boards' size with `current` in m_current and `next` in
// m_next (an empty `next` leaves it all empty).
inline std::unique_ptr<CPlayfield> MakePlayfield(const Board& current, const Board& next = {},
                                                 bool withBitmap = false)
{
    const int height = int(current.size());
    const int width = height == 0 ? 0 : int(current[0].size());
    auto playfield = std::make_unique<CPlayfield>(width, height, withBitmap);
    FillRows(playfield->m_current, current);
    if (!next.empty())
        FillRows(playfield->m_next, next);
    return playfield;
}

// The 25 cell brushes of the palette, by state.
inline std::array<CD2DSolidColorBrush*, kCellColourCount> MakeCellBrushes(CRenderTarget& target)
{
    std::array<CD2DSolidColorBrush*, kCellColourCount> brushes{};
    CreateCellBrushes(target, brushes);
    return brushes;
}

// The chart style with the palette's six brushes; the other fields keep their
// defaults.
inline CChartStyle MakeChartStyle(CRenderTarget& target)
{
    CChartStyle style;
    SetChartBrushes(style, CreateChartBrushes(target));
    return style;
}

} // namespace renderer_test
