/*
 * Turns a palettised picture into 32-bit pixels at another size, either by picking the nearest
 * source pixel or by blending up to four of them. Each constructor works out the horizontal
 * mapping once for the visible columns; Rows then works out the vertical mapping row by row and
 * looks up palette colours as it writes. Rows changes no member, so bands can share one scaler as
 * long as their row ranges do not overlap. The SSE2 paths give the same pixels as the portable
 * ones.
 */
#include "platform/base/bitmap_scalers.h"

#include <cstring>

namespace
{

// The bilinear pixel of one column between the rows upper and lower.
inline std::uint32_t LinearPixel(const std::uint32_t* pal, const BYTE* upper, const BYTE* lower,
                                 const CLinearScaler::Sample& column, std::uint32_t rowWeight)
{
    // Blends palette colours, not indices, along each row first and then between the rows. Every
    // Lerp256 drops its fraction, so RowsSse2 has to keep this order to give identical pixels.
    const std::uint32_t a =
        Lerp256(pal[upper[column.first]], pal[upper[column.second]], column.weight);
    const std::uint32_t b =
        Lerp256(pal[lower[column.first]], pal[lower[column.second]], column.weight);
    return Lerp256(a, b, rowWeight);
}

} // namespace

CIndexedPixels IndexedPixelsOf(const CDibSection& bitmap, const std::uint32_t* palette)
{
    // A DIB stores its rows bottom-up.
    const std::ptrdiff_t stride = bitmap.Stride();
    // Starts at the last stored row and steps backwards: with height 3 and stride 8, top is 16
    // bytes into the bits and row 2 lands on byte 0. The result points into the bitmap, which must
    // outlive it.
    return {bitmap.Bits() + std::ptrdiff_t(bitmap.Height() - 1) * stride, -stride, bitmap.Width(),
            bitmap.Height(), palette};
}

// ---- Nearest-neighbour ------------------------------------------------------

CNearestScaler::CNearestScaler(const CIndexedPixels& source, const CRect& dest,
                               const CRect& visible)
    : m_source(source), m_dest(dest), m_visible(visible), m_columns(std::size_t(visible.Width()))
{
    const std::int64_t sw = source.width;
    const std::int64_t dw = dest.Width();
    // Integer form of floor((j + 0.5) * sw / dw), doubled to avoid the half. With sw 2 and dw 5
    // the columns become 0, 0, 1, 1, 1. As visible lies inside dest, j stays below dw and the
    // result below sw.
    for (int x = visible.left; x < visible.right; ++x)
        m_columns[std::size_t(x - visible.left)] =
            std::uint32_t((2 * std::int64_t(x - dest.left) + 1) * sw / (2 * dw));
}

void CNearestScaler::Rows(const CPixelBuffer& target, int first, int last, PixelPath path) const
{
    const std::int64_t sh = m_source.height;
    const std::int64_t dh = m_dest.Height();
    const std::uint32_t* pal = m_source.palette;
    const std::uint32_t* map = m_columns.data();
    const int count = m_visible.Width();
    [[maybe_unused]] const bool sse2 = BRIMORA_SSE2 && path == PixelPath::Sse2;
    // Kept per call, so a band copies from rows it wrote itself and never from one that another
    // thread may still be writing.
    std::int64_t previousRow = -1;
    std::uint32_t* previousOut = nullptr;
    for (int y = first; y < last; ++y)
    {
        const std::int64_t sy = (2 * std::int64_t(y - m_dest.top) + 1) * sh / (2 * dh);
        std::uint32_t* out = target.bits + std::ptrdiff_t(y) * target.stride + m_visible.left;
        if (y != first && sy == previousRow)
        {
            // Enlarged rows repeat: copy the line made for the row above.
            std::memcpy(out, previousOut, std::size_t(count) * 4);
            continue;
        }
        const BYTE* row = m_source.top + std::ptrdiff_t(sy) * m_source.stride;
        const auto at = [pal, row, map](int j) { return pal[row[map[j]]]; };
        int i = 0;
#if BRIMORA_SSE2
        if (sse2)
        {
            // Streaming stores: the frame is written once and read later by
            // the screen, it need not go through the cache.
            for (; i < count && (reinterpret_cast<std::uintptr_t>(out + i) & 15) != 0; ++i)
                out[i] = at(i);
            // The streaming store needs a 16-byte aligned address, which the loop above reaches
            // pixel by pixel. _mm_set_epi32 lists the highest lane first, so pixel i goes to the
            // lowest address.
            for (; i + 4 <= count; i += 4)
                _mm_stream_si128(
                    reinterpret_cast<__m128i*>(out + i),
                    _mm_set_epi32(int(at(i + 3)), int(at(i + 2)), int(at(i + 1)), int(at(i))));
        }
#endif
        for (; i + 4 <= count; i += 4)
        {
            out[i] = at(i);
            out[i + 1] = at(i + 1);
            out[i + 2] = at(i + 2);
            out[i + 3] = at(i + 3);
        }
        for (; i < count; ++i)
            out[i] = at(i);
        previousRow = sy;
        previousOut = out;
    }
#if BRIMORA_SSE2
    // Streamed stores are ordered before the band reports done.
    if (sse2)
        _mm_sfence();
#endif
}

// ---- Bilinear ---------------------------------------------------------------

