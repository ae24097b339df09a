// The user options: their stored record, its scrambling, and loading and
// saving through the application profile.
#include "game/child_view.h"

#include "game/option_limits.h"
#include "platform/base/archive.h"
#include "platform/qt/qt_profile.h"

#include <cstdlib>
#include <memory>

namespace
{
// XOR key of the stored record: every whole 32-bit word is XORed with it on
// the way into the profile and again on the way out. Records written by one
// build are read by another only while this stays the same.
constexpr std::uint32_t kOptionsMask = 0x5A3C96E1U;

constexpr UINT kMaxRecordBytes = 65536;

const QString kSection = QStringLiteral("Settings");
const QString kUserOptions = QStringLiteral("Useroptions");

// The numeric option fields that the record reader takes as they stand.
struct NumericOptions
{
    std::int32_t width, height, cellRadius, interval, restartDelay;
    std::uint8_t xZoom;
    bool bDrawAsBitmap;
};

NumericOptions NumericOptionsOf(const CChildView& view)
{
    return {view.m_nWidth,        view.m_nHeight, view.m_nCellRadius,  view.m_nInterval,
            view.m_nRestartDelay, view.m_nXZoom,  view.m_bDrawAsBitmap};
}

// A damaged or hand-edited record must not hand the game sizes, periods or
// radii that the options dialog would never allow: such a field keeps the
// value it had before loading (its default, as loading runs once, at window
// creation), just as the reader does for the two enumerations. The size and
// the drawing mode are one set: a refused width or height takes the drawing
// mode back with it, so that a field of the earlier size is not drawn as a
// bitmap it was never meant for.
void KeepEarlierValuesOfOutOfRangeFields(CChildView& view, const NumericOptions& earlier)
{
    const COptionLimits& limits = kOptionLimits;
    const COptionRange side = limits.Side(view.m_bDrawAsBitmap);
    if (!side.Contains(view.m_nWidth) || !side.Contains(view.m_nHeight))
    {
        view.m_nWidth = earlier.width;
        view.m_nHeight = earlier.height;
        view.m_bDrawAsBitmap = earlier.bDrawAsBitmap;
    }
    if (!limits.cellRadius.Contains(view.m_nCellRadius))
        view.m_nCellRadius = earlier.cellRadius;
    if (!limits.interval.Contains(view.m_nInterval))
        view.m_nInterval = earlier.interval;
    if (!limits.xZoom.Contains(view.m_nXZoom))
        view.m_nXZoom = earlier.xZoom;
    if (!limits.restartDelay.Contains(view.m_nRestartDelay))
        view.m_nRestartDelay = earlier.restartDelay;
}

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

void CChildView::SerializeOptions(CArchive& ar)
{
    if (ar.IsStoring())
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
        return;
    }

    // Each field is assigned as soon as it is read, so a short record keeps
    // what it holds and leaves the rest as it was.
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

void CChildView::LoadOptions()
{
    const NumericOptions earlier = NumericOptionsOf(*this);
    try
    {
        std::unique_ptr<BYTE[]> data;
        UINT bytes = 0;
        if (!m_services.profile.GetProfileBinary(kSection, kUserOptions, data, bytes))
            AfxThrowArchiveException(CArchiveException::genericException);
        ScrambleBlob(data.get(), bytes);
        // The file only borrows the block (grow size 0, never freed by it);
        // `data` frees it on every way out.
        CMemFile file(data.get(), bytes, 0);
        CArchive ar(&file, CArchive::load, 4096);
        SerializeOptions(ar);
        ar.Close();
        file.Detach();
    }
    catch (const CArchiveException&)
    {
        // Missing or short record: what was read stays, the rest keeps its
        // defaults. Nothing to report.
    }
    KeepEarlierValuesOfOutOfRangeFields(*this, earlier);
}

void CChildView::SaveOptions()
{
    CMemFile file(1024);
    CArchive ar(&file, CArchive::store, 4096);
    SerializeOptions(ar);
    ar.Close();
    const auto length = file.GetLength();
    if (length > kMaxRecordBytes)
        return;
    const std::unique_ptr<BYTE, FreeDeleter> data(file.Detach());
    ScrambleBlob(data.get(), static_cast<UINT>(length));
    // A failed write leaves the options in memory as they are; nothing to do.
    (void)m_services.profile.WriteProfileBinary(kSection, kUserOptions, data.get(),
                                                static_cast<UINT>(length));
}
