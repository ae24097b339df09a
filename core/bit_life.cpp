// The packed generation step, 64 cells per word and operation.
//
// A cell lives in the next generation when it has 3 live neighbours, or 2
// and is alive itself. With n its live neighbours (0 ... 8) and s its state
// (1 alive), that is n | s == 3: bits 0 and 1 of n | s set, bits 2 and 3 of n
// clear (n = 2 | 1, n = 3 | s, and no other n gives 3).
//
// n is summed for 64 cells at once, each bit position a cell, with adders
// whose bits are whole words. For the row above the cell its three cells
// (west, centre, east) go through a full adder, giving a 2-bit count 0 ... 3
// as a low word and a high word:
//     low = w ^ c ^ e,  high = (w & c) | ((w ^ c) & e)     (the majority)
// and the same for the row below; the cell's own row gives west and east
// through a half adder: low = w ^ e, high = w & e. The three 2-bit counts
// are then added bit by bit. The three low words go through a full adder:
// its sum is bit 0 of n, its carry one more of weight 2. Together with the
// three high words that makes four words of weight 2: a full adder over the
// three high words gives their sum and a carry of weight 4, and the sum plus
// the low carry gives bit 1 of n (their xor) and again a carry of weight 4
// (their and). Either weight-4 carry means n >= 4. So
//     next = (bit0 | s) & bit1 & ~(carry4a | carry4b).
//
// The west and east neighbours of a word's cells are the word shifted by one
// bit, with the one cell that crosses into the word beside it: bit b of
// word i is cell 64 i + b, so west = (c << 1) | (left >> 63) and
// east = (c >> 1) | (right << 63). The zero words framing each row and the
// zero rows above and below the field make the cells outside it dead; the
// bits past the width that a birth would set are cleared before counting.
#include "core/bit_life.h"

#include "core/playfield.h"
#include "core/step_pool.h"
#include "platform/base/cpu_features.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__GNUC__) || defined(__clang__)
#define BRIMORA_RESTRICT __restrict__
// The row loop is inlined into each kernel so that each is vectorised for
// its own instruction set.
#define BRIMORA_ALWAYS_INLINE [[gnu::always_inline]] inline
#else
#define BRIMORA_RESTRICT
#define BRIMORA_ALWAYS_INLINE inline
#endif

