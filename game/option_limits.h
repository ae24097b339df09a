// The bounds of the numeric user options, in one table: the options dialog
// refuses a value outside them (naming the bounds), and the reader of the
// stored record keeps the earlier value of a field outside them.
#pragma once

#include <cstdint>

struct COptionRange
{
    std::int32_t nMin;
    std::int32_t nMax;

    [[nodiscard]] constexpr bool Contains(std::int64_t value) const
    {
        return value >= nMin && value <= nMax;
    }
};

struct COptionLimits
{
    // Width and height, cell by cell and drawn as a bitmap (which takes
    // bigger playfields).
    COptionRange side;
    COptionRange bitmapSide;
    COptionRange density;        // 0 sparse, 1 normal, 2 overcrowded
    COptionRange stagnationMode; // 0 continue, 1 stop, 2 restart
    COptionRange interval;       // milliseconds
    COptionRange cellRadius;     // pixels
    COptionRange xZoom;
    COptionRange restartDelay; // milliseconds

    // The bounds of width and height in the drawing mode `bDrawAsBitmap`.
    [[nodiscard]] constexpr COptionRange Side(bool bDrawAsBitmap) const
    {
        return bDrawAsBitmap ? bitmapSide : side;
    }
};

inline constexpr COptionLimits kOptionLimits{
    .side = {10, 500},
    .bitmapSide = {10, 2500},
    .density = {0, 2},
    .stagnationMode = {0, 2},
    .interval = {30, 5000},
    .cellRadius = {1, 16},
    .xZoom = {1, 4},
    .restartDelay = {100, 10000},
};

// The playfield's size before any option was stored.
inline constexpr std::int32_t kDefaultFieldWidth = 60;
inline constexpr std::int32_t kDefaultFieldHeight = 40;
