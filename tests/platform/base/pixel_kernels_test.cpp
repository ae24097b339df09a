// The blend kernels and bitmap scalers over raw pixel buffers: each form of
// each kernel (portable and, where the build has it, SSE2) against a plain
// per-channel reference written from the definitions.
#include "platform/base/bitmap_scalers.h"
#include "platform/base/pixel_blend.h"

#include "support/test_dib.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

namespace
{

// ---- References -------------------------------------------------------------

std::uint32_t Channel(std::uint32_t pixel, int c)
{
    return (pixel >> (8 * c)) & 255u;
}

// v * k / 255 as the raster engine rounds it, one channel at a time: t / 255
// taken as (t + t / 256 + 128) / 256, which is off from the nearest integer
// by one now and then; the kernels must give the same, not the nearest.
std::uint32_t MulDiv255(std::uint32_t v, std::uint32_t k)
{
    const std::uint32_t t = v * k;
    return (t + (t >> 8) + 0x80) >> 8;
}

std::uint32_t ReferenceBlendOver(std::uint32_t src, std::uint32_t dst)
{
    const std::uint32_t keep = 255u - (src >> 24);
    std::uint32_t out = 0;
    for (int c = 0; c < 4; ++c)
        out |= (Channel(src, c) + MulDiv255(Channel(dst, c), keep)) << (8 * c);
    return out;
}

std::uint32_t ReferenceScale(std::uint32_t pixel, std::uint32_t k)
{
    std::uint32_t out = 0;
    for (int c = 0; c < 4; ++c)
        out |= MulDiv255(Channel(pixel, c), k) << (8 * c);
    return out;
}

std::uint32_t ReferenceLerp(std::uint32_t x, std::uint32_t y, std::uint32_t f)
{
    std::uint32_t out = 0;
    for (int c = 0; c < 4; ++c)
        out |= ((Channel(x, c) * (256 - f) + Channel(y, c) * f) >> 8) << (8 * c);
    return out;
}

// A premultiplied pixel of alpha a with channels from the generator.
std::uint32_t RandomPremultiplied(std::mt19937& random, std::uint32_t a)
{
    std::uint32_t pixel = a << 24;
    for (int c = 0; c < 3; ++c)
        pixel |= std::uint32_t(random() % (a + 1)) << (8 * c);
    return pixel;
}

std::vector<PixelPath> Paths()
{
    return {PixelPath::Portable, PixelPath::Sse2};
}

const char* Name(PixelPath path)
{
    return path == PixelPath::Portable ? "portable" : "sse2";
}

void BlendRunOn(PixelPath path, std::uint32_t* dst, const std::uint32_t* src, int n)
{
#if BRIMORA_SSE2
    if (path == PixelPath::Sse2)
    {
        BlendRunSse2(dst, src, n);
        return;
    }
#endif
    (void)path;
    BlendRunPortable(dst, src, n);
}

void BlendColourOn(PixelPath path, std::uint32_t* dst, std::uint32_t src, int n)
{
#if BRIMORA_SSE2
    if (path == PixelPath::Sse2)
    {
        BlendColourSse2(dst, src, n);
        return;
    }
#endif
    (void)path;
    BlendColourPortable(dst, src, n);
}

// ---- Pixel arithmetic ---------------------------------------------------------

TEST(PixelArithmetic, ByteMulAndLerp_MatchTheReferenceOnEveryChannelValue)
{
    for (std::uint32_t v = 0; v < 256; ++v)
        for (std::uint32_t k = 0; k < 256; ++k)
        {
            // The four channels at once, each a different value.
            const std::uint32_t pixel = v | (255 - v) << 8 | (v ^ 0x5A) << 16 | (v * 7 & 255) << 24;
            ASSERT_EQ(ByteMul(pixel, k), ReferenceScale(pixel, k)) << v << " * " << k;
        }
    for (std::uint32_t f = 0; f <= 256; ++f)
        for (const std::uint32_t x : {0u, 0xFFFFFFFFu, 0x80FF0001u, 0x12345678u})
            for (const std::uint32_t y : {0u, 0xFFFFFFFFu, 0x7F00FFFEu, 0x87654321u})
                ASSERT_EQ(Lerp256(x, y, f), ReferenceLerp(x, y, f)) << f;
}

// ---- Runs ---------------------------------------------------------------------

struct RunCase
{
    int length;
    int offset; // first destination pixel, for the alignment of vector loads
    std::uint32_t alpha;
};

std::ostream& operator<<(std::ostream& out, const RunCase& c)
{
    return out << "length " << c.length << " offset " << c.offset << " alpha " << c.alpha;
}

std::vector<RunCase> RunCases()
{
    std::vector<RunCase> cases;
    for (const int length : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 33})
        for (const int offset : {0, 1, 2, 3})
            for (const std::uint32_t alpha : {0u, 1u, 127u, 128u, 200u, 254u, 255u})
                cases.push_back({length, offset, alpha});
    return cases;
}

