// The fading states of a packed field (core/bit_life.h) kept bit-sliced: the
// age of a cell, "generations since it was last alive" saturating at the
// empty state, as five planes of bits, 64 cells to a word, so that a
// generation's ages cost a few bitwise operations per 64 cells.
//
//     CBitAges ages(width, height);
//     ages.LoadRow(y, playfield.m_current[y]);        // the byte states
//     ...
//     fading |= ages.AdvanceRowBy(y, alive, generations);  // bit j: the j-th's
//     ...
//     ages.WriteRow(y, cells);                       // the drawn generation
//
// A cell's age is its CellState: 0 alive, 1 ... 24 dead for that many
// generations, 25 (kCellEmpty) empty. Plane p holds bit p of every age. The
// ages follow the live cells of each new generation whatever the rule that
// made them: a live cell's age becomes 0, every other cell's age rises by
// one up to 25. The fading flag of a generation is raised, as
// CPlayfield::Step raises it, by a cell that is not alive in it and whose age
// was 12 ... 24 before it.
//
// Layout: bit b of word i of row y is cell x = 64 i + b, the words of a row
// side by side (GetRowWords() of them), the rows one after another; the bits
// past the width hold 25 and never change, since those cells never live.
#pragma once

#include "core/playfield.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CBitAges
{
public:
    static constexpr int kPlanes = 5;

    // A field of width x height empty cells (age 25); a side of 0 (or less)
    // gives a field with no cells. Throws std::bad_alloc when the memory
    // can't be had.
    CBitAges(std::int32_t width, std::int32_t height);

    [[nodiscard]] std::int32_t GetWidth() const { return m_nWidth; }
    [[nodiscard]] std::int32_t GetHeight() const { return m_nHeight; }
    [[nodiscard]] std::int32_t GetRowWords() const { return m_nRowWords; }

    // Sets the ages of row y (0 <= y < height) to the byte states of `cells`
    // (width states, each 0 ... 25).
    void LoadRow(std::int32_t y, const CellState* cells);
    // Copies the ages of row y into row y of `into`, of this one's size.
    void CopyRowTo(CBitAges& into, std::int32_t y) const;
    // Writes the ages of row y as byte states into `cells` (width bytes).
    void WriteRow(std::int32_t y, CellState* cells) const;
    // The age of cell (x, y), which must lie inside.
    [[nodiscard]] CellState GetAge(std::int32_t x, std::int32_t y) const;

    // The most generations one pass ages by.
    static constexpr int kMaxGenerations = 16;
    // The most generations whose fading flags a pass finds at once for the
    // most part (core/bit_ages.cpp), by the counter for the rest.
    static constexpr int kQuickFlagGenerations = 13;

    // Ages row y by one generation whose live cells are `alive`
    // (GetRowWords() words, the bits past the width clear); returns whether
    // a cell faded (was 12 ... 24 and is not alive). Calls for other rows
    // may run at the same time.
    bool AdvanceRow(std::int32_t y, const std::uint64_t* alive)
    {
        return AdvanceRowBy(y, &alive, 1) != 0;
    }
    // Ages row y by `generations` generations (1 ... kMaxGenerations) one
    // after another, the live cells of the j-th at alive[j], reading and
    // writing the planes once; bit j of the result is the j-th's fading flag.
    // Without `flags` the same ages come a shorter way, with no flag (0): for
    // a caller that knows them already.
    std::uint32_t AdvanceRowBy(std::int32_t y, const std::uint64_t* const* alive, int generations,
                               bool flags = true);

private:
    [[nodiscard]] std::size_t WordIndex(std::int32_t y, int plane) const
    {
        return static_cast<std::size_t>(plane) * m_nPlaneWords +
               static_cast<std::size_t>(y) * static_cast<std::size_t>(m_nRowWords);
    }

    std::int32_t m_nWidth = 0;
    std::int32_t m_nHeight = 0;
    std::int32_t m_nRowWords = 0;
    std::size_t m_nPlaneWords = 0;      // words of one plane
    std::vector<std::uint64_t> m_words; // plane 0, then plane 1, ...
};
