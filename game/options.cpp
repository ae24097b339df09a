// The user options value: its record, the record's scrambling, its limits and
// the comparison of two values.
#include "game/options.h"

#include <cstdlib>
#include <memory>

namespace
{
// XOR key of the stored record: every whole 32-bit word is XORed with it on
// the way into the profile and again on the way out. Records written by one
// build are read by another only while this stays the same.
constexpr std::uint32_t kOptionsMask = 0x5A3C96E1U;

struct FreeDeleter
{
    void operator()(BYTE* p) const { std::free(p); }
};
} // namespace

void ScrambleBlob(BYTE* data, UINT length)
{
    const UINT words = length / 4;
    for (UINT i = 0; i < words; ++i)
        for (UINT b = 0; b < 4; ++b)
            data[4 * i + b] ^= static_cast<BYTE>(kOptionsMask >> (8 * b));
}

std::int32_t COptions::SeedDraws(std::int32_t cells) const
{
    if (m_nDensity == 0)
        return cells / 20;
    if (m_nDensity == 1)
        return cells / 8;
    return cells;
}

CStagnationMode COptions::StagnationMode() const
{
    switch (m_nStagnationMode)
    {
    case static_cast<std::int32_t>(CStagnationMode::Stop):
        return CStagnationMode::Stop;
    case static_cast<std::int32_t>(CStagnationMode::Restart):
        return CStagnationMode::Restart;
    default:
        return CStagnationMode::Continue;
    }
}

void COptions::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        Store(ar);
    else
        Load(ar);
}

void COptions::Store(CArchive& ar) const
{
    ar << BYTE{1};
    ar << m_nWidth << m_nHeight;
    ar << static_cast<BYTE>(m_nDensity) << static_cast<BYTE>(m_nStagnationMode);
    ar << m_bAntialias;
    ar << m_nCellRadius << m_nInterval;
    ar << BYTE{m_nXZoom};
    ar << m_bDrawGrid << m_bDrawAxisValues;
    ar << m_nRestartDelay;
    ar << m_bDrawAsBitmap;
}

void COptions::Load(CArchive& ar)
{
    BYTE version = 0;
    ar >> version;
    ar >> m_nWidth;
    ar >> m_nHeight;
    BYTE enumeration = 0;
    ar >> enumeration;
    if (kOptionLimits.density.Contains(enumeration))
        m_nDensity = enumeration;
    ar >> enumeration;
    if (kOptionLimits.stagnationMode.Contains(enumeration))
        m_nStagnationMode = enumeration;
    ar >> m_bAntialias;
    ar >> m_nCellRadius;
    ar >> m_nInterval;
    ar >> m_nXZoom;
    ar >> m_bDrawGrid;
    ar >> m_bDrawAxisValues;
    ar >> m_nRestartDelay;
    ar >> m_bDrawAsBitmap;
}

std::vector<BYTE> COptions::Record() const
{
    CMemFile file(1024);
    CArchive ar(&file, CArchive::store, 4096);
    Store(ar);
    ar.Close();
    const auto length = static_cast<std::size_t>(file.GetLength());
    const std::unique_ptr<BYTE, FreeDeleter> data(file.Detach());
    return {data.get(), data.get() + length};
}

std::vector<BYTE> COptions::StoredRecord() const
{
    std::vector<BYTE> bytes = Record();
    ScrambleBlob(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

void COptions::LoadStoredRecord(const BYTE* data, UINT length)
{
    const COptions earlier = *this;
    std::vector<BYTE> block(data, data + length);
    ScrambleBlob(block.data(), length);
    try
    {
        // The file only borrows the block (grow size 0, never freed by it).
        CMemFile file(block.data(), length, 0);
        CArchive ar(&file, CArchive::load, 4096);
        Serialize(ar);
        ar.Close();
        file.Detach();
    }
    catch (const CArchiveException&)
    {
        // A short record: what was read stays, the rest as it was.
    }
    KeepInLimits(earlier);
}

void COptions::KeepInLimits(const COptions& earlier)
{
    const COptionLimits& limits = kOptionLimits;
    // The size and the drawing mode are one set: a refused width or height
    // takes the drawing mode back with it, so that a field of the earlier size
    // is not drawn as a bitmap it was never meant for.
    const COptionRange side = limits.Side(m_bDrawAsBitmap);
    if (!side.Contains(m_nWidth) || !side.Contains(m_nHeight))
    {
        m_nWidth = earlier.m_nWidth;
        m_nHeight = earlier.m_nHeight;
        m_bDrawAsBitmap = earlier.m_bDrawAsBitmap;
    }
    if (!limits.cellRadius.Contains(m_nCellRadius))
        m_nCellRadius = earlier.m_nCellRadius;
    if (!limits.interval.Contains(m_nInterval))
        m_nInterval = earlier.m_nInterval;
    if (!limits.xZoom.Contains(m_nXZoom))
        m_nXZoom = earlier.m_nXZoom;
    if (!limits.restartDelay.Contains(m_nRestartDelay))
        m_nRestartDelay = earlier.m_nRestartDelay;
}

COptionsChange ChangeBetween(const COptions& before, const COptions& after)
{
    COptionsChange change;
    change.bNewGame = before.m_nWidth != after.m_nWidth || before.m_nHeight != after.m_nHeight ||
                      before.m_nDensity != after.m_nDensity ||
                      before.m_bDrawAsBitmap != after.m_bDrawAsBitmap;
    change.bTimer = before.m_nInterval != after.m_nInterval;
    change.bRedraw = before.m_nCellRadius != after.m_nCellRadius ||
                     before.m_bAntialias != after.m_bAntialias ||
                     before.m_nXZoom != after.m_nXZoom || before.m_bDrawGrid != after.m_bDrawGrid ||
                     before.m_bDrawAxisValues != after.m_bDrawAxisValues;
    return change;
}
