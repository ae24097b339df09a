// The RLE reader.
#include "patterns/rle.h"

#include "core/playfield.h"
#include "platform/base/cpu_features.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#if defined(__GNUC__) || defined(__clang__)
#define BRIMORA_RLE_RESTRICT __restrict__
#else
#define BRIMORA_RLE_RESTRICT
#endif

namespace
{

constexpr std::int64_t kMaxRunCount = std::numeric_limits<std::int32_t>::max();

// Byte classes of the body: 0 ... 9 are the digits' values.
enum : std::uint8_t
{
    kDeadRun = 10,
    kLiveRun = 11,
    kRowEnd = 12,
    kPatternEnd = 13,
    kSpace = 14,
    kBad = 15,
};

constexpr std::array<std::uint8_t, 256> MakeClasses()
{
    std::array<std::uint8_t, 256> classes{};
    for (int c = 0; c < 256; ++c)
    {
        std::uint8_t k = kBad;
        if (c >= '0' && c <= '9')
            k = static_cast<std::uint8_t>(c - '0');
        else if (c == 'b' || c == '.')
            k = kDeadRun;
        else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            k = kLiveRun;
        else if (c == '$')
            k = kRowEnd;
        else if (c == '!')
            k = kPatternEnd;
        else if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            k = kSpace;
        classes[static_cast<std::size_t>(c)] = k;
    }
    return classes;
}
constexpr std::array<std::uint8_t, 256> kClasses = MakeClasses();

// The body's row buffer, for the runs read byte by byte (and by the SSE2
// blocks): one byte per cell (0xFF alive), packed into the pattern's bits at
// each row end. Every run stores kStore bytes at its column whatever its
// length (long live runs aside), so the common case has no branch on the
// run's kind or length: the bytes past a run's end are overwritten by the
// next run, and the row end packs and clears the 64-byte words stored into.
constexpr std::size_t kStore = 16;
constexpr std::size_t kRowBytes = kMaxPatternSide + 4 * kStore;
static_assert((kMaxPatternSide + kStore + 63) / 64 < 64, "a row's words fit one mask");
alignas(16) constexpr std::array<std::array<std::uint8_t, kStore>, 2> kFill = {
    std::array<std::uint8_t, kStore>{},
    std::array<std::uint8_t, kStore>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                     0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};

// The bits of bytes[0 .. 64), bit i set when byte i is 0xFF; the bytes are
// cleared on the way, while their line is at hand.
std::uint64_t PackAndClearBytes(std::uint8_t* bytes)
{
#if BRIMORA_SSE2
    std::uint64_t bits = 0;
    for (int i = 0; i < 4; ++i)
    {
        auto* at = reinterpret_cast<__m128i*>(bytes + 16 * i);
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

std::string Quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

std::string LimitText()
{
    return std::to_string(kMaxPatternSide) + " x " + std::to_string(kMaxPatternSide);
}

// Where the body's current row stands.
struct CRunState
{
    std::int64_t nX = 0;
    std::int64_t nCount = 0;                  // the pending count; 0 for none
    std::int64_t nRowLimit = kMaxPatternSide; // 0 below the limit: any live cell is refused
    std::int64_t nRowEnd = 0;                 // the end of the row's last live run
    std::int64_t nPopulation = 0;             // the live cells of every run so far
};

// The common case of the body, single-digit counts and short runs, from
// text[p] on. Digits and letters come in no order a predictor could learn,
// so they share one path of masks (all ones where the byte is a digit, a live
// letter) and the loop's one branch leaves it. Returns the position of the
// first byte left to the caller: one that is no digit or letter, a count's
// second digit, or a live run that is too long for one store or leaves the
// limit (or size).
std::size_t ScanRuns(const std::uint8_t* text, std::size_t p, std::size_t size,
                     std::uint8_t* BRIMORA_RLE_RESTRICT row, CRunState& state)
{
    std::int64_t x = state.nX;
    std::int64_t count = state.nCount;
    std::int64_t rowEnd = state.nRowEnd;
    std::int64_t population = state.nPopulation;
    const std::int64_t rowLimit = state.nRowLimit;
    constexpr auto kStoreCells = static_cast<std::int64_t>(kStore);
    for (; p < size; ++p)
    {
        const std::uint8_t k = kClasses[text[p]];
        const std::int64_t digit = -static_cast<std::int64_t>(k < 10);
        const std::int64_t live = -static_cast<std::int64_t>(k == kLiveRun);
        const std::int64_t n = count + (count == 0);
        // Negative when a live run leaves the limit or needs more than a store.
        const std::int64_t rare = ((rowLimit - x - n) | (kStoreCells - n)) & live;
        if ((k > kLiveRun) | ((digit & count) != 0) | (rare < 0))
            break;
        // Dead runs may reach far past the row: their stores stop at its end.
        const std::int64_t at = std::min<std::int64_t>(x, kMaxPatternSide);
        std::memcpy(row + at, kFill[static_cast<std::size_t>(live & 1)].data(), kStore);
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
            _mm_cmpgt_epi8(liveLength, _mm_set1_epi8(static_cast<char>(kStore)))));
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

// Reads blocks from text[p] on while there are 16 bytes left and ReadBlockRuns
// takes them and their runs stay within the row's limit; returns the first
// byte not read. Each live run stores its exact cells into the row bytes;
// dead runs store nothing. Expects state.nCount == 0 and p >= 3.
std::size_t ScanBlocksSse2(const std::uint8_t* text, std::size_t p, std::size_t size,
                           std::uint8_t* BRIMORA_RLE_RESTRICT row, CRunState& state)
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

// ScanBlocksSse2 for processors with AVX2, 32 bytes at a time and without a
// store per run. The bytes are read as by ReadBlockRuns, both 16-byte halves
// at once (no limit on a live run's length here); each half whose runs span
// at most 64 cells becomes one mask of its live cells (LiveMask), ORed into
// the row's bits at the half's column. Their prefix sums are taken in 8 bits,
// saturating: a half that spans more than 64 cells shows a total above 64
// whether or not a sum saturated, and sends the block to the caller. The row
// bytes are only cleared past the first column, for the bytes a byte-by-byte
// run left there, and state.nRowEnd is left alone: the row's end finds the
// end of its bits. `bits` has kPatternRowWords + 1 words.
BRIMORA_AVX2_TARGET std::size_t ScanBlocksAvx2(const std::uint8_t* text, std::size_t p,
                                               std::size_t size,
                                               std::uint8_t* BRIMORA_RLE_RESTRICT row,
                                               std::uint64_t* BRIMORA_RLE_RESTRICT bits,
                                               CRunState& state)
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

class CRleReader
{
public:
    CRleReader(std::string_view text, CRleBodyKernel kernel) : m_text(text), m_kernel(kernel) {}

    CTextPattern Read()
    {
        ReadComments();
        ReadHeader();
        ReadBody();
        return std::move(m_pattern);
    }

private:
    [[noreturn]] void Fail(std::size_t at, const std::string& reason) const
    {
        ThrowPatternError(m_text, at, reason);
    }

    [[nodiscard]] bool AtEnd() const { return m_p >= m_text.size(); }
    [[nodiscard]] char Peek() const { return AtEnd() ? '\0' : m_text[m_p]; }

    void SkipSpaces()
    {
        while (!AtEnd() && (m_text[m_p] == ' ' || m_text[m_p] == '\t'))
            ++m_p;
    }

    void Expect(char c, const char* what)
    {
        SkipSpaces();
        if (Peek() != c)
            Fail(m_p, std::string(what) + " expected in the header");
        ++m_p;
    }

    // A decimal number, saturated at 2147483647.
    std::int32_t ReadNumber()
    {
        SkipSpaces();
        if (!std::isdigit(static_cast<unsigned char>(Peek())))
            Fail(m_p, "a number expected in the header");
        std::int64_t value = 0;
        while (std::isdigit(static_cast<unsigned char>(Peek())))
        {
            value = std::min<std::int64_t>(value * 10 + (m_text[m_p] - '0'), kMaxRunCount);
            ++m_p;
        }
        return static_cast<std::int32_t>(value);
    }

    // The '#' lines (and blank lines) before the header.
    void ReadComments()
    {
        for (;;)
        {
            while (!AtEnd() && (m_text[m_p] == ' ' || m_text[m_p] == '\t' || m_text[m_p] == '\r' ||
                                m_text[m_p] == '\n'))
                ++m_p;
            if (Peek() != '#')
                return;
            std::size_t lineEnd = m_text.find('\n', m_p);
            if (lineEnd == std::string_view::npos)
                lineEnd = m_text.size();
            const std::string_view line = m_text.substr(m_p, lineEnd - m_p);
            const std::string_view rest =
                line.size() > 2 ? TrimBlanks(line.substr(2)) : std::string_view();
            const char tag = line.size() > 1 ? line[1] : '\0';
            if (tag == 'N')
                m_pattern.m_strName = rest;
            else if (tag == 'C' || tag == 'c')
                m_pattern.m_comments.emplace_back(rest);
            else if (tag == 'O')
                m_pattern.m_strAuthor = rest;
            m_p = lineEnd;
        }
    }

    // "x = W, y = H[, rule = R]" on one line.
    void ReadHeader()
    {
        if (Peek() != 'x')
            Fail(m_p, "the header \"x = <width>, y = <height>\" expected");
        ++m_p;
        Expect('=', "'='");
        SkipSpaces();
        const std::size_t widthAt = m_p;
        m_pattern.m_nWidth = ReadNumber();
        Expect(',', "','");
        SkipSpaces();
        const std::size_t heightAt = m_p;
        Expect('y', "'y'");
        Expect('=', "'='");
        m_pattern.m_nHeight = ReadNumber();
        if (m_pattern.m_nWidth > kMaxPatternSide || m_pattern.m_nHeight > kMaxPatternSide)
        {
            Fail(m_pattern.m_nWidth > kMaxPatternSide ? widthAt : heightAt,
                 BoxLimitReason(m_pattern.m_nWidth, m_pattern.m_nHeight));
        }
        SkipSpaces();
        if (Peek() == ',')
        {
            ++m_p;
            SkipSpaces();
            if (m_text.substr(m_p, 4) != "rule")
                Fail(m_p, "\"rule\" expected in the header");
            m_p += 4;
            Expect('=', "'='");
            SkipSpaces();
            std::size_t lineEnd = m_text.find('\n', m_p);
            if (lineEnd == std::string_view::npos)
                lineEnd = m_text.size();
            m_ruleAt = m_p;
            ReadRule(TrimBlanks(m_text.substr(m_p, lineEnd - m_p)));
            m_p = lineEnd;
        }
        SkipSpaces();
        if (Peek() == '\r')
            ++m_p;
        if (!AtEnd() && Peek() != '\n')
            Fail(m_p, "unexpected text after the header");
    }

    // Conway's Life in one of its spellings, and the bounded plane if any.
    void ReadRule(std::string_view rule)
    {
        const std::size_t colon = rule.find(':');
        std::string base(rule.substr(0, colon));
        for (char& c : base)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (base != "b3/s23" && base != "23/3")
            Fail(m_ruleAt,
                 "rule " + Quoted(rule) + " refused: only Conway's Life (B3/S23) is played here");
        if (colon == std::string_view::npos)
            return;

        const std::string_view suffix = rule.substr(colon + 1);
        const std::size_t comma = suffix.find(',');
        auto parse = [](std::string_view digits, std::int64_t& value)
        {
            if (digits.empty() || digits.size() > 9)
                return false;
            const auto result =
                std::from_chars(digits.data(), digits.data() + digits.size(), value);
            return result.ec == std::errc() && result.ptr == digits.data() + digits.size();
        };
        std::int64_t width = 0;
        std::int64_t height = 0;
        if (suffix.empty() || (suffix[0] != 'P' && suffix[0] != 'p') ||
            comma == std::string_view::npos || !parse(suffix.substr(1, comma - 1), width) ||
            !parse(suffix.substr(comma + 1), height) || (width == 0) != (height == 0))
        {
            Fail(m_ruleAt, "rule " + Quoted(rule) +
                               " refused: of the bounded grids only a plane (:Pwidth,height) "
                               "is played here");
        }
        if (width > kMaxPatternSide || height > kMaxPatternSide)
        {
            Fail(m_ruleAt, "rule " + Quoted(rule) + " refused: its field of " +
                               std::to_string(width) + " x " + std::to_string(height) +
                               " cells exceeds the limit of " + LimitText());
        }
        // ":P0,0" is Golly's unbounded plane: no field of its own.
        m_pattern.m_nFieldWidth = static_cast<std::int32_t>(width);
        m_pattern.m_nFieldHeight = static_cast<std::int32_t>(height);
    }

    // Notes that the row's bytes from column `from` up to column `to` (each
    // clamped to the row) may have been stored into: only the 64-byte words
    // of those are packed and cleared at the row's end.
    void MarkStored(std::int64_t from, std::int64_t to)
    {
        constexpr auto kLast = static_cast<std::int64_t>(kMaxPatternSide + kStore);
        const auto first = static_cast<unsigned>(std::min(from, kLast) / 64);
        const auto end = static_cast<unsigned>((std::min(to, kLast) + 63) / 64);
        m_nStoredWords |= ((std::uint64_t{1} << end) - 1) & ~((std::uint64_t{1} << first) - 1);
    }

    // Moves the finished row's live cells, those in bits (m_blockBits) and
    // those in the bytes stored into, into the pattern's bits, and clears both.
    void FinishRow(std::int64_t y, std::int64_t rowEnd)
    {
        // ScanBlocksAvx2 leaves its runs' end to be found here.
        for (std::size_t w = m_blockBits.size(); w-- > 0;)
        {
            if (m_blockBits[w] != 0)
            {
                rowEnd = std::max(rowEnd, static_cast<std::int64_t>(64 * w + 64) -
                                              std::countl_zero(m_blockBits[w]));
                break;
            }
        }
        const auto end = static_cast<std::size_t>(rowEnd);
        const std::size_t words = (end + 63) / 64;
        std::uint64_t* bits = nullptr;
        if (rowEnd != 0)
        {
            m_pattern.ReserveRows(static_cast<std::size_t>(y) + 1);
            bits = m_pattern.GetRow(static_cast<std::size_t>(y));
            for (std::size_t w = 0; w < words; ++w)
            {
                bits[w] = m_blockBits[w];
                m_blockBits[w] = 0;
            }
            m_nLiveWidth = std::max(m_nLiveWidth, rowEnd);
            m_nLiveHeight = y + 1;
        }
        // A live run's store may have left live bytes up to kStore past the
        // end: they are cleared with the rest.
        for (std::uint64_t stored = m_nStoredWords; stored != 0; stored &= stored - 1)
        {
            const auto w = static_cast<std::size_t>(std::countr_zero(stored));
            const std::uint64_t packed = PackAndClearBytes(m_row.data() + 64 * w);
            if (w < words)
                bits[w] |= packed;
        }
        if (end % 64 != 0)
            bits[words - 1] &= (std::uint64_t{1} << (end % 64)) - 1;
        m_nStoredWords = 0;
    }

    void ReadBody()
    {
        m_row.assign(kRowBytes, 0);
        const auto* text = reinterpret_cast<const std::uint8_t*>(m_text.data());
        const std::size_t size = m_text.size();
        std::uint8_t* row = m_row.data();
        CRunState s;
        std::int64_t y = 0;
        std::size_t scalarUntil = 0; // ScanBlock is not tried before this byte
        for (std::size_t p = m_p;; ++p)
        {
#if BRIMORA_SSE2
            if (m_kernel != CRleBodyKernel::Portable && p >= scalarUntil && s.nCount == 0 && p >= 3)
            {
                const std::size_t start = p;
#if BRIMORA_HAVE_AVX2_TARGET
                if (m_kernel == CRleBodyKernel::Avx2)
                    p = ScanBlocksAvx2(text, p, size, row, m_blockBits.data(), s);
                else
#endif
                {
                    const std::int64_t from = s.nX;
                    p = ScanBlocksSse2(text, p, size, row, s);
                    MarkStored(from, s.nX + static_cast<std::int64_t>(kStore));
                }
                // The block refused (or the text's tail) goes the scalar way,
                // from the start of the count that runs into it: the block
                // reader passed its digits by.
                scalarUntil = std::min(size, p + 16);
                while (p > start && static_cast<unsigned>(text[p - 1] - '0') < 10u)
                    --p;
            }
#endif
            const std::size_t stop = std::max(scalarUntil, std::min(size, p + 16));
            const std::int64_t from = s.nX;
            p = ScanRuns(text, p, stop, row, s);
            MarkStored(from, s.nX + static_cast<std::int64_t>(kStore));
            if (p >= size)
                Fail(size, "the pattern ends without '!'");
            if (p >= stop)
            {
                --p; // the loop's ++p
                continue;
            }
            const std::uint8_t k = kClasses[text[p]];
            if (k < 10)
            {
                // A count's second or later digit.
                s.nCount = s.nCount * 10 + k;
                if (s.nCount > kMaxRunCount)
                    Fail(p, "run count beyond " + std::to_string(kMaxRunCount));
                continue;
            }
            const std::int64_t n = s.nCount != 0 ? s.nCount : 1;
            if (k == kLiveRun)
            {
                // A live run too long for one store, or beyond the limit.
                if (s.nX + n > s.nRowLimit)
                    Fail(p, CellsBeyondLimitReason());
                std::memset(row + s.nX, 0xFF, static_cast<std::size_t>(n));
                MarkStored(s.nX, s.nX + n);
                s.nPopulation += n;
                s.nX += n;
                s.nRowEnd = s.nX;
                s.nCount = 0;
                continue;
            }
            if (k == kSpace)
                continue;
            if (k == kRowEnd)
            {
                FinishRow(y, s.nRowEnd);
                y += n;
                s.nX = 0;
                s.nCount = 0;
                s.nRowEnd = 0;
                s.nRowLimit = y < kMaxPatternSide ? kMaxPatternSide : 0;
                continue;
            }
            if (k == kPatternEnd)
            {
                if (s.nCount != 0)
                    Fail(p, "a run count without its cell");
                FinishRow(y, s.nRowEnd);
                Finish(s.nPopulation);
                return;
            }
            const char c = static_cast<char>(text[p]);
            char shown[16];
            if (std::isprint(static_cast<unsigned char>(c)))
                std::snprintf(shown, sizeof shown, "'%c'", c);
            else
                std::snprintf(shown, sizeof shown, "byte 0x%02X", text[p]);
            Fail(p, std::string("unexpected ") + shown + " among the cells");
        }
    }

    // The box takes in the live cells; a rule's field must hold it. The runs
    // counted `population` live cells, every one of them in the grid.
    void Finish(std::int64_t population)
    {
        m_pattern.m_nWidth = std::max(m_pattern.m_nWidth, static_cast<std::int32_t>(m_nLiveWidth));
        m_pattern.m_nHeight =
            std::max(m_pattern.m_nHeight, static_cast<std::int32_t>(m_nLiveHeight));
        if (m_pattern.m_nFieldWidth != 0 && (m_pattern.m_nWidth > m_pattern.m_nFieldWidth ||
                                             m_pattern.m_nHeight > m_pattern.m_nFieldHeight))
        {
            Fail(m_ruleAt, "the pattern's box of " + std::to_string(m_pattern.m_nWidth) + " x " +
                               std::to_string(m_pattern.m_nHeight) +
                               " cells does not fit the field of its rule, " +
                               std::to_string(m_pattern.m_nFieldWidth) + " x " +
                               std::to_string(m_pattern.m_nFieldHeight));
        }
        m_pattern.m_nPopulation = static_cast<std::uint32_t>(population);
    }

    std::string_view m_text;
    CRleBodyKernel m_kernel; // how the body is read where it can be
    std::size_t m_p = 0;
    std::size_t m_ruleAt = 0;
    CTextPattern m_pattern;
    std::vector<std::uint8_t> m_row;
    // The row's cells set in bits by ScanBlocksAvx2, besides those in m_row.
    std::array<std::uint64_t, kPatternRowWords + 1> m_blockBits{};
    // The 64-byte words of m_row that may hold stored bytes, bit w for word w.
    std::uint64_t m_nStoredWords = 0;
    std::int64_t m_nLiveWidth = 0;
    std::int64_t m_nLiveHeight = 0;
};

} // namespace

bool IsRleBodyKernelAvailable(CRleBodyKernel kernel)
{
    switch (kernel)
    {
    case CRleBodyKernel::Portable:
        return true;
    case CRleBodyKernel::Sse2:
        return BRIMORA_SSE2 != 0;
    case CRleBodyKernel::Avx2:
        return BRIMORA_SSE2 != 0 && BRIMORA_HAVE_AVX2_TARGET != 0 && CpuHasAvx2();
    }
    return false;
}

CTextPattern ReadRle(std::string_view text)
{
    static const CRleBodyKernel fastest =
        IsRleBodyKernelAvailable(CRleBodyKernel::Avx2)   ? CRleBodyKernel::Avx2
        : IsRleBodyKernelAvailable(CRleBodyKernel::Sse2) ? CRleBodyKernel::Sse2
                                                         : CRleBodyKernel::Portable;
    return CRleReader(text, fastest).Read();
}

CTextPattern ReadRleWith(CRleBodyKernel kernel, std::string_view text)
{
    return CRleReader(text, kernel).Read();
}
