// Helpers of the renderer tests: playfields from ASCII boards, and the cell
// and chart brushes made the way the view makes them.
//
// Board characters: '.' empty (25), '#' alive (0), 'A' ... 'X' dead for 1 ...
// 24 generations ('W' is 23, 'X' is 24).
#pragma once

#include "core/playfield.h"
#include "platform/base/render_target.h"
#include "render/chart.h"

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

// The 25 cell brushes: red for state 0, the shade of grey for 1 ... 24.
inline std::array<CD2DSolidColorBrush*, 25> MakeCellBrushes(CRenderTarget& target)
{
    std::array<CD2DSolidColorBrush*, 25> brushes{};
    brushes[0] = target.CreateSolidColorBrush(255, 0, 0, 255);
    for (int k = 1; k <= 24; ++k)
        brushes[std::size_t(k)] = target.CreateSolidColorBrush(
            BYTE(CellShade(k)), BYTE(CellShade(k)), BYTE(CellShade(k)), 255);
    return brushes;
}

// The chart style with the view's six brushes; the other fields keep their
// defaults.
inline CChartStyle MakeChartStyle(CRenderTarget& target)
{
    CChartStyle style;
    style.pFrameBrush = target.CreateSolidColorBrush(0, 108, 108, 150);
    style.pBackBrush = target.CreateSolidColorBrush(190, 190, 190, 150);
    style.pAxisBrush = target.CreateSolidColorBrush(10, 10, 10, 150);
    style.pCurveBrush = target.CreateSolidColorBrush(0, 0, 255, 150);
    style.pGridBrush = target.CreateSolidColorBrush(0, 200, 0, 150);
    style.pTextBrush = target.CreateSolidColorBrush(0, 0, 0, 200);
    return style;
}

} // namespace renderer_test
