#include "core/playfield.h"

bool CPlayfield::IsAliveAt(int x, int y) const
{
    return x >= 0 && x < m_nWidth && y >= 0 && y < m_nHeight && m_current[y][x] == kCellAlive;
}

int CPlayfield::CountNeighbours(int x, int y) const
{
    return IsAliveAt(x - 1, y - 1) + IsAliveAt(x, y - 1) + IsAliveAt(x + 1, y - 1) +
           IsAliveAt(x - 1, y) + IsAliveAt(x + 1, y) + IsAliveAt(x - 1, y + 1) +
           IsAliveAt(x, y + 1) + IsAliveAt(x + 1, y + 1);
}

CellState CPlayfield::NextState(int x, int y, int n, bool& fading)
{
    const CellState s = m_current[y][x];
    if (s == kCellAlive)
    {
        if (n == 2 || n == 3)
        {
            ++m_nPopulation;
            return kCellAlive;
        }
        return 1;
    }
    if (n == 3)
    {
        ++m_nPopulation;
        return kCellAlive;
    }
    if (s == kCellEmpty)
        return kCellEmpty;
    if (s >= kCellFadingFlagFrom)
        fading = true;
    return static_cast<CellState>(s + 1);
}

bool CPlayfield::Step()
{
    bool fading = false;
    m_nPopulation = 0;
    if (m_nWidth > 0 && m_nHeight > 0)
    {
        for (int y = 0; y < m_nHeight; ++y)
            for (int x = 0; x < m_nWidth; ++x)
                m_next[y][x] = NextState(x, y, CountNeighbours(x, y), fading);
    }
    ++m_nGeneration;
    if (m_nPopulation > m_nMaxPopulation)
        m_nMaxPopulation = m_nPopulation;
    m_history.push_back(m_nPopulation);
    return fading;
}
