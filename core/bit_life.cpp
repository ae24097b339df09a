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
//
// Any other rule (through EffectiveRule, so never with birth on 0) needs all
// of n: bit 2 is carry4a ^ carry4b and bit 3 (n = 8, the other bits clear)
// carry4a & carry4b. For each state of the cell the rule is then a function of
// bits 0 ... 2, evaluated as a tree of selections over constant words (all
// ones where the rule gives life): bit 0 picks from pairs of counts, bit 1
// from pairs of those, bit 2 between the halves, and bit 3 swaps in the
// result for 8 (the tree gave the one for 0 there). The cell's state picks
// between the two trees.
//
// A wrapped field is stepped with its frame words holding the cells across
// the edge (PrepareStep): the word before each row has the row's last cell in
// bit 63, the word after it the first cell in bit 0, and where the width is
// no multiple of 64 the first cell also sits just past the last one; the rows
// above the first and below the last are the last and the first.
#include "core/bit_life.h"

#include "core/playfield.h"
#include "core/rule.h"
#include "core/step_pool.h"
#include "platform/base/cpu_features.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace
{

// The next generation of one row's `words` cell words into out, from the
// rows above and below and the row itself; each pointer points at the row's
// first cell word, with a readable word before it and after its last.
using BitRowKernel = std::uint32_t (*)(const std::uint64_t* up, const std::uint64_t* mid,
                                       const std::uint64_t* down, std::uint64_t* out, int words,
                                       std::uint64_t lastWordMask, const CBitStepRule& rule);

} // namespace

CBitStepRule MakeBitStepRule(const CRule& rule)
{
    CBitStepRule words;
    words.bConway = rule.IsConway();
    words.nBirth = rule.nBirth;
    words.nSurvival = rule.nSurvival;
    auto fill = [](CCountSet set, std::array<std::uint64_t, 4>& pair,
                   std::array<std::uint64_t, 4>& apart, std::uint64_t& eight)
    {
        auto word = [set](int n) { return ((set >> n) & 1u) != 0 ? ~std::uint64_t{0} : 0; };
        for (std::size_t k = 0; k < 4; ++k)
        {
            const int n = 2 * static_cast<int>(k);
            pair[k] = word(n);
            apart[k] = word(n) ^ word(n + 1);
        }
        eight = word(0) ^ word(8);
    };
    fill(rule.nBirth, words.deadPair, words.deadApart, words.deadEight);
    fill(rule.nSurvival, words.alivePair, words.aliveApart, words.aliveEight);
    return words;
}

namespace
{

// The tree of selections for one state of the cell.
BRIMORA_ALWAYS_INLINE std::uint64_t SelectByCount(const std::array<std::uint64_t, 4>& pair,
                                                  const std::array<std::uint64_t, 4>& apart,
                                                  std::uint64_t eight, std::uint64_t bit0,
                                                  std::uint64_t bit1, std::uint64_t bit2,
                                                  std::uint64_t bit3)
{
    const std::uint64_t v0 = pair[0] ^ (bit0 & apart[0]);
    const std::uint64_t v1 = pair[1] ^ (bit0 & apart[1]);
    const std::uint64_t v2 = pair[2] ^ (bit0 & apart[2]);
    const std::uint64_t v3 = pair[3] ^ (bit0 & apart[3]);
    const std::uint64_t w0 = v0 ^ ((v0 ^ v1) & bit1);
    const std::uint64_t w1 = v2 ^ ((v2 ^ v3) & bit1);
    const std::uint64_t r = w0 ^ ((w0 ^ w1) & bit2);
    return r ^ (bit3 & eight);
}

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
template <bool kConway>
BRIMORA_ALWAYS_INLINE void
NextWords(const std::uint64_t* BRIMORA_RESTRICT up, const std::uint64_t* BRIMORA_RESTRICT mid,
          const std::uint64_t* BRIMORA_RESTRICT down, std::uint64_t* BRIMORA_RESTRICT out,
          int first, int count, const CBitStepRule& rule)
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
        if constexpr (kConway)
        {
            out[i] = (bit0 | mid[i]) & bit1 & ~(carry4a | carry4b);
        }
        else
        {
            const std::uint64_t bit2 = carry4a ^ carry4b;
            const std::uint64_t bit3 = carry4a & carry4b;
            const std::uint64_t dead = SelectByCount(rule.deadPair, rule.deadApart, rule.deadEight,
                                                     bit0, bit1, bit2, bit3);
            const std::uint64_t alive = SelectByCount(rule.alivePair, rule.aliveApart,
                                                      rule.aliveEight, bit0, bit1, bit2, bit3);
            out[i] = dead ^ ((dead ^ alive) & mid[i]);
        }
    }
}

