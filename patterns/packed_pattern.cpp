#include "patterns/packed_pattern.h"

#include <algorithm>
#include <cstddef>

void StampPattern(const CTextPattern& pattern, CBitLife& life, std::int32_t left, std::int32_t top)
{
    const std::size_t rows =
        std::min(pattern.GetRowCount(), static_cast<std::size_t>(std::max(pattern.m_nHeight, 0)));
    const auto width = static_cast<std::size_t>(std::max(pattern.m_nWidth, 0));
    const std::size_t words = std::min(kPatternRowWords, (width + 63) / 64);
    // Both grids put cell x in bit x % 64 of word x / 64: a box word lands in
    // two field words, shifted by the offset's remainder.
    const auto firstWord = static_cast<std::size_t>(left / 64);
    const int shift = left % 64;
    const auto fieldWords = static_cast<std::size_t>(life.GetRowWords());
    for (std::size_t y = 0; y < rows; ++y)
    {
        const std::uint64_t* bits = pattern.GetRow(y);
        std::uint64_t* row = life.GetRow(top + static_cast<std::int32_t>(y));
        for (std::size_t w = 0; w < words; ++w)
        {
            const std::uint64_t word = bits[w];
            if (word == 0)
                continue;
            row[firstWord + w] |= word << shift;
            // The cells shifted out go to the next word, which exists unless
            // none are (the box fits the field).
            if (shift != 0 && firstWord + w + 1 < fieldWords)
                row[firstWord + w + 1] |= word >> (64 - shift);
        }
    }
    life.CountPopulation();
}

CBitLife BuildTextPatternBitLife(const CTextPattern& pattern, const CPatternPlacement& placement)
{
    CBitLife life(placement.nWidth, placement.nHeight);
    life.SetRule(pattern.m_rule);
    life.SetTopology(pattern.m_topology);
    StampPattern(pattern, life, placement.nLeft, placement.nTop);
    return life;
}
