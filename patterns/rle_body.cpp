// The RLE reader's body kernels.
#include "patterns/rle_body.h"

#include <algorithm>
#include <bit>

namespace
{

alignas(16) constexpr std::array<std::array<std::uint8_t, kRleStore>, 2> kFill = {
    std::array<std::uint8_t, kRleStore>{},
    std::array<std::uint8_t, kRleStore>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};

} // namespace

// The common case of the body, single-digit counts and short runs, from
// text[p] on. Digits and letters come in no order a predictor could learn,
// so they share one path of masks (all ones where the byte is a digit, a live
// letter) and the loop's one branch leaves it. Returns the position of the
// first byte left to the caller: one that is no digit or letter, a count's
// second digit, or a live run that is too long for one store or leaves the
// limit (or size).
std::size_t ScanRleRuns(const std::uint8_t* text, std::size_t p, std::size_t size,
                        std::uint8_t* BRIMORA_RESTRICT row, CRleRunState& state)
{
    std::int64_t x = state.nX;
    std::int64_t count = state.nCount;
    std::int64_t rowEnd = state.nRowEnd;
    std::int64_t population = state.nPopulation;
    const std::int64_t rowLimit = state.nRowLimit;
    constexpr auto kStoreCells = static_cast<std::int64_t>(kRleStore);
    for (; p < size; ++p)
    {
        const std::uint8_t k = kRleClasses[text[p]];
        const std::int64_t digit = -static_cast<std::int64_t>(k < 10);
        const std::int64_t live = -static_cast<std::int64_t>(k == kRleLiveRun);
        const std::int64_t n = count + (count == 0);
        // Negative when a live run leaves the limit or needs more than a store.
        const std::int64_t rare = ((rowLimit - x - n) | (kStoreCells - n)) & live;
        if ((k > kRleLiveRun) | ((digit & count) != 0) | (rare < 0))
            break;
        // Dead runs may reach far past the row: their stores stop at its end.
        const std::int64_t at = std::min<std::int64_t>(x, kMaxPatternSide);
        std::memcpy(row + at, kFill[static_cast<std::size_t>(live & 1)].data(), kRleStore);
        rowEnd ^= ((x + n) ^ rowEnd) & live;
        population += n & live;
        x += n & ~digit;
        count = k & digit;
    }
    state.nX = x;
    state.nCount = count;
    state.nRowEnd = rowEnd;
    state.nPopulation = population;
    return p;
}