template <bool kConway, int kBlockWords>
BRIMORA_ALWAYS_INLINE void
NextBlock(const std::uint64_t* BRIMORA_RESTRICT up, const std::uint64_t* BRIMORA_RESTRICT mid,
          const std::uint64_t* BRIMORA_RESTRICT down, std::uint64_t* BRIMORA_RESTRICT out,
          int first, const CBitStepRule& rule)
{
    NextWords<kConway>(up + first, mid + first, down + first, out + first, 0, kBlockWords, rule);
}

// The next generation of a row's words, the bits past the width cleared.
template <bool kConway, int kBlockWords = kWordBlock>
BRIMORA_ALWAYS_INLINE void NextRowWords(const std::uint64_t* up, const std::uint64_t* mid,
                                        const std::uint64_t* down, std::uint64_t* out, int words,
                                        std::uint64_t lastWordMask, const CBitStepRule& rule)
{
    if (words < kBlockWords)
    {
        NextWords<kConway>(up, mid, down, out, 0, words, rule);
    }
    else
    {
        int i = 0;
        for (; i + kBlockWords < words; i += kBlockWords)
            NextBlock<kConway, kBlockWords>(up, mid, down, out, i, rule);
        // The last block ends at the last word and may overlap the one
        // before; the words it writes twice are the same.
        NextBlock<kConway, kBlockWords>(up, mid, down, out, words - kBlockWords, rule);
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

template <bool kConway>
std::uint32_t PortableBitRow(const std::uint64_t* up, const std::uint64_t* mid,
                             const std::uint64_t* down, std::uint64_t* out, int words,
                             std::uint64_t lastWordMask, const CBitStepRule& rule)
{
    NextRowWords<kConway>(up, mid, down, out, words, lastWordMask, rule);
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

template <bool kConway>
BRIMORA_AVX2_TARGET std::uint32_t
Avx2BitRow(const std::uint64_t* up, const std::uint64_t* mid, const std::uint64_t* down,
           std::uint64_t* out, int words, std::uint64_t lastWordMask, const CBitStepRule& rule)
{
    NextRowWords<kConway>(up, mid, down, out, words, lastWordMask, rule);
    return CountBitsAvx2(out, words);
}

// Conway's rule two rows at once in 256 bits (Avx512BitRows2 without
// three-input instructions): 4 words a block, each input row's cells read
// and shifted once for both rows, the population counted by nibbles (a
// table of 16, vpshufb) into bytes, summed once a row (vpsadbw). Words past
// the last whole block are done a word at a time.
struct CAvx2Cells
{
    __m256i west;
    __m256i centre;
    __m256i east;
};

BRIMORA_AVX2_TARGET inline __m256i Avx2LoadWords(const std::uint64_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

BRIMORA_AVX2_TARGET inline CAvx2Cells Avx2LoadCells(const std::uint64_t* p)
{
    const __m256i centre = Avx2LoadWords(p);
    const __m256i left = Avx2LoadWords(p - 1);
    const __m256i right = Avx2LoadWords(p + 1);
    return {_mm256_or_si256(_mm256_slli_epi64(centre, 1), _mm256_srli_epi64(left, 63)), centre,
            _mm256_or_si256(_mm256_srli_epi64(centre, 1), _mm256_slli_epi64(right, 63))};
}

// The full adder of a row's three cells and the half adder of the two
// neighbours: low and high bits.
struct CAvx2Pair
{
    __m256i low;
    __m256i high;
};

BRIMORA_AVX2_TARGET inline CAvx2Pair Avx2Full(const CAvx2Cells& c)
{
    const __m256i wc = _mm256_xor_si256(c.west, c.centre);
    return {_mm256_xor_si256(wc, c.east),
            _mm256_or_si256(_mm256_and_si256(c.west, c.centre), _mm256_and_si256(wc, c.east))};
}

BRIMORA_AVX2_TARGET inline CAvx2Pair Avx2Half(const CAvx2Cells& c)
{
    return {_mm256_xor_si256(c.west, c.east), _mm256_and_si256(c.west, c.east)};
}

BRIMORA_AVX2_TARGET inline __m256i Avx2Conway(const CAvx2Pair& u, const CAvx2Pair& d,
                                              const CAvx2Pair& m, __m256i self)
{
    const __m256i ud = _mm256_xor_si256(u.low, d.low);
    const __m256i bit0 = _mm256_xor_si256(ud, m.low);
    const __m256i carry1 =
        _mm256_or_si256(_mm256_and_si256(u.low, d.low), _mm256_and_si256(ud, m.low));
    const __m256i hd = _mm256_xor_si256(u.high, d.high);
    const __m256i highSum = _mm256_xor_si256(hd, m.high);
    const __m256i carry4a =
        _mm256_or_si256(_mm256_and_si256(u.high, d.high), _mm256_and_si256(hd, m.high));
    const __m256i three = _mm256_andnot_si256(carry4a, _mm256_xor_si256(highSum, carry1));
    return _mm256_and_si256(_mm256_or_si256(bit0, self), three);
}

// The set bits of each byte of v, in that byte.
BRIMORA_AVX2_TARGET inline __m256i Avx2ByteCounts(__m256i v)
{
    const __m256i table = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4, 0, 1, 1,
                                           2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4);
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    return _mm256_add_epi8(
        _mm256_shuffle_epi8(table, _mm256_and_si256(v, nibble)),
        _mm256_shuffle_epi8(table, _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble)));
}

BRIMORA_AVX2_TARGET inline std::uint64_t Avx2SumBytes(__m256i bytes)
{
    const __m256i sums = _mm256_sad_epu8(bytes, _mm256_setzero_si256());
    return static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 0)) +
           static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 1)) +
           static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 2)) +
           static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 3));
}

