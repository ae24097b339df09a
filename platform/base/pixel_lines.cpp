/*
 * Blends one-pixel lines and rectangle outlines along the axes straight into the buffer's memory.
 * The public functions first turn coordinates into pixel indices with CentreIndex and return false
 * before a pixel is touched if the shape does not qualify, so that the caller can draw it another
 * way. Lines and antialiased outlines go through Hairline, which settles the coverage of the ends;
 * BlendRow and BlendColumn below it clip to the buffer.
 */
#include "platform/base/pixel_lines.h"

#include "platform/base/pixel_blend.h"

#include <algorithm>
#include <cmath>

namespace
{

// The coverage QPainter's stroke gives a pixel cut in the middle by a flat end.
constexpr std::uint32_t kHalfCoverage = 127;

// The index k of a pixel-centre coordinate k + 0.5; false for anything else.
bool CentreIndex(double v, int& k)
{
    const double f = v - 0.5;
    // The negated comparison also rejects NaN, and the bound keeps the cast to int in range. 12.5
    // gives k = 12; 12.25 leaves f = 11.75 and fails.
    if (!(std::fabs(f) < 1.0e8) || f != std::floor(f))
        return false;
    k = static_cast<int>(f);
    return true;
}

// Pixels x0 ... x1 (inclusive) of row y.
void BlendRow(CPixelBuffer& b, int y, int x0, int x1, std::uint32_t colour)
{
    if (y < 0 || y >= b.height)
        return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, b.width - 1);
    BlendCoveredSpan(b.bits + std::ptrdiff_t(y) * b.stride + x0, x1 - x0 + 1, colour, 255);
}

// Pixels y0 ... y1 (inclusive) of column x.
void BlendColumn(CPixelBuffer& b, int x, int y0, int y1, std::uint32_t colour)
{
    if (x < 0 || x >= b.width)
        return;
    y0 = std::max(y0, 0);
    y1 = std::min(y1, b.height - 1);
    if (y0 > y1)
        return;
    // Source-over with a premultiplied colour: the pixel keeps the share 255 - alpha of itself, so
    // alpha 255 replaces it.
    const std::uint32_t keep = 255u - (colour >> 24);
    std::uint32_t* p = b.bits + std::ptrdiff_t(y0) * b.stride + x;
    for (int y = y0; y <= y1; ++y, p += b.stride)
        *p = colour + ByteMul(*p, keep);
}

// The pixel line along row (horizontal) or column `fixed` between the pixel
// centres a and b, a < b.
void Hairline(CPixelBuffer& buf, bool horizontal, int fixed, int a, int b, std::uint32_t colour,
              bool antialiased)
{
    const auto span = [&](int from, int to, std::uint32_t c)
    {
        if (horizontal)
            BlendRow(buf, fixed, from, to, c);
        else
            BlendColumn(buf, fixed, from, to, c);
    };
    if (!antialiased)
    {
        // The lower end pixel is left out whichever way round the caller gave the ends: 2.5 to 5.5
        // sets pixels 3, 4 and 5.
        span(a + 1, b, colour);
        return;
    }
    // Scaling a premultiplied colour scales its alpha too, so the end pixels keep correspondingly
    // more background.
    const std::uint32_t half = ByteMul(colour, kHalfCoverage);
    span(a, a, half);
    span(a + 1, b - 1, colour);
    span(b, b, half);
}

} // namespace

bool DrawPixelAlignedLine(CPixelBuffer& buffer, double x1, double y1, double x2, double y2,
                          float strokeWidth, std::uint32_t colour, bool antialiased)
{
    int ix1 = 0, iy1 = 0, ix2 = 0, iy2 = 0;
    if (strokeWidth != 1.0f || buffer.bits == nullptr || !CentreIndex(x1, ix1) ||
        !CentreIndex(y1, iy1) || !CentreIndex(x2, ix2) || !CentreIndex(y2, iy2))
        return false;
    if (iy1 == iy2 && ix1 != ix2)
        Hairline(buffer, true, iy1, std::min(ix1, ix2), std::max(ix1, ix2), colour, antialiased);
    else if (ix1 == ix2 && iy1 != iy2)
        Hairline(buffer, false, ix1, std::min(iy1, iy2), std::max(iy1, iy2), colour, antialiased);
    else
        return false;
    return true;
}

// Repeats the geometric test of DrawPixelAlignedLine, so the two must change together. It sees no
// buffer and cannot tell whether bits is null.
bool IsPixelAlignedLine(double x1, double y1, double x2, double y2, float strokeWidth)
{
    int ix1 = 0, iy1 = 0, ix2 = 0, iy2 = 0;
    if (strokeWidth != 1.0f || !CentreIndex(x1, ix1) || !CentreIndex(y1, iy1) ||
        !CentreIndex(x2, ix2) || !CentreIndex(y2, iy2))
        return false;
    return (iy1 == iy2 && ix1 != ix2) || (ix1 == ix2 && iy1 != iy2);
}

bool DrawPixelAlignedRectangle(CPixelBuffer& buffer, double left, double top, double right,
                               double bottom, float strokeWidth, std::uint32_t colour,
                               bool antialiased)
{
    int l = 0, t = 0, r = 0, b = 0;
    // The size test also turns away reversed edges, whose difference is negative. CentreIndex
    // bounds the indices, so the subtraction cannot overflow.
    if (strokeWidth != 1.0f || buffer.bits == nullptr || !CentreIndex(left, l) ||
        !CentreIndex(top, t) || !CentreIndex(right, r) || !CentreIndex(bottom, b) || r - l < 2 ||
        b - t < 2)
        return false;
    if (antialiased)
    {
        Hairline(buffer, true, t, l, r, colour, true);
        Hairline(buffer, false, r, t, b, colour, true);
        Hairline(buffer, true, b, l, r, colour, true);
        Hairline(buffer, false, l, t, b, colour, true);
        return true;
    }
    BlendRow(buffer, t, l, r, colour);
    // The columns leave out the corner rows, which the two BlendRow calls cover; otherwise a
    // translucent colour would be blended twice there.
    BlendColumn(buffer, l, t + 1, b - 1, colour);
    BlendColumn(buffer, r, t + 1, b - 1, colour);
    BlendRow(buffer, b, l, r, colour);
    return true;
}