#if BRIMORA_SSE2
namespace
{

// 16 bytes of 0xFF, then 16 of 0: the 16 bytes from kRunMask + 16 - n are a
// run of n live cells followed by dead ones.
alignas(16) constexpr std::array<std::uint8_t, 32> kRunMask = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// The runs of one 16-byte block of the body: each byte's live cells (0 but
// for a live letter), the inclusive prefix sums of every letter's cells, in
// 16 bits (`low` for bytes 0 ... 7, `high` for 8 ... 15), and their total.
struct CBlockRuns
{
    __m128i isLive;
    __m128i liveLength;
    __m128i low;
    __m128i high;
    std::int64_t nTotal;
};

// Reads the 16 bytes at q into `runs` when they hold only digits, 'b', 'o'
// and blanks, every count has one or two digits and is not 0, and no live
// run is longer than 16 cells; the bytes before q are read for the counts
// that begin there. Each letter's run length comes from the one or two
// digits before it (1 without). False for a block of any other kind (a row
// end, a longer count, a blank after a count), which the caller reads byte by
// byte. Expects 3 readable bytes before q.
[[gnu::always_inline]] inline bool ReadBlockRuns(const std::uint8_t* q, CBlockRuns& runs)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i nine = _mm_set1_epi8(9);
    auto load = [](const std::uint8_t* at)
    { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    auto digitValue = [](__m128i v) { return _mm_sub_epi8(v, _mm_set1_epi8('0')); };
    auto isDigit = [nine](__m128i d) { return _mm_cmpeq_epi8(_mm_min_epu8(d, nine), d); };

    const __m128i v = load(q);
    const __m128i d1 = digitValue(load(q - 1));
    const __m128i d2 = digitValue(load(q - 2));
    const __m128i isDigit0 = isDigit(digitValue(v));
    const __m128i isDigit1 = isDigit(d1);
    const __m128i isDigit2 = isDigit(d2);
    const __m128i isDigit3 = isDigit(digitValue(load(q - 3)));
    const __m128i isLive = _mm_cmpeq_epi8(v, _mm_set1_epi8('o'));
    const __m128i isLetter = _mm_or_si128(isLive, _mm_cmpeq_epi8(v, _mm_set1_epi8('b')));
    const __m128i isBlank = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')),
                                                      _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))),
                                         _mm_cmpeq_epi8(v, _mm_set1_epi8(' ')));
    const __m128i known = _mm_or_si128(_mm_or_si128(isDigit0, isLetter), isBlank);

    // The count before each letter: 1, d1, or 10 * d2 + d1 (at most 99).
    const __m128i twice = _mm_add_epi8(d2, d2);
    const __m128i eight = _mm_add_epi8(_mm_add_epi8(twice, twice), _mm_add_epi8(twice, twice));
    const __m128i tens =
        _mm_and_si128(_mm_and_si128(isDigit2, isDigit1), _mm_add_epi8(eight, twice));
    const __m128i counted = _mm_add_epi8(_mm_and_si128(d1, isDigit1), tens);
    const __m128i count = _mm_or_si128(_mm_and_si128(isDigit1, counted),
                                       _mm_andnot_si128(isDigit1, _mm_set1_epi8(1)));
    const __m128i n = _mm_and_si128(count, isLetter);
    const __m128i liveLength = _mm_and_si128(count, isLive);

    const __m128i refused = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(known, zero), _mm_and_si128(isBlank, isDigit1)),
        _mm_or_si128(
            _mm_and_si128(isLetter,
                          _mm_or_si128(_mm_and_si128(_mm_and_si128(isDigit1, isDigit2), isDigit3),
                                       _mm_cmpeq_epi8(count, zero))),
            _mm_cmpgt_epi8(liveLength, _mm_set1_epi8(static_cast<char>(kRleStore)))));
    if (_mm_movemask_epi8(refused) != 0)
        return false;

    __m128i low = _mm_unpacklo_epi8(n, zero);
    __m128i high = _mm_unpackhi_epi8(n, zero);
    low = _mm_add_epi16(low, _mm_slli_si128(low, 2));
    high = _mm_add_epi16(high, _mm_slli_si128(high, 2));
    low = _mm_add_epi16(low, _mm_slli_si128(low, 4));
    high = _mm_add_epi16(high, _mm_slli_si128(high, 4));
    low = _mm_add_epi16(low, _mm_slli_si128(low, 8));
    high = _mm_add_epi16(high, _mm_slli_si128(high, 8));
    high = _mm_add_epi16(high, _mm_shuffle_epi32(_mm_shufflehi_epi16(low, 0xFF), 0xFF));
    runs.isLive = isLive;
    runs.liveLength = liveLength;
    runs.low = low;
    runs.high = high;
    runs.nTotal = _mm_extract_epi16(high, 7);
    return true;
}

// The live cells of the runs.
[[gnu::always_inline]] inline std::int64_t LiveCells(const CBlockRuns& runs)
{
    const __m128i sums = _mm_sad_epu8(runs.liveLength, _mm_setzero_si128());
    return _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
}

} // namespace

// Reads blocks from text[p] on while there are 16 bytes left and ReadBlockRuns
// takes them and their runs stay within the row's limit; returns the first
// byte not read. Each live run stores its exact cells into the row bytes;
// dead runs store nothing. Expects state.nCount == 0 and p >= 3.
std::size_t ScanRleBlocksSse2(const std::uint8_t* text, std::size_t p, std::size_t size,
                              std::uint8_t* BRIMORA_RESTRICT row, CRleRunState& state)
{
    CBlockRuns runs;
    while (size - p >= 16 && ReadBlockRuns(text + p, runs) &&
           state.nX + runs.nTotal <= state.nRowLimit)
    {
        alignas(16) std::uint16_t ends[16];
        alignas(16) std::uint8_t lengths[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(ends), runs.low);
        _mm_store_si128(reinterpret_cast<__m128i*>(ends + 8), runs.high);
        _mm_store_si128(reinterpret_cast<__m128i*>(lengths), runs.liveLength);

        std::uint8_t* at = row + state.nX;
        // The bytes a byte-by-byte run left past its end.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_setzero_si128());
        const auto live = static_cast<unsigned>(_mm_movemask_epi8(runs.isLive));
        for (unsigned rest = live; rest != 0; rest &= rest - 1)
        {
            const int i = std::countr_zero(rest);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(at + (ends[i] - lengths[i])),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRunMask.data() + 16 -
                                                                              lengths[i])));
        }
        if (live != 0)
            state.nRowEnd = state.nX + ends[31 - std::countl_zero(live)];
        state.nPopulation += LiveCells(runs);
        state.nX += runs.nTotal;
        p += 16;
    }
    return p;
}