BRIMORA_AVX2_TARGET void Avx2ConwayRows2(const std::uint64_t* r0, const std::uint64_t* r1,
                                         const std::uint64_t* r2, const std::uint64_t* r3,
                                         std::uint64_t* out0, std::uint64_t* out1, int words,
                                         std::uint64_t lastWordMask, const CBitStepRule& rule,
                                         std::uint64_t* tally0, std::uint64_t* tally1)
{
    // Byte counts of at most 8 a block: 31 blocks before a byte could overflow.
    constexpr int kBlocksPerSum = 31;
    std::uint64_t count0 = 0;
    std::uint64_t count1 = 0;
    __m256i bytes0 = _mm256_setzero_si256();
    __m256i bytes1 = _mm256_setzero_si256();
    const int whole = words / 4 * 4;
    for (int i = 0, blocks = 0; i < whole; i += 4)
    {
        const CAvx2Cells c1 = Avx2LoadCells(r1 + i);
        const CAvx2Cells c2 = Avx2LoadCells(r2 + i);
        __m256i next0 =
            Avx2Conway(Avx2Full(Avx2LoadCells(r0 + i)), Avx2Full(c2), Avx2Half(c1), c1.centre);
        __m256i next1 =
            Avx2Conway(Avx2Full(c1), Avx2Full(Avx2LoadCells(r3 + i)), Avx2Half(c2), c2.centre);
        if (i + 4 == words)
        {
            const __m256i keep =
                _mm256_setr_epi64x(-1, -1, -1, static_cast<long long>(lastWordMask));
            next0 = _mm256_and_si256(next0, keep);
            next1 = _mm256_and_si256(next1, keep);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out0 + i), next0);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out1 + i), next1);
        bytes0 = _mm256_add_epi8(bytes0, Avx2ByteCounts(next0));
        bytes1 = _mm256_add_epi8(bytes1, Avx2ByteCounts(next1));
        if (++blocks == kBlocksPerSum || i + 4 >= whole)
        {
            count0 += Avx2SumBytes(bytes0);
            count1 += Avx2SumBytes(bytes1);
            bytes0 = _mm256_setzero_si256();
            bytes1 = _mm256_setzero_si256();
            blocks = 0;
        }
    }
    if (whole < words)
    {
        NextWords<true>(r0, r1, r2, out0, whole, words - whole, rule);
        NextWords<true>(r1, r2, r3, out1, whole, words - whole, rule);
        out0[words - 1] &= lastWordMask;
        out1[words - 1] &= lastWordMask;
        const auto rest = static_cast<std::size_t>(words - whole);
        count0 += CountBits(out0 + whole, rest);
        count1 += CountBits(out1 + whole, rest);
    }
    if (tally0 != nullptr)
        tally0[0] += count0;
    if (tally1 != nullptr)
        tally1[0] += count1;
}

// ---- The 512-bit kernel: 8 words per instruction, each adder and each
// selection one three-input instruction (vpternlogq), each neighbour shift
// one double shift across two words (vpshldq, vpshrdq). The immediates
// below are the truth tables, bit (a << 2 | b << 1 | c) for inputs a, b, c.
constexpr int kXor3 = 0x96;
constexpr int kMajority = 0xE8;
constexpr int kSelect = 0xCA;     // a ? b : c
constexpr int kXorAndNot = 0x14;  // (a ^ b) & ~c
constexpr int kOrAnd = 0xA8;      // (a | b) & c
constexpr int kXorWithAnd = 0x78; // a ^ (b & c)
constexpr int kAnd3 = 0x80;

// vpternlogq with its truth table chosen at run time: a jump to one of 256
// instructions, the same one for every block of a row, so that the branch is
// always foreseen. Inputs a = bit 2, b = bit 1, c = bit 0 of a count make the
// truth table the set of counts 0 ... 7 itself.
#define BRIMORA_TERNARY_1(i)                                                                       \
    case (i):                                                                                      \
        return _mm512_ternarylogic_epi64(a, b, c, (i));
#define BRIMORA_TERNARY_4(i)                                                                       \
    BRIMORA_TERNARY_1(i)                                                                           \
    BRIMORA_TERNARY_1((i) + 1) BRIMORA_TERNARY_1((i) + 2) BRIMORA_TERNARY_1((i) + 3)
