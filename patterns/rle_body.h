// The RLE reader's body kernels, for patterns/rle.cpp (and its tests, through
// ReadRleWith): the runs read byte by byte, and in blocks of 16 or 32 bytes
// with SSE2 and AVX2. Each kernel moves a CRleRunState along the row and
// stops at the first byte it leaves to the reader (a row end, the pattern's
// end, a long count, anything unexpected), which then goes on byte by byte.
#pragma once

#include "patterns/text_pattern.h"
#include "platform/base/cpu_features.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

// The largest run count; a longer one is refused.
constexpr std::int64_t kMaxRleRunCount = std::numeric_limits<std::int32_t>::max();

// Byte classes of the body: 0 ... 9 are the digits' values.
enum : std::uint8_t
{
    kRleDeadRun = 10,
    kRleLiveRun = 11,
    kRleRowEnd = 12,
    kRlePatternEnd = 13,
    kRleSpace = 14,
    kRleBad = 15,
};

constexpr std::array<std::uint8_t, 256> MakeRleClasses()
{
    std::array<std::uint8_t, 256> classes{};
    for (int c = 0; c < 256; ++c)
    {
        std::uint8_t k = kRleBad;
        if (c >= '0' && c <= '9')
            k = static_cast<std::uint8_t>(c - '0');
        else if (c == 'b' || c == '.')
            k = kRleDeadRun;
        else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            k = kRleLiveRun;
        else if (c == '$')
            k = kRleRowEnd;
        else if (c == '!')
            k = kRlePatternEnd;
        else if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            k = kRleSpace;
        classes[static_cast<std::size_t>(c)] = k;
    }
    return classes;
}
inline constexpr std::array<std::uint8_t, 256> kRleClasses = MakeRleClasses();

// The body's row buffer, for the runs read byte by byte (and by the SSE2
// blocks): one byte per cell (0xFF alive), packed into the pattern's bits at
// each row end. Every run stores kRleStore bytes at its column whatever its
// length (long live runs aside), so the common case has no branch on the
// run's kind or length: the bytes past a run's end are overwritten by the
// next run, and the row end packs and clears the 64-byte words stored into.
constexpr std::size_t kRleStore = 16;
constexpr std::size_t kRleRowBytes = kMaxPatternSide + 4 * kRleStore;
static_assert((kMaxPatternSide + kRleStore + 63) / 64 < 64, "a row's words fit one mask");

// The bits of bytes[0 .. 64), bit i set when byte i is 0xFF; the bytes are
// cleared on the way, while their line is at hand.
inline std::uint64_t PackAndClearRleBytes(std::uint8_t* bytes)
{
#if BRIMORA_SSE2
    std::uint64_t bits = 0;
    for (int i = 0; i < 4; ++i)
    {
        auto* at = reinterpret_cast<__m128i*>(bytes + std::ptrdiff_t{16} * i);
        const __m128i v = _mm_loadu_si128(at);
        _mm_storeu_si128(at, _mm_setzero_si128());
        bits |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(v)))
                << (16 * i);
    }
    return bits;
#else
    std::uint64_t bits = 0;
    for (int i = 0; i < 64; ++i)
        bits |= static_cast<std::uint64_t>(bytes[i] >> 7) << i;
    std::memset(bytes, 0, 64);
    return bits;
#endif
}

// Where the body's current row stands.
struct CRleRunState
{
    std::int64_t nX = 0;
    std::int64_t nCount = 0;                  // the pending count; 0 for none
    std::int64_t nRowLimit = kMaxPatternSide; // 0 below the limit: any live cell is refused
    std::int64_t nRowEnd = 0;                 // the end of the row's last live run in the row bytes
    std::int64_t nPopulation = 0;             // the live cells of every run so far
};

// The common case of the body, single-digit counts and short runs, from
// text[p] on. Digits and letters come in no order a predictor could learn,
// so they share one path of masks (all ones where the byte is a digit, a live
// letter) and the loop's one branch leaves it. Returns the position of the
// first byte left to the caller: one that is no digit or letter, a count's
// second digit, or a live run that is too long for one store or leaves the
// limit (or size).
std::size_t ScanRleRuns(const std::uint8_t* text, std::size_t p, std::size_t size,
                        std::uint8_t* BRIMORA_RESTRICT row, CRleRunState& state);

#if BRIMORA_SSE2
// Reads 16-byte blocks of digits, 'b', 'o' and blanks (counts of one or two
// digits, live runs of at most 16 cells, runs within the row's limit) from
// text[p] on, storing their live runs into the row bytes; returns the first
// byte not read. Expects state.nCount == 0 and p >= 3.
std::size_t ScanRleBlocksSse2(const std::uint8_t* text, std::size_t p, std::size_t size,
                              std::uint8_t* BRIMORA_RESTRICT row, CRleRunState& state);
#endif

#if BRIMORA_SSE2 && BRIMORA_HAVE_AVX2_TARGET
// ScanRleBlocksSse2 for processors with AVX2: 32-byte blocks, each 16-byte
// half spanning at most 64 cells (of runs of any length), their live cells
// set in `bits` (kPatternRowWords + 1 words, the row's cells by column) in
// place of the row bytes; state.nRowEnd is left to the reader, which finds
// the end of the bits. Expects what ScanRleBlocksSse2 does.
BRIMORA_AVX2_TARGET std::size_t ScanRleBlocksAvx2(const std::uint8_t* text, std::size_t p,
                                                  std::size_t size,
                                                  std::uint8_t* BRIMORA_RESTRICT row,
                                                  std::uint64_t* BRIMORA_RESTRICT bits,
                                                  CRleRunState& state);
#endif