namespace
{

// The next generation of one row's `words` cell words into out, from the
// rows above and below and the row itself; each pointer points at the row's
// first cell word, with a readable word before it and after its last.
using BitRowKernel = std::uint32_t (*)(const std::uint64_t* up, const std::uint64_t* mid,
                                       const std::uint64_t* down, std::uint64_t* out, int words,
                                       std::uint64_t lastWordMask);

BRIMORA_ALWAYS_INLINE std::uint64_t West(const std::uint64_t* row, int i)
{
    return (row[i] << 1) | (row[i - 1] >> 63);
}

BRIMORA_ALWAYS_INLINE std::uint64_t East(const std::uint64_t* row, int i)
{
    return (row[i] >> 1) | (row[i + 1] << 63);
}

// Words per block: a block is evaluated by a loop of a fixed trip count,
// which the compiler vectorises without run-time checks.
constexpr int kWordBlock = 8;

// The adders of the opening comment for words first ... first + count - 1 of
// one row. No popcount here, so that the loop vectorises with the
// instructions of the kernel it is inlined into.
BRIMORA_ALWAYS_INLINE void NextWords(const std::uint64_t* BRIMORA_RESTRICT up,
                                     const std::uint64_t* BRIMORA_RESTRICT mid,
                                     const std::uint64_t* BRIMORA_RESTRICT down,
                                     std::uint64_t* BRIMORA_RESTRICT out, int first, int count)
{
    for (int i = first; i < first + count; ++i)
    {
        // The row above: full adder of west, centre, east.
        const std::uint64_t uw = West(up, i);
        const std::uint64_t ue = East(up, i);
        const std::uint64_t uwc = uw ^ up[i];
        const std::uint64_t uLow = uwc ^ ue;
        const std::uint64_t uHigh = (uw & up[i]) | (uwc & ue);
        // The row below, the same.
        const std::uint64_t dw = West(down, i);
        const std::uint64_t de = East(down, i);
        const std::uint64_t dwc = dw ^ down[i];
        const std::uint64_t dLow = dwc ^ de;
        const std::uint64_t dHigh = (dw & down[i]) | (dwc & de);
        // The cell's own row: half adder of west and east.
        const std::uint64_t mw = West(mid, i);
        const std::uint64_t me = East(mid, i);
        const std::uint64_t mLow = mw ^ me;
        const std::uint64_t mHigh = mw & me;
        // Bit 0 of n, and the carry into bit 1.
        const std::uint64_t ud = uLow ^ dLow;
        const std::uint64_t bit0 = ud ^ mLow;
        const std::uint64_t carry1 = (uLow & dLow) | (ud & mLow);
        // The weight-2 words: uHigh, dHigh, mHigh and carry1.
        const std::uint64_t hd = uHigh ^ dHigh;
        const std::uint64_t highSum = hd ^ mHigh;
        const std::uint64_t carry4a = (uHigh & dHigh) | (hd & mHigh);
        const std::uint64_t bit1 = highSum ^ carry1;
        const std::uint64_t carry4b = highSum & carry1;
        out[i] = (bit0 | mid[i]) & bit1 & ~(carry4a | carry4b);
    }
}

BRIMORA_ALWAYS_INLINE void NextBlock(const std::uint64_t* BRIMORA_RESTRICT up,
                                     const std::uint64_t* BRIMORA_RESTRICT mid,
                                     const std::uint64_t* BRIMORA_RESTRICT down,
                                     std::uint64_t* BRIMORA_RESTRICT out, int first)
{
    NextWords(up + first, mid + first, down + first, out + first, 0, kWordBlock);
}

// The next generation of a row's words, the bits past the width cleared.
BRIMORA_ALWAYS_INLINE void NextRowWords(const std::uint64_t* up, const std::uint64_t* mid,
                                        const std::uint64_t* down, std::uint64_t* out, int words,
                                        std::uint64_t lastWordMask)
{
    if (words < kWordBlock)
    {
        NextWords(up, mid, down, out, 0, words);
    }
    else
    {
        int i = 0;
        for (; i + kWordBlock < words; i += kWordBlock)
            NextBlock(up, mid, down, out, i);
        // The last block ends at the last word and may overlap the one
        // before; the words it writes twice are the same.
        NextBlock(up, mid, down, out, words - kWordBlock);
    }
    out[words - 1] &= lastWordMask;
}

// The set bits of each byte of a word, in that byte (0 ... 8): pairs, then
// nibbles, then bytes summed in place.
BRIMORA_ALWAYS_INLINE std::uint64_t ByteBitCounts(std::uint64_t x)
{
    x -= (x >> 1) & 0x5555'5555'5555'5555u;
    x = (x & 0x3333'3333'3333'3333u) + ((x >> 2) & 0x3333'3333'3333'3333u);
    return (x + (x >> 4)) & 0x0F0F'0F0F'0F0F'0F0Fu;
}

// The sum of the eight bytes of a word whose bytes add up to less than 2^16.
BRIMORA_ALWAYS_INLINE std::uint32_t SumBytes(std::uint64_t x)
{
    x = (x & 0x00FF'00FF'00FF'00FFu) + ((x >> 8) & 0x00FF'00FF'00FF'00FFu);
    return static_cast<std::uint32_t>((x * 0x0001'0001'0001'0001u) >> 48);
}

// The set bits of `count` words without a popcount instruction (which the
// portable build can't assume): the byte counts of a block of words are
// added bytewise, at most 8 x 8 per byte, then summed.
std::uint32_t CountBits(const std::uint64_t* words, std::size_t count)
{
    std::uint32_t total = 0;
    std::size_t i = 0;
    for (; i + kWordBlock <= count; i += kWordBlock)
    {
        std::uint64_t bytes = 0;
        for (int j = 0; j < kWordBlock; ++j)
            bytes += ByteBitCounts(words[i + static_cast<std::size_t>(j)]);
        total += SumBytes(bytes);
    }
    for (; i < count; ++i)
        total += SumBytes(ByteBitCounts(words[i]));
    return total;
}

std::uint32_t PortableBitRow(const std::uint64_t* up, const std::uint64_t* mid,
                             const std::uint64_t* down, std::uint64_t* out, int words,
                             std::uint64_t lastWordMask)
{
    NextRowWords(up, mid, down, out, words, lastWordMask);
    return CountBits(out, static_cast<std::size_t>(words));
}

#if BRIMORA_HAVE_AVX2_TARGET

// The set bits of 4 words per instruction: each nibble's count from a table
// of 16 (vpshufb), the bytes summed into the 64-bit lanes (vpsadbw).
BRIMORA_AVX2_TARGET std::uint32_t CountBitsAvx2(const std::uint64_t* words, int count)
{
    const __m256i table = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4, 0, 1, 1,
                                           2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4);
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    __m256i sums = _mm256_setzero_si256();
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words + i));
        const __m256i low = _mm256_shuffle_epi8(table, _mm256_and_si256(v, nibble));
        const __m256i high =
            _mm256_shuffle_epi8(table, _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble));
        sums = _mm256_add_epi64(
            sums, _mm256_sad_epu8(_mm256_add_epi8(low, high), _mm256_setzero_si256()));
    }
    std::uint64_t total = static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 0)) +
                          static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 1)) +
                          static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 2)) +
                          static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 3));
    return static_cast<std::uint32_t>(total) +
           CountBits(words + i, static_cast<std::size_t>(count - i));
}