#define BRIMORA_TERNARY_16(i)                                                                      \
    BRIMORA_TERNARY_4(i)                                                                           \
    BRIMORA_TERNARY_4((i) + 4) BRIMORA_TERNARY_4((i) + 8) BRIMORA_TERNARY_4((i) + 12)
#define BRIMORA_TERNARY_64(i)                                                                      \
    BRIMORA_TERNARY_16(i)                                                                          \
    BRIMORA_TERNARY_16((i) + 16) BRIMORA_TERNARY_16((i) + 32) BRIMORA_TERNARY_16((i) + 48)

[[gnu::always_inline]] BRIMORA_AVX512_VBMI2_TARGET inline __m512i Ternary(int table, __m512i a,
                                                                          __m512i b, __m512i c)
{
    switch (table & 0xFF)
    {
        BRIMORA_TERNARY_64(0)
        BRIMORA_TERNARY_64(64)
        BRIMORA_TERNARY_64(128)
        BRIMORA_TERNARY_64(192)
    }
    return a;
}

#undef BRIMORA_TERNARY_64
#undef BRIMORA_TERNARY_16
#undef BRIMORA_TERNARY_4
#undef BRIMORA_TERNARY_1

// A count of 0 ... 3 for 8 words of cells: its low and its high bit.
struct CAvx512Pair
{
    __m512i low;
    __m512i high;
};

// A row's cells around 8 words from p + i with their west and east
// neighbours; the counts of the three (the full adder) and of the two
// neighbours alone (the half adder).
struct CAvx512Cells
{
    __m512i west;
    __m512i centre;
    __m512i east;
};

BRIMORA_AVX512_VBMI2_TARGET inline CAvx512Cells Avx512LoadCells(const std::uint64_t* p, int i,
                                                                __mmask8 lanes)
{
    const __m512i centre = _mm512_maskz_loadu_epi64(lanes, p + i);
    const __m512i left = _mm512_maskz_loadu_epi64(lanes, p + i - 1);
    const __m512i right = _mm512_maskz_loadu_epi64(lanes, p + i + 1);
    return {_mm512_shldi_epi64(centre, left, 1), centre, _mm512_shrdi_epi64(centre, right, 1)};
}

BRIMORA_AVX512_VBMI2_TARGET inline CAvx512Pair Avx512Full(const CAvx512Cells& c)
{
    return {_mm512_ternarylogic_epi64(c.west, c.centre, c.east, kXor3),
            _mm512_ternarylogic_epi64(c.west, c.centre, c.east, kMajority)};
}

BRIMORA_AVX512_VBMI2_TARGET inline CAvx512Pair Avx512Half(const CAvx512Cells& c)
{
    return {_mm512_xor_si512(c.west, c.east), _mm512_and_si512(c.west, c.east)};
}

// The rule's constants for the 512-bit kernels.
struct CAvx512Rule
{
    int births; // counts 0 ... 7 as a truth table
    int survivals;
    __m512i deadEight; // the words for count 8
    __m512i aliveEight;
};

BRIMORA_AVX512_VBMI2_TARGET inline CAvx512Rule Avx512RuleOf(const CBitStepRule& rule)
{
    return {static_cast<int>(rule.nBirth & 0xFF), static_cast<int>(rule.nSurvival & 0xFF),
            _mm512_set1_epi64((rule.nBirth >> 8) != 0 ? -1 : 0),
            _mm512_set1_epi64((rule.nSurvival >> 8) != 0 ? -1 : 0)};
}

// The next state of 8 words of cells `self` from the counts of the rows
// above (u) and below (d), full, and of their own row (m), half.
template <bool kConway>
BRIMORA_AVX512_VBMI2_TARGET inline __m512i Avx512Next(const CAvx512Pair& u, const CAvx512Pair& d,
                                                      const CAvx512Pair& m, __m512i self,
                                                      const CAvx512Rule& rule)
{
    const __m512i bit0 = _mm512_ternarylogic_epi64(u.low, d.low, m.low, kXor3);
    const __m512i carry1 = _mm512_ternarylogic_epi64(u.low, d.low, m.low, kMajority);
    const __m512i highSum = _mm512_ternarylogic_epi64(u.high, d.high, m.high, kXor3);
    const __m512i carry4a = _mm512_ternarylogic_epi64(u.high, d.high, m.high, kMajority);
    if constexpr (kConway)
    {
        // Bit 1 set and neither weight-4 carry (the second is set only
        // where bit 1 is clear), with bit 0 or the cell alive.
        const __m512i three = _mm512_ternarylogic_epi64(highSum, carry1, carry4a, kXorAndNot);
        return _mm512_ternarylogic_epi64(bit0, self, three, kOrAnd);
    }
    else
    {
        const __m512i bit1 = _mm512_xor_si512(highSum, carry1);
        const __m512i bit2 = _mm512_ternarylogic_epi64(carry4a, highSum, carry1, kXorWithAnd);
        const __m512i bit3 = _mm512_ternarylogic_epi64(carry4a, highSum, carry1, kAnd3);
        // The set of counts 0 ... 7 for the cell's state; count 8 has only
        // bit 3 set and takes its own word.
        const __m512i upToSeven =
            _mm512_ternarylogic_epi64(self, Ternary(rule.survivals, bit2, bit1, bit0),
                                      Ternary(rule.births, bit2, bit1, bit0), kSelect);
        const __m512i eight =
            _mm512_ternarylogic_epi64(self, rule.aliveEight, rule.deadEight, kSelect);
        return _mm512_ternarylogic_epi64(bit3, eight, upToSeven, kSelect);
    }
}