CLinearScaler::Sample CLinearScaler::SampleAt(std::int64_t j, std::int64_t n, std::int64_t s)
{
    // 16.16 fixed-point position of the sample in pixel-centre coordinates.
    const std::int64_t u = ((2 * j + 1) * s * 32768) / n - 32768;
    // With s 2 and n 4, u runs -16384, 16384, 49152, 81920: pixel 0 takes the left edge, 1 and 2
    // blend both source pixels with weights 64 and 192, and 3 takes the right edge.
    if (u <= 0)
        return Sample{0, 0, 0};
    const std::int64_t whole = u >> 16;
    // From the last pixel centre on there is no right neighbour; naming the last pixel twice with
    // weight 0 keeps second in range, also when s is 1.
    if (whole >= s - 1)
        return Sample{int(s - 1), int(s - 1), 0};
    return Sample{int(whole), int(whole + 1), std::uint32_t((u >> 8) & 0xff)};
}

CLinearScaler::CLinearScaler(const CIndexedPixels& source, const CRect& dest, const CRect& visible)
    : m_source(source), m_dest(dest), m_visible(visible), m_columns(std::size_t(visible.Width()))
{
    for (int x = visible.left; x < visible.right; ++x)
        m_columns[std::size_t(x - visible.left)] =
            SampleAt(x - dest.left, dest.Width(), source.width);
#if BRIMORA_SSE2
    m_weights.resize(m_columns.size());
    // The multiplication copies the weight into four 16-bit lanes, one per channel, without
    // carries as it is at most 255. One 128-bit load then covers two neighbouring pixels.
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        m_weights[i] = m_columns[i].weight * 0x0001000100010001ull;
#endif
}

void CLinearScaler::Rows(const CPixelBuffer& target, int first, int last, PixelPath path) const
{
#if BRIMORA_SSE2
    if (path == PixelPath::Sse2)
    {
        RowsSse2(target, first, last);
        return;
    }
#endif
    (void)path;
    RowsPortable(target, first, last);
}

void CLinearScaler::RowsPortable(const CPixelBuffer& target, int first, int last) const
{
    const std::uint32_t* pal = m_source.palette;
    const Sample* col = m_columns.data();
    const int count = m_visible.Width();
    for (int y = first; y < last; ++y)
    {
        const Sample rows = SampleAt(y - m_dest.top, m_dest.Height(), m_source.height);
        const BYTE* upper = m_source.top + std::ptrdiff_t(rows.first) * m_source.stride;
        const BYTE* lower = m_source.top + std::ptrdiff_t(rows.second) * m_source.stride;
        std::uint32_t* out = target.bits + std::ptrdiff_t(y) * target.stride + m_visible.left;
        for (int i = 0; i < count; ++i)
            out[i] = LinearPixel(pal, upper, lower, col[i], rows.weight);
    }
}

#if BRIMORA_SSE2
void CLinearScaler::RowsSse2(const CPixelBuffer& target, int first, int last) const
{
    const std::uint32_t* pal = m_source.palette;
    const Sample* col = m_columns.data();
    const int count = m_visible.Width();
    const auto lerp16 = [](__m128i a, __m128i b, __m128i f)
    {
        // The two products add up to at most 255 * 256 = 65280, so they fit unsigned 16-bit lanes,
        // and the shift truncates just as Lerp256 does.
        const __m128i g = _mm_sub_epi16(_mm_set1_epi16(256), f);
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, g), _mm_mullo_epi16(b, f)), 8);
    };
    const __m128i zero = _mm_setzero_si128();
    for (int y = first; y < last; ++y)
    {
        const Sample rows = SampleAt(y - m_dest.top, m_dest.Height(), m_source.height);
        const BYTE* upper = m_source.top + std::ptrdiff_t(rows.first) * m_source.stride;
        const BYTE* lower = m_source.top + std::ptrdiff_t(rows.second) * m_source.stride;
        std::uint32_t* out = target.bits + std::ptrdiff_t(y) * target.stride + m_visible.left;
        int i = 0;
        const __m128i fy = _mm_set1_epi16(short(rows.weight));
        // Holds i by reference, so each call reads the four columns of the current step.
        const auto gather = [pal, col, &i](const BYTE* row, bool second)
        {
            const auto at = [&](int j)
            { return int(pal[row[second ? col[i + j].second : col[i + j].first]]); };
            return _mm_set_epi32(at(3), at(2), at(1), at(0));
        };
        for (; i + 4 <= count; i += 4)
        {
            const __m128i fxLo =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_weights.data() + i));
            const __m128i fxHi =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_weights.data() + i + 2));
            const __m128i a = gather(upper, false);
            const __m128i b = gather(upper, true);
            const __m128i c = gather(lower, false);
            const __m128i d = gather(lower, true);
            // The low halves hold pixels i and i + 1, the high halves i + 2 and i + 3, matching
            // fxLo and fxHi.
            const __m128i topLo =
                lerp16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), fxLo);
            const __m128i topHi =
                lerp16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), fxHi);
            const __m128i bottomLo =
                lerp16(_mm_unpacklo_epi8(c, zero), _mm_unpacklo_epi8(d, zero), fxLo);
            const __m128i bottomHi =
                lerp16(_mm_unpackhi_epi8(c, zero), _mm_unpackhi_epi8(d, zero), fxHi);
            // The lanes are at most 255 here, so the saturating pack clips nothing.
            _mm_storeu_si128(
                reinterpret_cast<__m128i*>(out + i),
                _mm_packus_epi16(lerp16(topLo, bottomLo, fy), lerp16(topHi, bottomHi, fy)));
        }
        for (; i < count; ++i)
            out[i] = LinearPixel(pal, upper, lower, col[i], rows.weight);
    }
}
#endif