BRIMORA_AVX2_TARGET std::uint32_t Avx2BitRow(const std::uint64_t* up, const std::uint64_t* mid,
                                             const std::uint64_t* down, std::uint64_t* out,
                                             int words, std::uint64_t lastWordMask)
{
    NextRowWords(up, mid, down, out, words, lastWordMask);
    return CountBitsAvx2(out, words);
}

#endif

BitRowKernel ActiveBitRowKernel()
{
#if BRIMORA_HAVE_AVX2_TARGET
    if (CpuRuns(CCpuLevel::Avx2))
        return Avx2BitRow;
#endif
    return PortableBitRow;
}

// One band's population, on its own cache line so that the threads'
// counters don't share one.
struct alignas(64) CBitBandResult
{
    std::uint32_t nPopulation = 0;
};

struct CBitBandJob
{
    CBitLife* pLife = nullptr;
    int nBands = 0;
    std::array<CBitBandResult, kMaxStepBands> results{};
};

void StepBitBand(void* context, int band)
{
    auto& job = *static_cast<CBitBandJob*>(context);
    const std::int64_t height = job.pLife->GetHeight();
    const auto first = static_cast<std::int32_t>(height * band / job.nBands);
    const auto last = static_cast<std::int32_t>(height * (band + 1) / job.nBands);
    job.results[static_cast<std::size_t>(band)].nPopulation = job.pLife->StepRows(first, last);
}

// The live cells of one cell row of a playfield as words: bit b of word i
// set where cell 64 i + b is kCellAlive.
void PackRow(const CellState* cells, std::int32_t width, std::uint64_t* words)
{
    std::int32_t x = 0;
    std::int32_t i = 0;
#if BRIMORA_SSE2
    const __m128i alive = _mm_set1_epi8(static_cast<char>(kCellAlive));
    for (; x + 64 <= width; x += 64, ++i)
    {
        std::uint64_t word = 0;
        for (std::ptrdiff_t part = 0; part < 4; ++part)
        {
            const __m128i v =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + x + 16 * part));
            const auto mask =
                static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, alive)));
            word |= std::uint64_t{mask} << (16 * part);
        }
        words[i] = word;
    }
#endif
    for (; x < width; x += 64, ++i)
    {
        std::uint64_t word = 0;
        const std::int32_t n = std::min<std::int32_t>(64, width - x);
        for (std::int32_t b = 0; b < n; ++b)
            word |= std::uint64_t{cells[x + b] == kCellAlive} << b;
        words[i] = word;
    }
}

} // namespace