constexpr int kGuard = 4; // pixels on either side that must stay untouched
constexpr std::uint32_t kGuardPixel = 0xDEADBEEFu;

// A destination of 3 * kGuard + length pixels: guards, the run at `offset`
// past the first guard, guards.
std::vector<std::uint32_t> Destination(std::mt19937& random, const RunCase& c)
{
    std::vector<std::uint32_t> dst(std::size_t(c.length + 3 * kGuard), kGuardPixel);
    for (int i = 0; i < c.length; ++i)
        dst[std::size_t(kGuard + c.offset + i)] = RandomPremultiplied(random, 255 - i % 3 * 40);
    return dst;
}

void ExpectGuardsKept(const std::vector<std::uint32_t>& dst, const RunCase& c, const char* what)
{
    for (int i = 0; i < int(dst.size()); ++i)
    {
        if (i < kGuard + c.offset || i >= kGuard + c.offset + c.length)
        {
            ASSERT_EQ(dst[std::size_t(i)], kGuardPixel) << what << ' ' << c << " at " << i;
        }
    }
}

TEST(PixelRuns, BlendRun_EachPathMatchesTheReference)
{
    std::mt19937 random(1);
    for (const RunCase& c : RunCases())
    {
        std::vector<std::uint32_t> src(std::size_t(c.length));
        for (std::uint32_t& p : src)
            p = RandomPremultiplied(random, c.alpha);
        const std::vector<std::uint32_t> before = Destination(random, c);
        std::vector<std::uint32_t> expected = before;
        for (int i = 0; i < c.length; ++i)
        {
            std::uint32_t& p = expected[std::size_t(kGuard + c.offset + i)];
            p = ReferenceBlendOver(src[std::size_t(i)], p);
        }
        for (const PixelPath path : Paths())
        {
            std::vector<std::uint32_t> dst = before;
            BlendRunOn(path, dst.data() + kGuard + c.offset, src.data(), c.length);
            ExpectGuardsKept(dst, c, Name(path));
            ASSERT_EQ(dst, expected) << Name(path) << ' ' << c;
        }
    }
}

TEST(PixelRuns, BlendColourAndCoveredSpan_EachPathMatchesTheReference)
{
    std::mt19937 random(2);
    for (const RunCase& c : RunCases())
    {
        const std::uint32_t colour = RandomPremultiplied(random, c.alpha);
        const std::vector<std::uint32_t> before = Destination(random, c);
        std::vector<std::uint32_t> expected = before;
        for (int i = 0; i < c.length; ++i)
        {
            std::uint32_t& p = expected[std::size_t(kGuard + c.offset + i)];
            p = ReferenceBlendOver(colour, p);
        }
        for (const PixelPath path : Paths())
        {
            std::vector<std::uint32_t> dst = before;
            BlendColourOn(path, dst.data() + kGuard + c.offset, colour, c.length);
            ExpectGuardsKept(dst, c, Name(path));
            ASSERT_EQ(dst, expected) << Name(path) << ' ' << c;
        }
        // The covered span is the colour scaled by the coverage, blended.
        for (const std::uint8_t cover : {0, 1, 127, 128, 254, 255})
        {
            const std::uint32_t covered = ReferenceScale(colour, cover);
            std::vector<std::uint32_t> coveredExpected = before;
            for (int i = 0; i < c.length; ++i)
            {
                std::uint32_t& p = coveredExpected[std::size_t(kGuard + c.offset + i)];
                p = ReferenceBlendOver(covered, p);
            }
            std::vector<std::uint32_t> dst = before;
            BlendCoveredSpan(dst.data() + kGuard + c.offset, c.length, colour, cover);
            ASSERT_EQ(dst, coveredExpected) << c << " cover " << int(cover);
        }
    }
}

