// For the Life 1.05 and 1.06 readers: their first line, and the box of their
// cells. Both formats place cells by coordinates that may be negative, so
// the box is only known at the text's end: each reader makes a first pass
// that finds the box (and every refusal) and a second that sets the cells,
// so that the grid is all the memory taken, whatever the text repeats.
#pragma once

#include "patterns/text_pattern.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

// The position of the line after the first one, which must be "#Life
// <version>" (after blank lines and a UTF-8 byte-order mark). Refuses
// another version, naming it, and a text without such a line.
[[nodiscard]] std::size_t ReadLifeFirstLine(std::string_view text, std::string_view version);

// The column and row that make up the whole of `line` (a part of `text`):
// two decimal integers of 32 bits, each with an optional sign, separated by
// spaces or tabs. Refuses at the first byte that does not fit, `owner` naming
// whose they are ("a cell's": "a cell's row expected").
[[nodiscard]] std::array<std::int32_t, 2>
ReadLifeColumnAndRow(std::string_view text, std::string_view line, std::string_view owner);

// The live cells' box as the cells come; refused at the first cell that
// takes a side past kMaxPatternSide.
class CLifeCellBox
{
public:
    // Takes in cell (x, y), found at byte `at` of `text`.
    void Add(std::string_view text, std::size_t at, std::int64_t x, std::int64_t y);
    [[nodiscard]] bool IsEmpty() const { return m_nRight < m_nLeft; }
    // Sizes the pattern's box, and its grid to the box's rows (all empty).
    void SizePattern(CTextPattern& pattern) const;
    // Sets cell (x, y), which Add took in, alive in the pattern SizePattern
    // sized.
    void SetAlive(CTextPattern& pattern, std::int64_t x, std::int64_t y) const
    {
        const auto column = static_cast<std::size_t>(x - m_nLeft);
        pattern.GetRow(static_cast<std::size_t>(y - m_nTop))[column / 64] |= std::uint64_t{1}
                                                                             << (column % 64);
    }

private:
    std::int64_t m_nLeft = std::numeric_limits<std::int64_t>::max();
    std::int64_t m_nTop = std::numeric_limits<std::int64_t>::max();
    std::int64_t m_nRight = std::numeric_limits<std::int64_t>::min();
    std::int64_t m_nBottom = std::numeric_limits<std::int64_t>::min();
};