// The bits past the width of a row's last word cleared, where the block
// from word i holds it.
BRIMORA_AVX512_VBMI2_TARGET inline __m512i Avx512ClearPast(__m512i next, int left,
                                                           std::uint64_t lastWordMask)
{
    if (left > 8)
        return next;
    return _mm512_mask_and_epi64(next, static_cast<__mmask8>(1u << (left - 1)), next,
                                 _mm512_set1_epi64(static_cast<long long>(lastWordMask)));
}

BRIMORA_AVX512_VBMI2_TARGET inline std::uint32_t Avx512Sum(__m512i population)
{
    alignas(64) std::array<std::uint64_t, 8> lanes;
    _mm512_store_si512(lanes.data(), population);
    std::uint64_t total = 0;
    for (const std::uint64_t lane : lanes)
        total += lane;
    return static_cast<std::uint32_t>(total);
}

template <bool kConway>
BRIMORA_AVX512_VBMI2_TARGET std::uint32_t
Avx512BitRow(const std::uint64_t* up, const std::uint64_t* mid, const std::uint64_t* down,
             std::uint64_t* out, int words, std::uint64_t lastWordMask, const CBitStepRule& rule)
{
    const CAvx512Rule constants = Avx512RuleOf(rule);
    __m512i population = _mm512_setzero_si512();
    for (int i = 0; i < words; i += 8)
    {
        const int left = words - i;
        const auto lanes = static_cast<__mmask8>(left >= 8 ? 0xFF : (1u << left) - 1);
        const CAvx512Cells m = Avx512LoadCells(mid, i, lanes);
        const __m512i next =
            Avx512ClearPast(Avx512Next<kConway>(Avx512Full(Avx512LoadCells(up, i, lanes)),
                                                Avx512Full(Avx512LoadCells(down, i, lanes)),
                                                Avx512Half(m), m.centre, constants),
                            left, lastWordMask);
        _mm512_mask_storeu_epi64(out + i, lanes, next);
        population = _mm512_add_epi64(population, _mm512_popcnt_epi64(next));
    }
    return Avx512Sum(population);
}

// Adds the lanes of `counts` to the 8 words of a tally (unless null).
BRIMORA_AVX512_VBMI2_TARGET inline void Avx512Tally(std::uint64_t* tally, __m512i counts)
{
    if (tally != nullptr)
        _mm512_storeu_si512(tally, _mm512_add_epi64(_mm512_loadu_si512(tally), counts));
}

// Two rows at once, each input row's cells read and shifted once: out0 the
// next generation of row r1 (between r0 and r2), out1 of row r2 (between r1
// and r3); their live cells added to the tallies (8 words each, the total
// their sum; a null tally counts nothing).
template <bool kConway>
BRIMORA_AVX512_VBMI2_TARGET void
Avx512BitRows2(const std::uint64_t* r0, const std::uint64_t* r1, const std::uint64_t* r2,
               const std::uint64_t* r3, std::uint64_t* out0, std::uint64_t* out1, int words,
               std::uint64_t lastWordMask, const CBitStepRule& rule, std::uint64_t* tally0,
               std::uint64_t* tally1)
{
    const CAvx512Rule constants = Avx512RuleOf(rule);
    __m512i population0 = _mm512_setzero_si512();
    __m512i population1 = _mm512_setzero_si512();
    for (int i = 0; i < words; i += 8)
    {
        const int left = words - i;
        const auto lanes = static_cast<__mmask8>(left >= 8 ? 0xFF : (1u << left) - 1);
        const CAvx512Cells c1 = Avx512LoadCells(r1, i, lanes);
        const CAvx512Cells c2 = Avx512LoadCells(r2, i, lanes);
        const __m512i next0 = Avx512ClearPast(
            Avx512Next<kConway>(Avx512Full(Avx512LoadCells(r0, i, lanes)), Avx512Full(c2),
                                Avx512Half(c1), c1.centre, constants),
            left, lastWordMask);
        const __m512i next1 = Avx512ClearPast(
            Avx512Next<kConway>(Avx512Full(c1), Avx512Full(Avx512LoadCells(r3, i, lanes)),
                                Avx512Half(c2), c2.centre, constants),
            left, lastWordMask);
        _mm512_mask_storeu_epi64(out0 + i, lanes, next0);
        _mm512_mask_storeu_epi64(out1 + i, lanes, next1);
        population0 = _mm512_add_epi64(population0, _mm512_popcnt_epi64(next0));
        population1 = _mm512_add_epi64(population1, _mm512_popcnt_epi64(next1));
    }
    Avx512Tally(tally0, population0);
    Avx512Tally(tally1, population1);
}

