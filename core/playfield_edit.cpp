// Edits of the current generation: single cells, the whole field, and the
// mirror brought back in line with the cells.
#include "core/playfield.h"

#include <algorithm>
#include <cstring>

namespace
{

// The mirror never holds 25: an empty cell shows the white of state 24.
constexpr BYTE MirrorPixel(CellState s)
{
    return s > kCellLastFading ? kCellLastFading : s;
}

} // namespace

CellState CPlayfield::SetCell(int x, int y, CellState s)
{
    CellState& cell = m_current[std::size_t(y)][x];
    const CellState before = cell;
    if (before == s)
        return before;
    cell = s;
    if (m_hBitmap != nullptr)
        m_bitmapRows[std::size_t(y)][x] = MirrorPixel(s);
    if (before == kCellAlive)
        --m_nPopulation;
    else if (s == kCellAlive)
        ++m_nPopulation;
    // The history's last entry is the population of the generation shown.
    if (!m_history.empty())
        m_history.back() = m_nPopulation;
    m_nMaxPopulation = std::max(m_nMaxPopulation, m_nPopulation);
    return before;
}

void CPlayfield::ClearCells()
{
    for (CellState* row : m_current)
        std::fill_n(row, std::max(m_nWidth, 0), kCellEmpty);
    if (m_hBitmap != nullptr)
        for (BYTE* row : m_bitmapRows)
            std::memset(row, kCellLastFading, std::size_t(m_nWidth));
    m_nPopulation = 0;
    if (!m_history.empty())
        m_history.back() = 0;
}

void CPlayfield::SyncBitmap()
{
    if (m_hBitmap == nullptr)
        return;
    for (int y = 0; y < m_nHeight; ++y)
    {
        const CellState* cells = m_current[std::size_t(y)];
        BYTE* pixels = m_bitmapRows[std::size_t(y)];
        for (int x = 0; x < m_nWidth; ++x)
            pixels[x] = MirrorPixel(cells[x]);
    }
}
