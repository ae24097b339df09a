// Scaling of an 8-bit palettised picture (the playfield's DIB mirror) into a
// premultiplied 32-bit pixel buffer, the two ways Direct2D's DrawBitmap
// samples it:
// - nearest-neighbour: destination pixel j takes the source pixel under its
//   centre, column floor((j + 0.5) * sw / dw);
// - bilinear: destination pixel j samples the source at
//   (j + 0.5) * sw / dw - 0.5 in pixel-centre coordinates, positions beyond
//   the outer pixel centres take the edge pixels; weights have 8 bits.
// A scaler is made once per drawing (it lays out the columns) and then writes
// bands of rows; bands of one scaler may run on several threads at once, as
// they write disjoint rows.
#pragma once

#include "platform/base/dib.h"
#include "platform/base/geometry.h"
#include "platform/base/pixel_blend.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// An 8-bit palettised picture: pixel (x, y), y counted from the top, is
// palette[top[y * stride + x]]. The stride is negative for a bottom-up DIB.
struct CIndexedPixels
{
    const BYTE* top = nullptr;
    std::ptrdiff_t stride = 0; // bytes from a row to the one below it
    int width = 0;
    int height = 0;
    const std::uint32_t* palette = nullptr; // 256 premultiplied pixels
};

// The picture of a DIB with the premultiplied palette `palette`.
[[nodiscard]] CIndexedPixels IndexedPixelsOf(const CDibSection& bitmap,
                                             const std::uint32_t* palette);

// Both scalers take the picture (non-empty), the rectangle it is scaled to
// (`dest`, non-empty, in buffer pixels, it may reach outside the buffer) and
// the part of it to write (`visible`, non-empty, inside dest and inside the
// buffer Rows writes to). Rows(target, first, last) writes the rows
// first ... last - 1 of `visible`; the picture and palette must outlive the
// scaler.
class CNearestScaler
{
public:
    CNearestScaler(const CIndexedPixels& source, const CRect& dest, const CRect& visible);
    void Rows(const CPixelBuffer& target, int first, int last,
              PixelPath path = kBestPixelPath) const;

private:
    CIndexedPixels m_source;
    CRect m_dest;
    CRect m_visible;
    std::vector<std::uint32_t> m_columns; // source column of each visible column
};

class CLinearScaler
{
public:
    CLinearScaler(const CIndexedPixels& source, const CRect& dest, const CRect& visible);
    void Rows(const CPixelBuffer& target, int first, int last,
              PixelPath path = kBestPixelPath) const;

    // The two source pixels a destination pixel blends and the weight of the
    // second, 0 ... 255 out of 256.
    struct Sample
    {
        int first;
        int second;
        std::uint32_t weight;
    };
    // The sample of pixel j of n destination pixels over s source pixels.
    [[nodiscard]] static Sample SampleAt(std::int64_t j, std::int64_t n, std::int64_t s);

private:
    void RowsPortable(const CPixelBuffer& target, int first, int last) const;
#if BRIMORA_SSE2
    void RowsSse2(const CPixelBuffer& target, int first, int last) const;
#endif

    CIndexedPixels m_source;
    CRect m_dest;
    CRect m_visible;
    std::vector<Sample> m_columns;
#if BRIMORA_SSE2
    std::vector<std::uint64_t> m_weights; // each column's weight in four 16-bit lanes
#endif
};