#endif

// Two rows of the next generation (Avx512BitRows2) by a row kernel.
using BitRowsKernel = void (*)(const std::uint64_t* r0, const std::uint64_t* r1,
                               const std::uint64_t* r2, const std::uint64_t* r3,
                               std::uint64_t* out0, std::uint64_t* out1, int words,
                               std::uint64_t lastWordMask, const CBitStepRule& rule,
                               std::uint64_t* tally0, std::uint64_t* tally1);

template <BitRowKernel kRow>
void RowsByRow(const std::uint64_t* r0, const std::uint64_t* r1, const std::uint64_t* r2,
               const std::uint64_t* r3, std::uint64_t* out0, std::uint64_t* out1, int words,
               std::uint64_t lastWordMask, const CBitStepRule& rule, std::uint64_t* tally0,
               std::uint64_t* tally1)
{
    const std::uint32_t count0 = kRow(r0, r1, r2, out0, words, lastWordMask, rule);
    const std::uint32_t count1 = kRow(r1, r2, r3, out1, words, lastWordMask, rule);
    if (tally0 != nullptr)
        tally0[0] += count0;
    if (tally1 != nullptr)
        tally1[0] += count1;
}

BitRowsKernel ActiveBitRowsKernel(bool conway)
{
#if BRIMORA_HAVE_AVX2_TARGET
#if BRIMORA_HAVE_AVX512_TARGET
    if (CpuRuns(CCpuLevel::Avx512Vbmi2))
        return conway ? Avx512BitRows2<true> : Avx512BitRows2<false>;
#endif
    if (CpuRuns(CCpuLevel::Avx2))
        return conway ? Avx2ConwayRows2 : RowsByRow<Avx2BitRow<false>>;
#endif
    return conway ? RowsByRow<PortableBitRow<true>> : RowsByRow<PortableBitRow<false>>;
}

// The row kernel of the highest level the processor runs.
BitRowKernel ActiveBitRowKernel(bool conway)
{
#if BRIMORA_HAVE_AVX2_TARGET
#if BRIMORA_HAVE_AVX512_TARGET
    if (CpuRuns(CCpuLevel::Avx512Vbmi2))
        return conway ? Avx512BitRow<true> : Avx512BitRow<false>;
#endif
    if (CpuRuns(CCpuLevel::Avx2))
        return conway ? Avx2BitRow<true> : Avx2BitRow<false>;
#endif
    return conway ? PortableBitRow<true> : PortableBitRow<false>;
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
    // Row by row: the frame of a wrapped field holds cells across its edges.
    std::uint32_t population = 0;
    for (std::int32_t y = 0; y < m_nHeight; ++y)
        population += CountBits(GetRow(y), static_cast<std::size_t>(m_nRowWords));
    m_nPopulation = population;
}

void CBitLife::SetRule(const CRule& rule)
{
    m_rule = rule;
}

void CBitLife::SetTopology(CTopology topology)
{
    if (m_topology == CTopology::Wrapped && topology == CTopology::Bounded)
    {
        // Back to zero frame words and clear bits past the width, in both
        // generations (the other one may hold a step's cells across the edge).
        for (std::vector<std::uint64_t>* buffer : {&m_current, &m_next})
            for (std::int32_t y = 0; y < m_nHeight; ++y)
            {
                std::uint64_t* row = buffer->data() + RowOffset(y);
                row[-1] = 0;
                row[m_nRowWords] = 0;
                row[m_nRowWords - 1] &= m_nLastWordMask;
            }
    }
    m_topology = topology;
}

void CBitLife::SetGeneration(std::int64_t generation)
{
    m_nGeneration = generation;
}

void CBitLife::PrepareStep()
{
    m_stepRule = MakeBitStepRule(EffectiveRule(m_rule, m_nGeneration));
    if (m_topology == CTopology::Wrapped)
        for (std::int32_t y = 0; y < m_nHeight; ++y)
            FillWrappedFrame(y);
}

void CBitLife::FillWrappedFrame(std::int32_t y)
{
    FillWrappedFrameOf(GetRow(y));
}

void CBitLife::FillWrappedFrameOf(std::uint64_t* row) const
{
    const std::int32_t last = m_nWidth - 1;
    const int past = m_nWidth % 64;
    const std::uint64_t firstCell = row[0] & 1;
    row[-1] = ((row[last / 64] >> (last % 64)) & 1) << 63;
    row[m_nRowWords] = firstCell;
    if (past != 0)
        row[m_nRowWords - 1] |= firstCell << past;
}

