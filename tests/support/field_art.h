// Playfields drawn as rows of text, for tests of every layer: 'x' alive, '.'
// empty, '1' ... '9' dead for that many generations ('+' in a Picture: dead
// for 10 generations or more).
#pragma once

#include "core/playfield.h"

#include <memory>
#include <string>
#include <vector>

// A playfield of the rows' size holding them as its current generation, its
// population counted and recorded as generation 0; with a bitmap mirror when
// `withBitmap` is set.
inline std::unique_ptr<CPlayfield> Board(const std::vector<std::string>& rows,
                                         bool withBitmap = false)
{
    const int height = static_cast<int>(rows.size());
    const int width = height == 0 ? 0 : static_cast<int>(rows[0].size());
    auto playfield = std::make_unique<CPlayfield>(width, height, withBitmap);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const char c = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            playfield->m_current[y][x] =
                c == 'x' ? kCellAlive
                         : (c >= '1' && c <= '9' ? static_cast<CellState>(c - '0') : kCellEmpty);
        }
    }
    if (withBitmap)
        playfield->SyncBitmap();
    playfield->Seed(-1); // no draws: counts and records generation 0
    return playfield;
}

// The current generation of `playfield` drawn as Board takes it.
inline std::vector<std::string> Picture(const CPlayfield& playfield)
{
    std::vector<std::string> rows;
    for (int y = 0; y < playfield.m_nHeight; ++y)
    {
        std::string row;
        for (int x = 0; x < playfield.m_nWidth; ++x)
        {
            const CellState s = playfield.m_current[y][x];
            row += s == kCellAlive   ? 'x'
                   : s == kCellEmpty ? '.'
                   : s <= 9          ? static_cast<char>('0' + s)
                                     : '+';
        }
        rows.push_back(row);
    }
    return rows;
}