CBitLife::CBitLife(std::int32_t width, std::int32_t height)
{
    if (width <= 0 || height <= 0)
        return;
    m_nWidth = width;
    m_nHeight = height;
    m_nRowWords = (width + 63) / 64;
    m_nStride = static_cast<std::size_t>(m_nRowWords) + 2;
    m_nLastWordMask = width % 64 == 0 ? ~std::uint64_t{0} : (std::uint64_t{1} << (width % 64)) - 1;
    const std::size_t words = (static_cast<std::size_t>(height) + 2) * m_nStride;
    m_current.assign(words, 0);
    m_next.assign(words, 0);
}

bool CBitLife::IsAlive(std::int32_t x, std::int32_t y) const
{
    if (x < 0 || x >= m_nWidth || y < 0 || y >= m_nHeight)
        return false;
    return ((GetRow(y)[x / 64] >> (x % 64)) & 1) != 0;
}

void CBitLife::SetAlive(std::int32_t x, std::int32_t y, bool alive)
{
    const std::uint64_t bit = std::uint64_t{1} << (x % 64);
    std::uint64_t& word = GetRow(y)[x / 64];
    word = alive ? word | bit : word & ~bit;
}

void CBitLife::CountPopulation()
{
    // The frame words are zero, so the whole buffer can be counted.
    m_nPopulation = CountBits(m_current.data(), m_current.size());
}

std::uint32_t CBitLife::StepRows(std::int32_t first, std::int32_t last)
{
    const BitRowKernel kernel = ActiveBitRowKernel();
    std::uint32_t population = 0;
    for (std::int32_t y = first; y < last; ++y)
    {
        const std::uint64_t* mid = m_current.data() + RowOffset(y);
        population += kernel(mid - m_nStride, mid, mid + m_nStride, m_next.data() + RowOffset(y),
                             m_nRowWords, m_nLastWordMask);
    }
    return population;
}

void CBitLife::SwapGenerations(std::uint32_t population)
{
    m_current.swap(m_next);
    m_nPopulation = population;
}

std::uint32_t CBitLife::Step()
{
    SwapGenerations(StepRows(0, m_nHeight));
    return m_nPopulation;
}

std::uint32_t CBitLife::Step(CStepPool& pool)
{
    return StepInBands(pool, BitStepBandCount(*this, pool.GetThreadCount()));
}

std::uint32_t CBitLife::StepInBands(CStepPool& pool, int bands)
{
    bands = std::clamp(bands, 1, std::max(1, std::min(kMaxStepBands, m_nHeight)));
    if (bands == 1)
        return Step();
    CBitBandJob job;
    job.pLife = this;
    job.nBands = bands;
    pool.Run(bands, StepBitBand, &job);
    std::uint32_t population = 0;
    for (int band = 0; band < bands; ++band)
        population += job.results[static_cast<std::size_t>(band)].nPopulation;
    SwapGenerations(population);
    return population;
}

int BitStepBandCount(const CBitLife& life, int threadCount)
{
    if (threadCount <= 1 || life.GetHeight() <= 0)
        return 1;
    const std::int64_t words = std::int64_t{life.GetRowWords()} * life.GetHeight();
    const std::int64_t bands =
        std::min<std::int64_t>({std::int64_t{threadCount} * kStepBandsPerThread,
                                words / kMinBitBandWords, life.GetHeight(), kMaxStepBands});
    return static_cast<int>(std::max<std::int64_t>(bands, 1));
}

CBitLife PackPlayfield(const CPlayfield& playfield)
{
    CBitLife life(playfield.m_nWidth, playfield.m_nHeight);
    for (std::int32_t y = 0; y < life.GetHeight(); ++y)
        PackRow(playfield.m_current[static_cast<std::size_t>(y)], life.GetWidth(), life.GetRow(y));
    life.CountPopulation();
    return life;
}

void UnpackPlayfield(const CBitLife& life, CPlayfield& playfield)
{
    for (std::int32_t y = 0; y < life.GetHeight(); ++y)
    {
        const std::uint64_t* words = life.GetRow(y);
        CellState* cells = playfield.m_current[static_cast<std::size_t>(y)];
        for (std::int32_t x = 0; x < life.GetWidth(); ++x)
            cells[x] = ((words[x / 64] >> (x % 64)) & 1) != 0 ? kCellAlive : kCellEmpty;
    }
    playfield.m_nPopulation = life.GetPopulation();
}