std::uint32_t CBitLife::StepRows(std::int32_t first, std::int32_t last)
{
    const BitRowKernel kernel = ActiveBitRowKernel(m_stepRule.bConway);
    const bool wrapped = m_topology == CTopology::Wrapped;
    std::uint32_t population = 0;
    for (std::int32_t y = first; y < last; ++y)
    {
        const std::uint64_t* mid = m_current.data() + RowOffset(y);
        const std::uint64_t* up = mid - m_nStride;
        const std::uint64_t* down = mid + m_nStride;
        if (wrapped && y == 0)
            up = GetRow(m_nHeight - 1);
        if (wrapped && y == m_nHeight - 1)
            down = GetRow(0);
        population += kernel(up, mid, down, m_next.data() + RowOffset(y), m_nRowWords,
                             m_nLastWordMask, m_stepRule);
    }
    return population;
}

void CBitLife::SwapGenerations(std::uint32_t population)
{
    // On a wrapped field the generation that was current keeps the cells
    // across the edge that PrepareStep put into it: the next StepRows writes
    // each of its cell words, and the next PrepareStep its frame.
    m_current.swap(m_next);
    m_nPopulation = population;
    ++m_nGeneration;
}

std::uint32_t CBitLife::Step()
{
    PrepareStep();
    SwapGenerations(StepRows(0, m_nHeight));
    return m_nPopulation;
}

std::uint32_t CBitLife::Step(CParallelExecutor& pool)
{
    return StepInBands(pool, BitStepBandCount(*this, pool.GetThreadCount()));
}

