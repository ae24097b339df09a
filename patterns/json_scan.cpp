#include "patterns/json_scan.h"

#include <cstddef>
#include <cstring>

namespace
{

using Byte = std::uint8_t;

// The vector scanners ask for the bytes this far ahead. The mapping's pages
// are small and scattered, and the processor's own prefetch stops at each
// page's end; a prefetch past the end of the text is harmless.
constexpr std::size_t kPrefetchAhead = 2048;

constexpr bool IsStringSpecial(Byte c)
{
    return c == '"' || c == '\\' || c < 0x20;
}

} // namespace

const Byte* FindStringSpecialBytewise(const Byte* p, const Byte* end)
{
    while (p < end && !IsStringSpecial(*p))
        ++p;
    return p;
}

const Byte* FindStringSpecialWords(const Byte* p, const Byte* end)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    while (end - p >= 8)
    {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        // (v - k) & ~v & 0x80 flags each byte below k, and every flag can be
        // wrong only above a right one; a zero test of the whole word is
        // exact. The quote and the backslash are the bytes that XOR to zero.
        const std::uint64_t quote = word ^ (kOnes * '"');
        const std::uint64_t backslash = word ^ (kOnes * '\\');
        const std::uint64_t flags = ((quote - kOnes) & ~quote) |
                                    ((backslash - kOnes) & ~backslash) |
                                    ((word - kOnes * 0x20) & ~word);
        if ((flags & kHighs) != 0)
            break; // the byte itself is found one at a time, in any byte order
        p += 8;
    }
    return FindStringSpecialBytewise(p, end);
}

#if BRIMORA_SSE2

namespace
{

// 0xFF in each byte of v that is special.
inline __m128i SpecialBytes(__m128i v)
{
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i lastControl = _mm_set1_epi8(0x1F);
    // v <= 0x1F unsigned exactly when min(v, 0x1F) == v.
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, lastControl), v);
    return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)),
                        control);
}

inline int SpecialMask(const Byte* p)
{
    return _mm_movemask_epi8(SpecialBytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
}

} // namespace

const Byte* FindStringSpecialSse2(const Byte* p, const Byte* end)
{
    while (end - p >= 64)
    {
        PrefetchAhead(p, kPrefetchAhead);
        const __m128i s0 = SpecialBytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        const __m128i s1 = SpecialBytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)));
        const __m128i s2 = SpecialBytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32)));
        const __m128i s3 = SpecialBytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48)));
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(s0, s1), _mm_or_si128(s2, s3))) != 0)
            break; // the single vectors below find which byte
        p += 64;
    }
    while (end - p >= 16)
    {
        const int mask = SpecialMask(p);
        if (mask != 0)
            return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
    return FindStringSpecialBytewise(p, end);
}

#endif

#if BRIMORA_HAVE_AVX2_TARGET

namespace
{

BRIMORA_AVX2_TARGET inline __m256i SpecialBytes256(__m256i v)
{
    const __m256i quote = _mm256_set1_epi8('"');
    const __m256i backslash = _mm256_set1_epi8('\\');
    const __m256i lastControl = _mm256_set1_epi8(0x1F);
    const __m256i control = _mm256_cmpeq_epi8(_mm256_min_epu8(v, lastControl), v);
    return _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpeq_epi8(v, quote), _mm256_cmpeq_epi8(v, backslash)), control);
}

} // namespace

BRIMORA_AVX2_TARGET const Byte* FindStringSpecialAvx2(const Byte* p, const Byte* end)
{
    while (end - p >= 64)
    {
        PrefetchAhead(p, kPrefetchAhead);
        const __m256i s0 = SpecialBytes256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
        const __m256i s1 =
            SpecialBytes256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32)));
        if (!_mm256_testz_si256(_mm256_or_si256(s0, s1), _mm256_or_si256(s0, s1)))
        {
            const auto low = static_cast<std::uint32_t>(_mm256_movemask_epi8(s0));
            if (low != 0)
                return p + __builtin_ctz(low);
            return p + 32 + __builtin_ctz(static_cast<std::uint32_t>(_mm256_movemask_epi8(s1)));
        }
        p += 64;
    }
    while (end - p >= 32)
    {
        const auto mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(
            SpecialBytes256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)))));
        if (mask != 0)
            return p + __builtin_ctz(mask);
        p += 32;
    }
    return FindStringSpecialBytewise(p, end);
}

#endif

const Byte* FindStringSpecial(const Byte* p, const Byte* end)
{
#if BRIMORA_HAVE_AVX2_TARGET
    if (CpuRuns(CCpuLevel::Avx2))
        return FindStringSpecialAvx2(p, end);
#endif
#if BRIMORA_SSE2
    return FindStringSpecialSse2(p, end);
#else
    return FindStringSpecialWords(p, end);
#endif
}