#if BRIMORA_HAVE_AVX2_TARGET
namespace
{

// The live cells of 16 runs as a 64-bit mask, from their starts and ends (8
// bits each, at most 64). The runs do not overlap, so the mask is the sum of
// the runs' masks, and a run [s, e) is 2^e - 2^s (modulo 2^64, so that an
// end of 64 counts as 0); a run of no live cells has s = e. The 32 powers
// are formed by variable shifts of 1, four at a time.
BRIMORA_AVX2_TARGET inline std::uint64_t LiveMask(__m128i starts, __m128i ends)
{
    const __m256i one = _mm256_set1_epi64x(1);
    auto runs = [one](__m128i from, __m128i to) BRIMORA_AVX2_TARGET
    {
        return _mm256_sub_epi64(_mm256_sllv_epi64(one, _mm256_cvtepu8_epi64(to)),
                                _mm256_sllv_epi64(one, _mm256_cvtepu8_epi64(from)));
    };
    const __m256i sum = _mm256_add_epi64(
        _mm256_add_epi64(runs(starts, ends),
                         runs(_mm_srli_si128(starts, 4), _mm_srli_si128(ends, 4))),
        _mm256_add_epi64(runs(_mm_srli_si128(starts, 8), _mm_srli_si128(ends, 8)),
                         runs(_mm_srli_si128(starts, 12), _mm_srli_si128(ends, 12))));
    const __m128i half =
        _mm_add_epi64(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
    return static_cast<std::uint64_t>(
        _mm_cvtsi128_si64(_mm_add_epi64(half, _mm_unpackhi_epi64(half, half))));
}

BRIMORA_AVX2_TARGET inline __m256i Load256(const std::uint8_t* at)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

// All ones where byte d (a byte less '0') is a digit's value.
BRIMORA_AVX2_TARGET inline __m256i IsDigit256(__m256i d)
{
    return _mm256_cmpeq_epi8(_mm256_min_epu8(d, _mm256_set1_epi8(9)), d);
}

} // namespace

// ScanRleBlocksSse2 for processors with AVX2, 32 bytes at a time and without a
// store per run. The bytes are read as by ReadBlockRuns, both 16-byte halves
// at once (no limit on a live run's length here); each half whose runs span
// at most 64 cells becomes one mask of its live cells (LiveMask), ORed into
// the row's bits at the half's column. Their prefix sums are taken in 8 bits,
// saturating: a half that spans more than 64 cells shows a total above 64
// whether or not a sum saturated, and sends the block to the caller. The row
// bytes are only cleared past the first column, for the bytes a byte-by-byte
// run left there, and state.nRowEnd is left alone: the row's end finds the
// end of its bits. `bits` has kPatternRowWords + 1 words.
BRIMORA_AVX2_TARGET std::size_t ScanRleBlocksAvx2(const std::uint8_t* text, std::size_t p,
                                                  std::size_t size,
                                                  std::uint8_t* BRIMORA_RESTRICT row,
                                                  std::uint64_t* BRIMORA_RESTRICT bits,
                                                  CRleRunState& state)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i zeroDigit = _mm256_set1_epi8('0');
    std::int64_t x = state.nX;
    // The bytes a byte-by-byte run left past its end.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + std::min<std::int64_t>(x, kMaxPatternSide)),
                     _mm_setzero_si128());
    __m256i liveCells = zero; // in four sums
    for (; size - p >= 32; p += 32)
    {
        const std::uint8_t* q = text + p;
        const __m256i v = Load256(q);
        const __m256i d1 = _mm256_sub_epi8(Load256(q - 1), zeroDigit);
        const __m256i d2 = _mm256_sub_epi8(Load256(q - 2), zeroDigit);
        const __m256i isDigit0 = IsDigit256(_mm256_sub_epi8(v, zeroDigit));
        const __m256i isDigit1 = IsDigit256(d1);
        const __m256i isDigit2 = IsDigit256(d2);
        const __m256i isDigit3 = IsDigit256(_mm256_sub_epi8(Load256(q - 3), zeroDigit));
        const __m256i isLive = _mm256_cmpeq_epi8(v, _mm256_set1_epi8('o'));
        const __m256i isLetter =
            _mm256_or_si256(isLive, _mm256_cmpeq_epi8(v, _mm256_set1_epi8('b')));
        const __m256i isBlank =
            _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n')),
                                            _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r'))),
                            _mm256_cmpeq_epi8(v, _mm256_set1_epi8(' ')));
        const __m256i known = _mm256_or_si256(_mm256_or_si256(isDigit0, isLetter), isBlank);

        // The count before each letter: 1, d1, or 10 * d2 + d1 (at most 99).
        const __m256i twice = _mm256_add_epi8(d2, d2);
        const __m256i eight =
            _mm256_add_epi8(_mm256_add_epi8(twice, twice), _mm256_add_epi8(twice, twice));
        const __m256i tens =
            _mm256_and_si256(_mm256_and_si256(isDigit2, isDigit1), _mm256_add_epi8(eight, twice));
        const __m256i counted = _mm256_add_epi8(_mm256_and_si256(d1, isDigit1), tens);
        const __m256i count = _mm256_or_si256(_mm256_and_si256(isDigit1, counted),
                                              _mm256_andnot_si256(isDigit1, _mm256_set1_epi8(1)));
        const __m256i n = _mm256_and_si256(count, isLetter);
        const __m256i liveLength = _mm256_and_si256(count, isLive);

        const __m256i refused = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpeq_epi8(known, zero), _mm256_and_si256(isBlank, isDigit1)),
            _mm256_and_si256(
                isLetter,
                _mm256_or_si256(_mm256_and_si256(_mm256_and_si256(isDigit1, isDigit2), isDigit3),
                                _mm256_cmpeq_epi8(count, zero))));
        if (_mm256_movemask_epi8(refused) != 0)
            break;

        // Inclusive prefix sums within each half (the byte shifts stay in
        // their 16-byte lane).
        __m256i ends = n;
        ends = _mm256_adds_epu8(ends, _mm256_slli_si256(ends, 1));
        ends = _mm256_adds_epu8(ends, _mm256_slli_si256(ends, 2));
        ends = _mm256_adds_epu8(ends, _mm256_slli_si256(ends, 4));
        ends = _mm256_adds_epu8(ends, _mm256_slli_si256(ends, 8));
        const std::int64_t first = _mm256_extract_epi8(ends, 15);
        const std::int64_t second = _mm256_extract_epi8(ends, 31);
        if (first > 64 || second > 64 || x + first + second > state.nRowLimit)
            break;
        const __m256i starts = _mm256_sub_epi8(ends, liveLength);

        const std::uint64_t firstMask =
            LiveMask(_mm256_castsi256_si128(starts), _mm256_castsi256_si128(ends));
        const std::uint64_t secondMask =
            LiveMask(_mm256_extracti128_si256(starts, 1), _mm256_extracti128_si256(ends, 1));

        auto place = [bits](std::uint64_t mask, std::int64_t at)
        {
            const auto word = static_cast<std::size_t>(at / 64);
            const auto shift = static_cast<unsigned>(at % 64);
            bits[word] |= mask << shift;
            bits[word + 1] |= (mask >> 1) >> (63 - shift);
        };
        place(firstMask, x);
        place(secondMask, x + first);
        liveCells = _mm256_add_epi64(liveCells, _mm256_sad_epu8(liveLength, zero));
        x += first + second;
    }
    state.nX = x;
    const __m128i pairs =
        _mm_add_epi64(_mm256_castsi256_si128(liveCells), _mm256_extracti128_si256(liveCells, 1));
    state.nPopulation += _mm_cvtsi128_si64(_mm_add_epi64(pairs, _mm_unpackhi_epi64(pairs, pairs)));
    return p;
}
#endif
#endif