std::uint32_t CBitLife::StepInBands(CParallelExecutor& pool, int bands)
{
    bands = std::clamp(bands, 1, std::max(1, std::min(kMaxStepBands, m_nHeight)));
    if (bands == 1)
        return Step();
    PrepareStep();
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

void CBitLife::PreparePass(int generations)
{
    m_nPassGenerations = std::clamp(generations, 1, kMaxPassGenerations);
    for (int j = 0; j < m_nPassGenerations; ++j)
        m_passRules[static_cast<std::size_t>(j)] =
            MakeBitStepRule(EffectiveRule(m_rule, m_nGeneration + j));
    if (m_topology == CTopology::Wrapped)
        for (std::int32_t y = 0; y < m_nHeight; ++y)
            FillWrappedFrame(y);
}

namespace
{

// The rows a pass keeps of each generation between: the four its next two
// rows are computed from, and those the sink has not heard of yet; a power
// of two, so that a row's slot is some of its bits.
int PassRingRows(int generations)
{
    return static_cast<int>(std::bit_ceil(static_cast<unsigned>(generations) + 3));
}

} // namespace

void CBitLife::ReservePass(CBitPassScratch& scratch) const
{
    const int k = m_nPassGenerations;
    if (scratch.m_nStride == m_nStride && scratch.m_nGenerations >= k)
        return;
    // A zero row, then each generation's ring of rows. Every row's frame
    // words stay zero: the kernels write its cell words only.
    // On a wrapped field whose width is no multiple of 64 the rows between
    // hold the first cell past the last, and the sink hears of copies
    // without it, one for each generation.
    const std::size_t rows =
        1 + static_cast<std::size_t>(k - 1) * PassRingRows(k) + static_cast<std::size_t>(k);
    scratch.m_words.assign(rows * m_nStride, 0);
    scratch.m_nStride = m_nStride;
    scratch.m_nGenerations = k;
}

void CBitLife::StepPassRows(std::int32_t first, std::int32_t last, std::uint32_t* populations,
                            CBitPassScratch& scratch, CPassRowSink sink, void* context)
{
    const int k = m_nPassGenerations;
    std::fill_n(populations, k, 0u);
    if (first >= last)
        return;
    ReservePass(scratch);
    const std::int32_t slotMask = PassRingRows(scratch.m_nGenerations) - 1;
    std::uint64_t* const base = scratch.m_words.data();
    const std::uint64_t* const zero = base + 1;
    // A wrapped field's rows are numbered on past its edges: row v is row
    // v mod height, computed once for each band.
    const bool wrapped = m_topology == CTopology::Wrapped;
    // Row v of the j-th generation (1 ... k - 1) in its ring.
    auto between = [&](int j, std::int32_t v)
    {
        return base +
               m_nStride * (1 + static_cast<std::size_t>(j - 1) * (slotMask + 1) +
                            static_cast<std::size_t>(v & slotMask)) +
               1;
    };
    struct CGeneration
    {
        std::int32_t lowest = 0; // the rows computed, lowest ... beyond - 1
        std::int32_t beyond = 0;
        BitRowKernel row = nullptr;
        BitRowsKernel rows = nullptr;
    };
    std::array<CGeneration, kMaxPassGenerations + 1> generations{};
    for (int j = 1; j <= k; ++j)
    {
        // The j-th generation is needed k - j rows beyond the band.
        CGeneration& g = generations[static_cast<std::size_t>(j)];
        const bool conway = m_passRules[static_cast<std::size_t>(j - 1)].bConway;
        g.lowest = first - (k - j);
        g.beyond = last + (k - j);
        if (!wrapped)
        {
            g.lowest = std::max(0, g.lowest);
            g.beyond = std::min(m_nHeight, g.beyond);
        }
        g.row = ActiveBitRowKernel(conway);
        g.rows = ActiveBitRowsKernel(conway);
    }
    // Row u of the j-th generation (0 the current one), zero outside a
    // bounded field.
    auto source = [&](int j, std::int32_t u) -> const std::uint64_t*
    {
        if (wrapped)
            return j == 0 ? m_current.data() + RowOffset(((u % m_nHeight) + m_nHeight) % m_nHeight)
                          : between(j, u);
        if (u < 0 || u >= m_nHeight)
            return zero;
        return j == 0 ? m_current.data() + RowOffset(u) : between(j, u);
    };
    // A row between, once computed: on a wrapped field its frame.
    auto framed = [&](int j, std::int32_t v)
    {
        if (wrapped && j < k)
            FillWrappedFrameOf(between(j, v));
    };
    const bool pastBits = wrapped && m_nWidth % 64 != 0;
    std::uint64_t* const copies =
        base +
        m_nStride * (1 + static_cast<std::size_t>(scratch.m_nGenerations - 1) *
                             static_cast<std::size_t>(slotMask + 1)) +
        1;
    auto target = [&](int j, std::int32_t v)
    { return j == k ? m_next.data() + RowOffset(v) : between(j, v); };
    std::array<const std::uint64_t*, kMaxPassGenerations> rows{};
    // Each generation's live cells of the band's rows, added up at the end.
    std::array<std::array<std::uint64_t, 8>, kMaxPassGenerations> tallies{};
    auto tally = [&](int j, std::int32_t v)
    { return v >= first && v < last ? tallies[static_cast<std::size_t>(j - 1)].data() : nullptr; };
    // At step t the j-th generation's rows 2 t - j - 1 and 2 t - j, two at
    // once where both are wanted: the rows of the generation before that
    // they need were computed by then, the last of them at this same step,
    // one generation earlier in the loop.
    const std::int32_t lowest = generations[1].lowest;
    for (std::int32_t t = (lowest >= 0 ? lowest / 2 : -((1 - lowest) / 2)) + 1;
         2 * t - k - 1 < last; ++t)
    {
        for (int j = 1; j <= k; ++j)
        {
            const CGeneration& g = generations[static_cast<std::size_t>(j)];
            const CBitStepRule& rule = m_passRules[static_cast<std::size_t>(j - 1)];
            const std::int32_t v = 2 * t - j - 1;
            auto wanted = [&g](std::int32_t u) { return u >= g.lowest && u < g.beyond; };
            if (wanted(v) && wanted(v + 1))
            {
                g.rows(source(j - 1, v - 1), source(j - 1, v), source(j - 1, v + 1),
                       source(j - 1, v + 2), target(j, v), target(j, v + 1), m_nRowWords,
                       m_nLastWordMask, rule, tally(j, v), tally(j, v + 1));
                framed(j, v);
                framed(j, v + 1);
                continue;
            }
            for (const std::int32_t u : {v, v + 1})
            {
                if (!wanted(u))
                    continue;
                const std::uint32_t count =
                    g.row(source(j - 1, u - 1), source(j - 1, u), source(j - 1, u + 1),
                          target(j, u), m_nRowWords, m_nLastWordMask, rule);
                if (std::uint64_t* lanes = tally(j, u))
                    lanes[0] += count;
                framed(j, u);
            }
        }
        if (sink == nullptr)
            continue;
        for (const std::int32_t y : {2 * t - k - 1, 2 * t - k})
        {
            if (y < first || y >= last)
                continue;
            for (int j = 1; j < k; ++j)
                rows[static_cast<std::size_t>(j - 1)] = between(j, y);
            rows[static_cast<std::size_t>(k - 1)] = m_next.data() + RowOffset(y);
            if (pastBits)
                for (int j = 0; j < k; ++j)
                {
                    std::uint64_t* copy = copies + m_nStride * static_cast<std::size_t>(j);
                    std::copy_n(rows[static_cast<std::size_t>(j)], m_nRowWords, copy);
                    copy[m_nRowWords - 1] &= m_nLastWordMask;
                    rows[static_cast<std::size_t>(j)] = copy;
                }
            sink(context, y, rows.data(), k);
        }
    }
    for (int j = 0; j < k; ++j)
        for (const std::uint64_t lanes : tallies[static_cast<std::size_t>(j)])
            populations[j] += static_cast<std::uint32_t>(lanes);
}

void CBitLife::CompletePass(std::uint32_t population)
{
    m_current.swap(m_next);
    m_nPopulation = population;
    m_nGeneration += m_nPassGenerations;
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
    life.SetRule(playfield.m_rule);
    life.SetTopology(playfield.m_topology);
    life.SetGeneration(playfield.m_nGeneration);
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
    playfield.m_rule = life.GetRule();
    playfield.m_topology = life.GetTopology();
}