// ---- Bitmap scalers -------------------------------------------------------------

// Pixel (x, y) of the scaled picture as the scalers define it, computed per
// pixel with integers only.
std::uint32_t ReferenceNearest(const CIndexedPixels& source, const CRect& dest, int x, int y)
{
    const std::int64_t sx =
        (2 * std::int64_t(x - dest.left) + 1) * source.width / (2 * std::int64_t(dest.Width()));
    const std::int64_t sy =
        (2 * std::int64_t(y - dest.top) + 1) * source.height / (2 * std::int64_t(dest.Height()));
    return source.palette[source.top[sy * source.stride + sx]];
}

// The sample position of destination pixel j of n over s source pixels,
// (j + 0.5) * s / n - 0.5, in 1/256 pixels, rounded down; clamped to the
// outer pixel centres.
struct ReferenceSample
{
    std::int64_t first, second, weight;
};

ReferenceSample ReferenceSampleAt(std::int64_t j, std::int64_t n, std::int64_t s)
{
    const std::int64_t q = (2 * j + 1) * s * 128 / n - 128;
    if (q <= 0)
        return {0, 0, 0};
    if (q / 256 >= s - 1)
        return {s - 1, s - 1, 0};
    return {q / 256, q / 256 + 1, q % 256};
}

std::uint32_t ReferenceLinear(const CIndexedPixels& source, const CRect& dest, int x, int y)
{
    const ReferenceSample sx = ReferenceSampleAt(x - dest.left, dest.Width(), source.width);
    const ReferenceSample sy = ReferenceSampleAt(y - dest.top, dest.Height(), source.height);
    const auto at = [&](std::int64_t col, std::int64_t row)
    { return source.palette[source.top[row * source.stride + col]]; };
    const std::uint32_t upper =
        ReferenceLerp(at(sx.first, sy.first), at(sx.second, sy.first), std::uint32_t(sx.weight));
    const std::uint32_t lower =
        ReferenceLerp(at(sx.first, sy.second), at(sx.second, sy.second), std::uint32_t(sx.weight));
    return ReferenceLerp(upper, lower, std::uint32_t(sy.weight));
}

struct ScaleCase
{
    int sourceWidth, sourceHeight;
    CRect dest;
};

std::ostream& operator<<(std::ostream& out, const ScaleCase& c)
{
    return out << c.sourceWidth << 'x' << c.sourceHeight << " to (" << c.dest.left << ','
               << c.dest.top << ")-(" << c.dest.right << ',' << c.dest.bottom << ')';
}

// Into a 41 x 29 buffer with a stride of 45 pixels.
constexpr int kBufferWidth = 41;
constexpr int kBufferHeight = 29;
constexpr int kBufferStride = 45;

const ScaleCase kScaleCases[] = {
    {1, 1, {3, 2, 20, 9}},    // one pixel everywhere
    {2, 1, {2, 2, 42, 12}},   // the chart's cells, reaching past the right edge
    {3, 2, {2, 2, 32, 22}},   // an even enlargement
    {7, 5, {1, 3, 38, 26}},   // an odd one
    {13, 11, {0, 0, 41, 29}}, // the whole buffer
    {40, 30, {5, 4, 17, 13}}, // a reduction
    {9, 6, {-7, -5, 30, 21}}, // partly above and left of the buffer
    {5, 9, {35, 20, 60, 50}}, // partly below and right of it
    {64, 3, {1, 1, 40, 28}},  // wide source, tall destination
};

