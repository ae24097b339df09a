// Arithmetic on premultiplied 32-bit ARGB pixels (QImage's
// ARGB32_Premultiplied), rounded exactly as Qt's raster engine rounds, so that
// pixels written directly match the ones QPainter would give.
//
// The run kernels come in a portable form and, where BRIMORA_SSE2, an SSE2
// form that gives the same pixels in every lane (the tests hold them to each
// other and to BlendOver); the plain names pick the best form of the build.
// They are inline: the circle sprites call them once per run of a few pixels.
#pragma once

#include "platform/base/cpu_features.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

// A view of 32-bit pixels: pixel (x, y) is bits[y * stride + x].
struct CPixelBuffer
{
    std::uint32_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0; // in pixels
};

// Which form of a kernel runs. Sse2 in a build without SSE2 runs the
// portable form.
enum class PixelPath : std::uint8_t
{
    Portable,
    Sse2,
};
inline constexpr PixelPath kBestPixelPath = BRIMORA_SSE2 ? PixelPath::Sse2 : PixelPath::Portable;

// x * a / 255 on the four channels of a premultiplied pixel.
inline std::uint32_t ByteMul(std::uint32_t x, std::uint32_t a)
{
    std::uint32_t t = (x & 0xff00ffu) * a;
    t = (t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8;
    t &= 0xff00ffu;
    x = ((x >> 8) & 0xff00ffu) * a;
    x = x + ((x >> 8) & 0xff00ffu) + 0x800080u;
    x &= 0xff00ff00u;
    return x | t;
}

// Source-over of a premultiplied pixel.
inline std::uint32_t BlendOver(std::uint32_t src, std::uint32_t dst)
{
    return src + ByteMul(dst, 255u - (src >> 24));
}

// (x * (256 - f) + y * f) / 256 on the four channels, f in 0 ... 256.
inline std::uint32_t Lerp256(std::uint32_t x, std::uint32_t y, std::uint32_t f)
{
    const std::uint32_t g = 256u - f;
    const std::uint32_t rb = (((x & 0xff00ffu) * g + (y & 0xff00ffu) * f) >> 8) & 0xff00ffu;
    const std::uint32_t ag =
        (((x >> 8) & 0xff00ffu) * g + ((y >> 8) & 0xff00ffu) * f) & 0xff00ff00u;
    return rb | ag;
}

// ---- BlendOver of n source pixels onto n destination pixels -----------------

inline void BlendRunPortable(std::uint32_t* dst, const std::uint32_t* src, int n)
{
    for (int i = 0; i < n; ++i)
        dst[i] = BlendOver(src[i], dst[i]);
}

// ---- BlendOver of the one source pixel src onto n destination pixels --------

inline void BlendColourPortable(std::uint32_t* dst, std::uint32_t src, int n)
{
    for (int i = 0; i < n; ++i)
        dst[i] = BlendOver(src, dst[i]);
}

#if BRIMORA_SSE2
// BlendOver on the pixels held as 16-bit channels in s and d: d * (255 - a)
// stays below 2^16, so the 16-bit lanes round as ByteMul does.
inline __m128i BlendOver16(__m128i s, __m128i d)
{
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
    const __m128i t = _mm_mullo_epi16(d, _mm_sub_epi16(_mm_set1_epi16(255), alpha));
    const __m128i rounded = _mm_srli_epi16(
        _mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), _mm_set1_epi16(0x80)), 8);
    return _mm_add_epi16(rounded, s);
}

// Four pixels at a time, then two, then the rest one by one.
inline void BlendRunSse2(std::uint32_t* dst, const std::uint32_t* src, int n)
{
    int i = 0;
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4)
    {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i lo = BlendOver16(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i hi = BlendOver16(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
    }
    if (i + 2 <= n)
    {
        const __m128i s = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i lo = BlendOver16(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, zero));
        i += 2;
    }
    BlendRunPortable(dst + i, src + i, n - i);
}

// Four pixels at a time, then the rest one by one.
inline void BlendColourSse2(std::uint32_t* dst, std::uint32_t src, int n)
{
    int i = 0;
    const __m128i zero = _mm_setzero_si128();
    const __m128i s = _mm_unpacklo_epi8(_mm_set1_epi32(int(src)), zero);
    for (; i + 4 <= n; i += 4)
    {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i lo = BlendOver16(s, _mm_unpacklo_epi8(d, zero));
        const __m128i hi = BlendOver16(s, _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
    }
    BlendColourPortable(dst + i, src, n - i);
}
#endif

inline void BlendRun(std::uint32_t* dst, const std::uint32_t* src, int n)
{
#if BRIMORA_SSE2
    BlendRunSse2(dst, src, n);
#else
    BlendRunPortable(dst, src, n);
#endif
}

inline void BlendColour(std::uint32_t* dst, std::uint32_t src, int n)
{
#if BRIMORA_SSE2
    BlendColourSse2(dst, src, n);
#else
    BlendColourPortable(dst, src, n);
#endif
}

// Source-over of the premultiplied colour at coverage `cover` (0 ... 255, as
// the raster engine blends a coverage span) onto n pixels: nothing at 0, a
// plain fill where the covered colour is opaque.
inline void BlendCoveredSpan(std::uint32_t* dst, int n, std::uint32_t colour, std::uint8_t cover)
{
    if (cover == 0 || n <= 0)
        return;
    const std::uint32_t c = cover == 255 ? colour : ByteMul(colour, cover);
    if ((c >> 24) == 255u)
    {
        std::fill_n(dst, n, c);
        return;
    }
    BlendColour(dst, c, n);
}