// The destination part inside the buffer, as the image target clips it.
CRect Visible(const CRect& dest)
{
    return {std::max(0, dest.left), std::max(0, dest.top), std::min(kBufferWidth, dest.right),
            std::min(kBufferHeight, dest.bottom)};
}

struct ScaleSource
{
    std::vector<BYTE> indices;
    std::vector<std::uint32_t> palette;
    CIndexedPixels pixels;
};

// A top-down picture of distinct, partly translucent premultiplied colours.
ScaleSource MakeSource(const ScaleCase& c, std::mt19937& random)
{
    ScaleSource s;
    s.palette.resize(256);
    for (std::size_t i = 0; i < 256; ++i)
        s.palette[i] = RandomPremultiplied(random, i % 4 == 0 ? 160 : 255);
    s.indices.resize(std::size_t(c.sourceWidth * c.sourceHeight));
    for (BYTE& index : s.indices)
        index = BYTE(random());
    s.pixels = {s.indices.data(), c.sourceWidth, c.sourceWidth, c.sourceHeight, s.palette.data()};
    return s;
}

template <class Scaler, class Reference> void CheckScaler(const char* what, Reference reference)
{
    std::mt19937 random(3);
    for (const ScaleCase& c : kScaleCases)
    {
        const ScaleSource source = MakeSource(c, random);
        const CRect visible = Visible(c.dest);
        const Scaler scaler(source.pixels, c.dest, visible);
        for (const PixelPath path : Paths())
        {
            // One pass, and the same in two bands split at an odd row.
            for (const bool banded : {false, true})
            {
                // One pixel in, so that the rows do not start on a vector boundary.
                std::vector<std::uint32_t> memory(std::size_t(kBufferStride * kBufferHeight + 1),
                                                  kGuardPixel);
                const CPixelBuffer buffer{memory.data() + 1, kBufferWidth, kBufferHeight,
                                          kBufferStride};
                if (banded)
                {
                    const int middle = visible.top + visible.Height() / 2 + 1;
                    scaler.Rows(buffer, middle, visible.bottom, path);
                    scaler.Rows(buffer, visible.top, middle, path);
                }
                else
                {
                    scaler.Rows(buffer, visible.top, visible.bottom, path);
                }
                for (int y = 0; y < kBufferHeight; ++y)
                    for (int x = 0; x < kBufferStride; ++x)
                    {
                        const std::uint32_t pixel = buffer.bits[y * kBufferStride + x];
                        if (visible.PtInRect({x, y}))
                        {
                            ASSERT_EQ(pixel, reference(source.pixels, c.dest, x, y))
                                << what << ' ' << Name(path) << (banded ? " banded " : " ") << c
                                << " at " << x << ',' << y;
                        }
                        else
                        {
                            ASSERT_EQ(pixel, kGuardPixel)
                                << what << ' ' << c << " wrote " << x << ',' << y << " outside";
                        }
                    }
            }
        }
    }
}

TEST(BitmapScalers, Nearest_EachPathMatchesTheReference)
{
    CheckScaler<CNearestScaler>("nearest", ReferenceNearest);
}

TEST(BitmapScalers, Linear_EachPathMatchesTheReference)
{
    CheckScaler<CLinearScaler>("linear", ReferenceLinear);
}

TEST(BitmapScalers, IndexedPixelsOfADib_StartAtItsTopRow)
{
    // The DIB stores its rows bottom-up; the picture reads them top-down.
    const CDibPtr bitmap = MakeTestDib(3, 2, {1, 2, 3, 4, 5, 6}, {});
    ASSERT_TRUE(bitmap);
    std::uint32_t palette[256] = {};
    const CIndexedPixels pixels = IndexedPixelsOf(*bitmap, palette);
    EXPECT_EQ(pixels.width, 3);
    EXPECT_EQ(pixels.height, 2);
    EXPECT_EQ(pixels.palette, palette);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(pixels.top[y * pixels.stride + x], BYTE(1 + 3 * y + x)) << x << ',' << y;
}

} // namespace
