// The ages as a 5-bit counter per cell, each bit a plane: a0 ... a4.
//
// One generation, with n the cell's next live bit:
//   saturated  s = (age == 25)       = a4 & a3 & a0 (no age above 25 occurs,
//                                      and 25 = 11001 is the only one below
//                                      32 with those three bits)
//   fades        = ~n & ~s & (age >= 12), age >= 12 = a4 | (a3 & a2)
//   age + 1 where not saturated: a ripple carry c = ~s, a_p ^= c, c &= old a_p
//   a live cell: every plane cleared, a_p &= ~n.
// The fading words of a row are or-ed together and tested once.
//
// Writing the ages as bytes spreads each plane's bits over bytes: byte b of
// 64 cells takes bit b of each plane, shifted to bit p. The AVX2 kernel does
// 32 cells at once: every byte of a vector gets the plane word's byte that
// holds its cell (a byte shuffle), tests its own bit (an and and a compare,
// -1 where set), and the planes from 4 down to 0 are gathered as
// acc = 2 acc + bit.
#include "core/bit_ages.h"

#include "platform/base/cpu_features.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace
{

constexpr int kPlanes = CBitAges::kPlanes;

// The plane words of an empty cell, 25 = 11001.
constexpr std::array<std::uint64_t, kPlanes> kEmptyPlanes{~std::uint64_t{0}, 0, 0,
                                                          ~std::uint64_t{0}, ~std::uint64_t{0}};

// The five planes of one row.
struct CPlaneRow
{
    std::uint64_t* p0;
    std::uint64_t* p1;
    std::uint64_t* p2;
    std::uint64_t* p3;
    std::uint64_t* p4;
};

// The live words of the generations a pass ages by: generation j's words of
// the row at alive[j].
using CAliveRows = std::array<const std::uint64_t*, CBitAges::kMaxGenerations>;

// Words first ... first + count - 1 (count at most 8) of a row's planes, as
// the portable kernels work on them: word w of plane p at a[p][w].
struct CWordPlanes
{
    static constexpr int kMostWords = 8;
    std::uint64_t a[kPlanes][kMostWords];

    BRIMORA_ALWAYS_INLINE void Load(CPlaneRow row, int first, int count)
    {
        for (int w = 0; w < count; ++w)
        {
            a[0][w] = row.p0[first + w];
            a[1][w] = row.p1[first + w];
            a[2][w] = row.p2[first + w];
            a[3][w] = row.p3[first + w];
            a[4][w] = row.p4[first + w];
        }
    }
    BRIMORA_ALWAYS_INLINE void Store(CPlaneRow row, int first, int count) const
    {
        for (int w = 0; w < count; ++w)
        {
            row.p0[first + w] = a[0][w];
            row.p1[first + w] = a[1][w];
            row.p2[first + w] = a[2][w];
            row.p3[first + w] = a[3][w];
            row.p4[first + w] = a[4][w];
        }
    }
};

// One generation of the counter of the opening comment on one word.
BRIMORA_ALWAYS_INLINE void AgeWord(std::uint64_t n, std::uint64_t& a0, std::uint64_t& a1,
                                   std::uint64_t& a2, std::uint64_t& a3, std::uint64_t& a4,
                                   std::uint64_t& fades)
{
    const std::uint64_t saturated = a4 & a3 & a0;
    fades |= ~(n | saturated) & (a4 | (a3 & a2));
    std::uint64_t carry = ~saturated;
    const std::uint64_t old0 = a0;
    const std::uint64_t old1 = a1;
    const std::uint64_t old2 = a2;
    const std::uint64_t old3 = a3;
    a0 = (old0 ^ carry) & ~n;
    carry &= old0;
    a1 = (old1 ^ carry) & ~n;
    carry &= old1;
    a2 = (old2 ^ carry) & ~n;
    carry &= old2;
    a3 = (old3 ^ carry) & ~n;
    carry &= old3;
    a4 = (a4 ^ carry) & ~n;
}

// Words first ... first + count - 1 aged by `generations` generations, the
// planes read and written once; generation j's fading bits or-ed into
// fades[j]. With a constant count the word loops have a fixed trip count,
// which the compiler vectorises without run-time checks.
BRIMORA_ALWAYS_INLINE void AgeWords(const CAliveRows& alive, int generations, CPlaneRow row,
                                    int first, int count,
                                    std::array<std::uint64_t, CBitAges::kMaxGenerations>& fades)
{
    CWordPlanes planes;
    planes.Load(row, first, count);
    auto& a = planes.a;
    for (int j = 0; j < generations; ++j)
    {
        const std::uint64_t* n = alive[static_cast<std::size_t>(j)] + first;
        std::uint64_t f = 0;
        for (int w = 0; w < count; ++w)
            AgeWord(n[w], a[0][w], a[1][w], a[2][w], a[3][w], a[4][w], f);
        fades[static_cast<std::size_t>(j)] |= f;
    }
    planes.Store(row, first, count);
}

// Words per block of AgeWords.
constexpr int kWordBlock = 8;

// The bits of the generations whose fades are not all zero.
std::uint32_t FadingMask(const std::array<std::uint64_t, CBitAges::kMaxGenerations>& fades,
                         int generations)
{
    std::uint32_t mask = 0;
    for (int j = 0; j < generations; ++j)
        if (fades[static_cast<std::size_t>(j)] != 0)
            mask |= 1u << j;
    return mask;
}

BRIMORA_ALWAYS_INLINE std::uint32_t AgeRowWords(const CAliveRows& alive, int generations,
                                                CPlaneRow row, int words)
{
    std::array<std::uint64_t, CBitAges::kMaxGenerations> fades{};
    int i = 0;
    for (; i + kWordBlock <= words; i += kWordBlock)
        AgeWords(alive, generations, row, i, kWordBlock, fades);
    // A word at a time for the rest: blocks can't overlap as the step's do,
    // a word aged twice would be older.
    for (; i < words; ++i)
        AgeWords(alive, generations, row, i, 1, fades);
    return FadingMask(fades, generations);
}

using AdvanceKernel = std::uint32_t (*)(const CAliveRows& alive, int generations, CPlaneRow row,
                                        int words);

std::uint32_t PortableAdvance(const CAliveRows& alive, int generations, CPlaneRow row, int words)
{
    return AgeRowWords(alive, generations, row, words);
}

// Several generations at once where no fading flag is wanted: a cell alive
// in none of them ages by all of them, up to 25; a cell alive in some is as
// old as the generations after the last of those. The same ages as the
// counter's, with a few operations per generation in place of a dozen.
//
// `generations` (1 ... 16) added to ages of 0 ... 25, at most 25: a ripple
// adder with a constant, its carry out bit 5, then 25 = 11001 wherever the
// sum is past bit 4 or has bits 4 and 3 and any below.
BRIMORA_ALWAYS_INLINE void AddSaturating(std::uint64_t& a0, std::uint64_t& a1, std::uint64_t& a2,
                                         std::uint64_t& a3, std::uint64_t& a4, unsigned add)
{
    std::uint64_t carry = 0;
    auto bit = [&carry](std::uint64_t& a, unsigned set)
    {
        const std::uint64_t k = set != 0 ? ~std::uint64_t{0} : 0;
        const std::uint64_t sum = a ^ k ^ carry;
        carry = (a & k) | (carry & (a ^ k));
        a = sum;
    };
    bit(a0, add & 1u);
    bit(a1, (add >> 1) & 1u);
    bit(a2, (add >> 2) & 1u);
    bit(a3, (add >> 3) & 1u);
    bit(a4, (add >> 4) & 1u);
    const std::uint64_t full = carry | (a4 & a3 & (a2 | a1 | a0));
    a0 |= full;
    a1 &= ~full;
    a2 &= ~full;
    a3 |= full;
    a4 |= full;
}

// The plane words of each age below 32: all ones where its bit p is set.
struct CAgeBitTable
{
    std::array<std::array<std::uint64_t, kPlanes>, 32> words{};
    constexpr CAgeBitTable()
    {
        for (unsigned age = 0; age < 32; ++age)
            for (int p = 0; p < kPlanes; ++p)
                words[age][static_cast<std::size_t>(p)] =
                    ((age >> p) & 1u) != 0 ? ~std::uint64_t{0} : 0;
    }
};

constexpr CAgeBitTable kAgeBits;

BRIMORA_ALWAYS_INLINE std::uint64_t AgeBit(unsigned age, int plane)
{
    return kAgeBits.words[age & 31u][static_cast<std::size_t>(plane)];
}

// The cells that may fade in a pass at once, and those that can't.
//
// In a pass of at most kQuickFlagGenerations generations a cell alive in it
// is never 12 generations dead before it ends, so only a cell dead since
// before it fades: at generation j (0 ...) when it is dead in generations
// 0 ... j and its age before the pass, a, is 12 - j ... 24 - j. D_j, dead
// in 0 ... j, only shrinks with j, so such a cell is in D_m with a >= 9 - m
// for m the multiple of 4 at or below j: words where no cell not empty is
// in D_0 with a >= 9, D_4 with a >= 5, D_8 with a >= 1 or in D_12 have no
// fading cell in the pass, and the others (rare in a field that has
// settled) are aged by the counter, which gives their flags.
BRIMORA_ALWAYS_INLINE std::uint64_t MayFadeFrom(int m, std::uint64_t a0, std::uint64_t a1,
                                                std::uint64_t a2, std::uint64_t a3,
                                                std::uint64_t a4)
{
    switch (m)
    {
    case 0: // a >= 9 = 01001
        return a4 | (a3 & (a2 | a1 | a0));
    case 4: // a >= 5 = 00101
        return a4 | a3 | (a2 & (a1 | a0));
    case 8: // a >= 1
        return a4 | a3 | a2 | a1 | a0;
    default:
        return ~std::uint64_t{0};
    }
}

// Ages words first ... first + count - 1 at once and returns true; or,
// where `flags` asks for the fading flags and one of the words may fade,
// leaves them as they are and returns false.
BRIMORA_ALWAYS_INLINE bool AgeWordsAtOnce(const CAliveRows& alive, int generations, CPlaneRow row,
                                          int first, int count, bool flags)
{
    CWordPlanes before;
    before.Load(row, first, count);
    CWordPlanes planes = before;
    auto& a = planes.a;
    const auto& b = before.a;
    std::uint64_t dead[CWordPlanes::kMostWords];
    std::uint64_t mayFade[CWordPlanes::kMostWords];
    for (int w = 0; w < count; ++w)
    {
        dead[w] = ~std::uint64_t{0};
        mayFade[w] = 0;
        AddSaturating(a[0][w], a[1][w], a[2][w], a[3][w], a[4][w],
                      static_cast<unsigned>(generations));
    }
    for (int j = 0; j < generations; ++j)
    {
        const std::uint64_t* n = alive[static_cast<std::size_t>(j)] + first;
        const auto age = static_cast<unsigned>(generations - 1 - j);
        for (int p = 0; p < kPlanes; ++p)
        {
            const std::uint64_t bits = AgeBit(age, p);
            for (int w = 0; w < count; ++w)
                a[p][w] = (a[p][w] & ~n[w]) | (bits & n[w]);
        }
        if (!flags)
            continue;
        for (int w = 0; w < count; ++w)
            dead[w] &= ~n[w];
        if (j % 4 == 0)
            for (int w = 0; w < count; ++w)
                mayFade[w] |= dead[w] & MayFadeFrom(j, b[0][w], b[1][w], b[2][w], b[3][w], b[4][w]);
    }
    if (flags)
    {
        std::uint64_t any = 0;
        for (int w = 0; w < count; ++w)
            any |= mayFade[w] & ~(b[4][w] & b[3][w] & b[0][w]);
        if (any != 0)
            return false;
    }
    planes.Store(row, first, count);
    return true;
}

// The ages of a row at once; with `flags` and at most kQuickFlagGenerations
// generations also their fading flags (bit j the j-th's), from the counter
// on the words that may fade.
BRIMORA_ALWAYS_INLINE std::uint32_t AgeRowWordsAtOnce(const CAliveRows& alive, int generations,
                                                      CPlaneRow row, int words, bool flags)
{
    constexpr int kBlock = 8;
    std::array<std::uint64_t, CBitAges::kMaxGenerations> fades{};
    int i = 0;
    for (; i + kBlock <= words; i += kBlock)
        if (!AgeWordsAtOnce(alive, generations, row, i, kBlock, flags))
            AgeWords(alive, generations, row, i, kBlock, fades);
    for (; i < words; ++i)
        if (!AgeWordsAtOnce(alive, generations, row, i, 1, flags))
            AgeWords(alive, generations, row, i, 1, fades);
    return FadingMask(fades, generations);
}

using AtOnceKernel = std::uint32_t (*)(const CAliveRows& alive, int generations, CPlaneRow row,
                                       int words, bool flags);

std::uint32_t PortableAtOnce(const CAliveRows& alive, int generations, CPlaneRow row, int words,
                             bool flags)
{
    return AgeRowWordsAtOnce(alive, generations, row, words, flags);
}

// The bytes of 64 cells from their five plane words, portably: each byte of
// the planes spread to eight bytes of 0 or 1 through a table, shifted to its
// plane's bit.
struct CSpreadTable
{
    std::array<std::uint64_t, 256> bytes{};
    constexpr CSpreadTable()
    {
        for (unsigned v = 0; v < 256; ++v)
            for (unsigned b = 0; b < 8; ++b)
                bytes[v] |= std::uint64_t{(v >> b) & 1u} << (8 * b);
    }
};

constexpr CSpreadTable kSpread;

inline void PortableWriteWord(const std::array<std::uint64_t, kPlanes>& planes, CellState* out)
{
    for (int part = 0; part < 8; ++part)
    {
        std::uint64_t bytes = 0;
        for (int p = 0; p < kPlanes; ++p)
            bytes |= kSpread.bytes[(planes[static_cast<std::size_t>(p)] >> (8 * part)) & 0xFFu]
                     << p;
        std::memcpy(out + std::ptrdiff_t{8} * part, &bytes, sizeof bytes);
    }
}

// Words first ... first + count - 1 of a row's planes (plane p at
// planes[p]) as bytes, 64 to a word from out.
using WriteWordsKernel = void (*)(const std::array<const std::uint64_t*, kPlanes>& planes,
                                  int first, int count, CellState* out);

// The planes of word i gathered for a word writer.
inline std::array<std::uint64_t, kPlanes>
WordPlanes(const std::array<const std::uint64_t*, kPlanes>& planes, int i)
{
    return {planes[0][i], planes[1][i], planes[2][i], planes[3][i], planes[4][i]};
}

void PortableWriteWords(const std::array<const std::uint64_t*, kPlanes>& planes, int first,
                        int count, CellState* out)
{
    for (int i = first; i < first + count; ++i, out += 64)
        PortableWriteWord(WordPlanes(planes, i), out);
}

#if BRIMORA_HAVE_AVX2_TARGET

BRIMORA_AVX2_TARGET std::uint32_t Avx2Advance(const CAliveRows& alive, int generations,
                                              CPlaneRow row, int words)
{
    return AgeRowWords(alive, generations, row, words);
}

// AgeWordsAtOnce for 4 words in 256 bits, the generations taken from the
// last: a cell alive in one of them for the first time so counted is as old
// as the generations after it, and has no other age bits to clear; the
// cells alive in none take the sum. With `flags`, a first pass in order
// finds whether a word may fade (MayFadeFrom), and if so leaves the words
// alone and returns false.
BRIMORA_AVX2_TARGET inline __m256i Avx2Load(const std::uint64_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

BRIMORA_AVX2_TARGET inline void Avx2Store(std::uint64_t* p, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

template <int kGenerations>
BRIMORA_AVX2_TARGET inline bool Avx2AgeBlockAtOnce(const CAliveRows& alive, int givenGenerations,
                                                   CPlaneRow row, int i, bool flags)
{
    // A count known here (kGenerations, else 0) unrolls the loops below and
    // settles each generation's age bits.
    const int generations = kGenerations != 0 ? kGenerations : givenGenerations;
    __m256i a0 = Avx2Load(row.p0 + i);
    __m256i a1 = Avx2Load(row.p1 + i);
    __m256i a2 = Avx2Load(row.p2 + i);
    __m256i a3 = Avx2Load(row.p3 + i);
    __m256i a4 = Avx2Load(row.p4 + i);
    if (flags)
    {
        const __m256i low = _mm256_or_si256(a0, _mm256_or_si256(a1, a2));
        // The age floors of MayFadeFrom at 0, 4 and 8: 9, 5 and 1; none at 12.
        const __m256i from0 = _mm256_or_si256(a4, _mm256_and_si256(a3, low));
        const __m256i from4 =
            _mm256_or_si256(_mm256_or_si256(a4, a3), _mm256_and_si256(a2, _mm256_or_si256(a1, a0)));
        const __m256i from8 = _mm256_or_si256(_mm256_or_si256(a4, a3), low);
        const __m256i all = _mm256_set1_epi64x(-1);
        __m256i alive0To = _mm256_setzero_si256(); // alive in 0 ... j
        __m256i mayFade = _mm256_setzero_si256();
        for (int j = 0; j < generations; ++j)
        {
            alive0To = _mm256_or_si256(alive0To, Avx2Load(alive[static_cast<std::size_t>(j)] + i));
            if (j % 4 != 0)
                continue;
            const __m256i floor = j == 0 ? from0 : j == 4 ? from4 : j == 8 ? from8 : all;
            mayFade = _mm256_or_si256(mayFade, _mm256_andnot_si256(alive0To, floor));
        }
        const __m256i empty = _mm256_and_si256(a4, _mm256_and_si256(a3, a0));
        if (_mm256_testz_si256(mayFade, _mm256_xor_si256(empty, all)) == 0)
            return false;
    }
    // The cells alive in none: their age plus the generations, at most 25.
    const auto add = static_cast<unsigned>(generations);
    __m256i carry = _mm256_setzero_si256();
    auto addBit = [&carry](__m256i& plane, unsigned set) BRIMORA_AVX2_TARGET
    {
        const __m256i k = _mm256_set1_epi64x(set != 0 ? -1 : 0);
        const __m256i x = _mm256_xor_si256(plane, k);
        const __m256i sum = _mm256_xor_si256(x, carry);
        carry = _mm256_or_si256(_mm256_and_si256(plane, k), _mm256_and_si256(carry, x));
        plane = sum;
    };
    addBit(a0, add & 1u);
    addBit(a1, (add >> 1) & 1u);
    addBit(a2, (add >> 2) & 1u);
    addBit(a3, (add >> 3) & 1u);
    addBit(a4, (add >> 4) & 1u);
    const __m256i full =
        _mm256_or_si256(carry, _mm256_and_si256(_mm256_and_si256(a4, a3),
                                                _mm256_or_si256(a2, _mm256_or_si256(a1, a0))));
    a0 = _mm256_or_si256(a0, full);
    a1 = _mm256_andnot_si256(full, a1);
    a2 = _mm256_andnot_si256(full, a2);
    a3 = _mm256_or_si256(a3, full);
    a4 = _mm256_or_si256(a4, full);
    // The cells alive in some, from the last generation back.
    __m256i seen = _mm256_setzero_si256();
    __m256i b0 = _mm256_setzero_si256();
    __m256i b1 = _mm256_setzero_si256();
    __m256i b2 = _mm256_setzero_si256();
    __m256i b3 = _mm256_setzero_si256();
    __m256i b4 = _mm256_setzero_si256();
#pragma GCC unroll 16
    for (int j = generations - 1; j >= 0; --j)
    {
        const __m256i n = Avx2Load(alive[static_cast<std::size_t>(j)] + i);
        const __m256i newly = _mm256_andnot_si256(seen, n);
        seen = _mm256_or_si256(seen, n);
        const auto age = static_cast<unsigned>(generations - 1 - j);
        if ((age & 1u) != 0)
            b0 = _mm256_or_si256(b0, newly);
        if ((age & 2u) != 0)
            b1 = _mm256_or_si256(b1, newly);
        if ((age & 4u) != 0)
            b2 = _mm256_or_si256(b2, newly);
        if ((age & 8u) != 0)
            b3 = _mm256_or_si256(b3, newly);
        if ((age & 16u) != 0)
            b4 = _mm256_or_si256(b4, newly);
    }
    Avx2Store(row.p0 + i, _mm256_or_si256(b0, _mm256_andnot_si256(seen, a0)));
    Avx2Store(row.p1 + i, _mm256_or_si256(b1, _mm256_andnot_si256(seen, a1)));
    Avx2Store(row.p2 + i, _mm256_or_si256(b2, _mm256_andnot_si256(seen, a2)));
    Avx2Store(row.p3 + i, _mm256_or_si256(b3, _mm256_andnot_si256(seen, a3)));
    Avx2Store(row.p4 + i, _mm256_or_si256(b4, _mm256_andnot_si256(seen, a4)));
    return true;
}

BRIMORA_AVX2_TARGET std::uint32_t Avx2AtOnce(const CAliveRows& alive, int generations,
                                             CPlaneRow row, int words, bool flags)
{
    std::array<std::uint64_t, CBitAges::kMaxGenerations> fades{};
    int i = 0;
    for (; i + 4 <= words; i += 4)
        if (!(generations == CBitAges::kQuickFlagGenerations
                  ? Avx2AgeBlockAtOnce<CBitAges::kQuickFlagGenerations>(alive, generations, row, i,
                                                                        flags)
                  : Avx2AgeBlockAtOnce<0>(alive, generations, row, i, flags)))
            AgeWords(alive, generations, row, i, 4, fades);
    for (; i < words; ++i)
        if (!AgeWordsAtOnce(alive, generations, row, i, 1, flags))
            AgeWords(alive, generations, row, i, 1, fades);
    return FadingMask(fades, generations);
}

BRIMORA_AVX2_TARGET inline void Avx2WriteWord(const std::array<std::uint64_t, kPlanes>& planes,
                                              CellState* out)
{
    // Cells 0 ... 15 in the low lane take bytes 0 and 1 of the word, cells
    // 16 ... 31 in the high lane bytes 2 and 3; the second half of the
    // cells bytes 4 ... 7.
    const __m256i lowHalf = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2,
                                             2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
    const __m256i highHalf = _mm256_add_epi8(lowHalf, _mm256_set1_epi8(4));
    const __m256i bits = _mm256_set1_epi64x(static_cast<long long>(0x8040'2010'0804'0201u));
    __m256i low = _mm256_setzero_si256();
    __m256i high = _mm256_setzero_si256();
    for (int p = kPlanes - 1; p >= 0; --p)
    {
        const __m256i word =
            _mm256_set1_epi64x(static_cast<long long>(planes[static_cast<std::size_t>(p)]));
        const __m256i lowSet =
            _mm256_cmpeq_epi8(_mm256_and_si256(_mm256_shuffle_epi8(word, lowHalf), bits), bits);
        const __m256i highSet =
            _mm256_cmpeq_epi8(_mm256_and_si256(_mm256_shuffle_epi8(word, highHalf), bits), bits);
        low = _mm256_sub_epi8(_mm256_add_epi8(low, low), lowSet);
        high = _mm256_sub_epi8(_mm256_add_epi8(high, high), highSet);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), low);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), high);
}

BRIMORA_AVX2_TARGET void Avx2WriteWords(const std::array<const std::uint64_t*, kPlanes>& planes,
                                        int first, int count, CellState* out)
{
    for (int i = first; i < first + count; ++i, out += 64)
        Avx2WriteWord(WordPlanes(planes, i), out);
}

#endif

#if BRIMORA_HAVE_AVX512_TARGET

// Three-input functions for vpternlogq, from the truth tables of its
// operands a = 0xF0, b = 0xCC, c = 0xAA.
constexpr int kAnd3 = 0x80;        // a & b & c
constexpr int kOrAnd = 0xF8;       // a | (b & c)
constexpr int kNeitherButC = 0x02; // ~(a | b) & c
constexpr int kXnorAndNotC = 0x41; // ~(a ^ b) & ~c
constexpr int kXorAndNotC = 0x14;  // (a ^ b) & ~c
constexpr int kAndNotB = 0x30;     // a & ~b

BRIMORA_AVX512_TARGET inline __m512i Load8(const std::uint64_t* p)
{
    return _mm512_loadu_si512(p);
}

BRIMORA_AVX512_TARGET inline void Store8(std::uint64_t* p, __m512i v)
{
    _mm512_storeu_si512(p, v);
}

// One generation of the counter of the opening comment on 8 words, each
// line of it one three-input operation.
struct CAvx512Planes
{
    __m512i a0;
    __m512i a1;
    __m512i a2;
    __m512i a3;
    __m512i a4;
};

BRIMORA_ALWAYS_INLINE BRIMORA_AVX512_TARGET void Avx512AgeStep(__m512i n, CAvx512Planes& a,
                                                               __m512i& f)
{
    const __m512i saturated = _mm512_ternarylogic_epi64(a.a4, a.a3, a.a0, kAnd3);
    const __m512i fromTwelve = _mm512_ternarylogic_epi64(a.a4, a.a3, a.a2, kOrAnd);
    f = _mm512_or_si512(f, _mm512_ternarylogic_epi64(n, saturated, fromTwelve, kNeitherButC));
    const __m512i c1 = _mm512_ternarylogic_epi64(a.a0, saturated, a.a0, kAndNotB);
    a.a0 = _mm512_ternarylogic_epi64(a.a0, saturated, n, kXnorAndNotC);
    const __m512i c2 = _mm512_and_si512(a.a1, c1);
    a.a1 = _mm512_ternarylogic_epi64(a.a1, c1, n, kXorAndNotC);
    const __m512i c3 = _mm512_and_si512(a.a2, c2);
    a.a2 = _mm512_ternarylogic_epi64(a.a2, c2, n, kXorAndNotC);
    const __m512i c4 = _mm512_and_si512(a.a3, c3);
    a.a3 = _mm512_ternarylogic_epi64(a.a3, c3, n, kXorAndNotC);
    a.a4 = _mm512_ternarylogic_epi64(a.a4, c4, n, kXorAndNotC);
}

// The planes of 8 words; a lane outside `lanes` holds an empty cell, which
// stays empty and never fades.
BRIMORA_ALWAYS_INLINE BRIMORA_AVX512_TARGET CAvx512Planes LoadPlanes(CPlaneRow row, int i,
                                                                     __mmask8 lanes)
{
    const __m512i ones = _mm512_set1_epi64(-1);
    return {_mm512_mask_loadu_epi64(ones, lanes, row.p0 + i),
            _mm512_maskz_loadu_epi64(lanes, row.p1 + i),
            _mm512_maskz_loadu_epi64(lanes, row.p2 + i),
            _mm512_mask_loadu_epi64(ones, lanes, row.p3 + i),
            _mm512_mask_loadu_epi64(ones, lanes, row.p4 + i)};
}

BRIMORA_ALWAYS_INLINE BRIMORA_AVX512_TARGET void StorePlanes(CPlaneRow row, int i, __mmask8 lanes,
                                                             const CAvx512Planes& a)
{
    _mm512_mask_storeu_epi64(row.p0 + i, lanes, a.a0);
    _mm512_mask_storeu_epi64(row.p1 + i, lanes, a.a1);
    _mm512_mask_storeu_epi64(row.p2 + i, lanes, a.a2);
    _mm512_mask_storeu_epi64(row.p3 + i, lanes, a.a3);
    _mm512_mask_storeu_epi64(row.p4 + i, lanes, a.a4);
}

// Two blocks of 8 words side by side, so that their carry chains overlap;
// the planes read and written once for all the generations.
BRIMORA_ALWAYS_INLINE BRIMORA_AVX512_TARGET void
Avx512AgeTwoBlocks(const CAliveRows& alive, int generations, CPlaneRow row, int i, __m512i* fades)
{
    constexpr auto kAll = static_cast<__mmask8>(0xFF);
    CAvx512Planes first = LoadPlanes(row, i, kAll);
    CAvx512Planes second = LoadPlanes(row, i + 8, kAll);
    for (int j = 0; j < generations; ++j)
    {
        const std::uint64_t* n = alive[static_cast<std::size_t>(j)] + i;
        __m512i f = fades[j];
        Avx512AgeStep(_mm512_loadu_si512(n), first, f);
        Avx512AgeStep(_mm512_loadu_si512(n + 8), second, f);
        fades[j] = f;
    }
    StorePlanes(row, i, kAll, first);
    StorePlanes(row, i + 8, kAll, second);
}

// One block; lanes outside `lanes` are neither read nor written (a lane
// masked out has no live cell, and its fade is zero).
BRIMORA_ALWAYS_INLINE BRIMORA_AVX512_TARGET void Avx512AgeBlock(const CAliveRows& alive,
                                                                int generations, CPlaneRow row,
                                                                int i, __mmask8 lanes,
                                                                __m512i* fades)
{
    CAvx512Planes planes = LoadPlanes(row, i, lanes);
    for (int j = 0; j < generations; ++j)
        Avx512AgeStep(_mm512_maskz_loadu_epi64(lanes, alive[static_cast<std::size_t>(j)] + i),
                      planes, fades[j]);
    StorePlanes(row, i, lanes, planes);
}

// AgeWordsAtOnce for 8 words: the sum's bits and carries one three-input
// operation each, then a selection per plane and generation.
constexpr int kXor3 = 0x96;
constexpr int kMajority = 0xE8;
constexpr int kSelect = 0xCA;  // a ? b : c
constexpr int kOr3 = 0xFE;     // a | b | c
constexpr int kAndOfOr = 0xE0; // a & (b | c)
constexpr int kNand3 = 0x7F;   // ~(a & b & c)

// All ones where bit `plane` of `value` is set.
BRIMORA_ALWAYS_INLINE BRIMORA_AVX512_TARGET __m512i PlaneBits(unsigned value, int plane)
{
    return _mm512_set1_epi64(static_cast<long long>(AgeBit(value, plane)));
}

// MayFadeFrom for 8 words.
BRIMORA_ALWAYS_INLINE BRIMORA_AVX512_TARGET __m512i Avx512MayFadeFrom(int m, const CAvx512Planes& a)
{
    switch (m)
    {
    case 0:
        return _mm512_ternarylogic_epi64(a.a4, a.a3,
                                         _mm512_ternarylogic_epi64(a.a2, a.a1, a.a0, kOr3), kOrAnd);
    case 4:
        return _mm512_ternarylogic_epi64(
            a.a4, a.a3, _mm512_ternarylogic_epi64(a.a2, a.a1, a.a0, kAndOfOr), kOr3);
    case 8:
        return _mm512_ternarylogic_epi64(a.a4, a.a3,
                                         _mm512_ternarylogic_epi64(a.a2, a.a1, a.a0, kOr3), kOr3);
    default:
        return _mm512_set1_epi64(-1);
    }
}

// AgeWordsAtOnce for 8 words (lanes outside `lanes` untouched): the sum's
// bits and carries one three-input operation each, then a selection per
// plane and generation.
// Ages of 0 ... 25 plus `add` (1 ... 16), at most 25: AddSaturating.
BRIMORA_ALWAYS_INLINE BRIMORA_AVX512_TARGET void Avx512AddSaturating(CAvx512Planes& a, unsigned add)
{
    __m512i carry = _mm512_setzero_si512();
    auto addBit = [&carry](__m512i& plane, __m512i k) BRIMORA_AVX512_TARGET
    {
        const __m512i sum = _mm512_ternarylogic_epi64(plane, k, carry, kXor3);
        carry = _mm512_ternarylogic_epi64(plane, k, carry, kMajority);
        plane = sum;
    };
    addBit(a.a0, PlaneBits(add, 0));
    addBit(a.a1, PlaneBits(add, 1));
    addBit(a.a2, PlaneBits(add, 2));
    addBit(a.a3, PlaneBits(add, 3));
    addBit(a.a4, PlaneBits(add, 4));
    const __m512i low = _mm512_or_si512(a.a0, _mm512_or_si512(a.a1, a.a2));
    const __m512i full =
        _mm512_ternarylogic_epi64(carry, _mm512_and_si512(a.a4, a.a3), low, kOrAnd);
    a.a0 = _mm512_or_si512(a.a0, full);
    a.a1 = _mm512_ternarylogic_epi64(a.a1, full, a.a1, kAndNotB);
    a.a2 = _mm512_ternarylogic_epi64(a.a2, full, a.a2, kAndNotB);
    a.a3 = _mm512_or_si512(a.a3, full);
    a.a4 = _mm512_or_si512(a.a4, full);
}

// The ages of the cells alive in some of a pass's generations, taken from
// the last (as Avx2AgeBlockAtOnce): a cell alive in one for the first time
// so counted takes that one's age bits, each an or of the cells new to it.
struct CAvx512Newest
{
    CAvx512Planes planes;
    __m512i seen; // alive in one of the generations taken so far
};

BRIMORA_ALWAYS_INLINE BRIMORA_AVX512_TARGET void Avx512TakeNewest(CAvx512Newest& newest, __m512i n,
                                                                  unsigned age)
{
    constexpr int kOrNewly = 0xF4; // a | (b & ~c): plane, live, seen
    CAvx512Planes& a = newest.planes;
    if ((age & 1u) != 0)
        a.a0 = _mm512_ternarylogic_epi64(a.a0, n, newest.seen, kOrNewly);
    if ((age & 2u) != 0)
        a.a1 = _mm512_ternarylogic_epi64(a.a1, n, newest.seen, kOrNewly);
    if ((age & 4u) != 0)
        a.a2 = _mm512_ternarylogic_epi64(a.a2, n, newest.seen, kOrNewly);
    if ((age & 8u) != 0)
        a.a3 = _mm512_ternarylogic_epi64(a.a3, n, newest.seen, kOrNewly);
    if ((age & 16u) != 0)
        a.a4 = _mm512_ternarylogic_epi64(a.a4, n, newest.seen, kOrNewly);
    newest.seen = _mm512_or_si512(newest.seen, n);
}

// The cells alive in some take their ages from the pass, the others keep
// theirs (the sum of AddSaturating).
BRIMORA_ALWAYS_INLINE BRIMORA_AVX512_TARGET void Avx512MergeNewest(CAvx512Planes& a,
                                                                   const CAvx512Newest& newest)
{
    a.a0 = _mm512_ternarylogic_epi64(newest.seen, newest.planes.a0, a.a0, kSelect);
    a.a1 = _mm512_ternarylogic_epi64(newest.seen, newest.planes.a1, a.a1, kSelect);
    a.a2 = _mm512_ternarylogic_epi64(newest.seen, newest.planes.a2, a.a2, kSelect);
    a.a3 = _mm512_ternarylogic_epi64(newest.seen, newest.planes.a3, a.a3, kSelect);
    a.a4 = _mm512_ternarylogic_epi64(newest.seen, newest.planes.a4, a.a4, kSelect);
}

// Two blocks at once where no flag is wanted; with kGenerations (else 0)
// the loop unrolls and the age bits are settled.
template <int kGenerations>
BRIMORA_ALWAYS_INLINE BRIMORA_AVX512_TARGET void
Avx512AgeTwoBlocksAtOnce(const CAliveRows& alive, int givenGenerations, CPlaneRow row, int i)
{
    const int generations = kGenerations != 0 ? kGenerations : givenGenerations;
    constexpr auto kAll = static_cast<__mmask8>(0xFF);
    CAvx512Planes first = LoadPlanes(row, i, kAll);
    CAvx512Planes second = LoadPlanes(row, i + 8, kAll);
    Avx512AddSaturating(first, static_cast<unsigned>(generations));
    Avx512AddSaturating(second, static_cast<unsigned>(generations));
    CAvx512Newest firstNewest{};
    CAvx512Newest secondNewest{};
#pragma GCC unroll 16
    for (int j = generations - 1; j >= 0; --j)
    {
        const std::uint64_t* n = alive[static_cast<std::size_t>(j)] + i;
        const auto age = static_cast<unsigned>(generations - 1 - j);
        Avx512TakeNewest(firstNewest, _mm512_loadu_si512(n), age);
        Avx512TakeNewest(secondNewest, _mm512_loadu_si512(n + 8), age);
    }
    Avx512MergeNewest(first, firstNewest);
    Avx512MergeNewest(second, secondNewest);
    StorePlanes(row, i, kAll, first);
    StorePlanes(row, i + 8, kAll, second);
}

// One block (lanes outside `lanes` untouched); with `flags`, a first pass
// in order finds whether a word may fade (MayFadeFrom), and if so leaves the
// words alone and returns false. kGenerations as Avx512AgeTwoBlocksAtOnce.
template <int kGenerations>
BRIMORA_ALWAYS_INLINE BRIMORA_AVX512_TARGET bool
Avx512AgeBlockAtOnce(const CAliveRows& alive, int givenGenerations, CPlaneRow row, int i,
                     __mmask8 lanes, bool flags)
{
    const int generations = kGenerations != 0 ? kGenerations : givenGenerations;
    CAvx512Planes a = LoadPlanes(row, i, lanes);
    auto live = [&](int j) BRIMORA_AVX512_TARGET
    { return _mm512_maskz_loadu_epi64(lanes, alive[static_cast<std::size_t>(j)] + i); };
    if (flags)
    {
        __m512i dead = _mm512_set1_epi64(-1);
        __m512i mayFade = _mm512_setzero_si512();
        for (int j = 0; j < generations; ++j)
        {
            dead = _mm512_ternarylogic_epi64(dead, live(j), dead, kAndNotB);
            if (j % 4 == 0)
                mayFade = _mm512_ternarylogic_epi64(mayFade, dead, Avx512MayFadeFrom(j, a), kOrAnd);
        }
        // Empty cells never fade (lanes outside `lanes` are empty).
        if (_mm512_test_epi64_mask(mayFade, _mm512_ternarylogic_epi64(a.a4, a.a3, a.a0, kNand3)) !=
            0)
            return false;
    }
    Avx512AddSaturating(a, static_cast<unsigned>(generations));
    CAvx512Newest newest{};
#pragma GCC unroll 16
    for (int j = generations - 1; j >= 0; --j)
        Avx512TakeNewest(newest, live(j), static_cast<unsigned>(generations - 1 - j));
    Avx512MergeNewest(a, newest);
    StorePlanes(row, i, lanes, a);
    return true;
}

BRIMORA_AVX512_TARGET std::uint32_t Avx512AtOnce(const CAliveRows& alive, int generations,
                                                 CPlaneRow row, int words, bool flags)
{
    __m512i fades[CBitAges::kMaxGenerations];
    for (int j = 0; j < generations; ++j)
        fades[j] = _mm512_setzero_si512();
    bool counted = false;
    int i = 0;
    if (!flags)
    {
        for (; i + 16 <= words; i += 16)
        {
            if (generations == CBitAges::kQuickFlagGenerations)
                Avx512AgeTwoBlocksAtOnce<CBitAges::kQuickFlagGenerations>(alive, generations, row,
                                                                          i);
            else
                Avx512AgeTwoBlocksAtOnce<0>(alive, generations, row, i);
        }
    }
    for (; i < words; i += 8)
    {
        const int left = words - i;
        const auto lanes = static_cast<__mmask8>(left >= 8 ? 0xFF : (1u << left) - 1);
        const bool aged = generations == CBitAges::kQuickFlagGenerations
                              ? Avx512AgeBlockAtOnce<CBitAges::kQuickFlagGenerations>(
                                    alive, generations, row, i, lanes, flags)
                              : Avx512AgeBlockAtOnce<0>(alive, generations, row, i, lanes, flags);
        if (!aged)
        {
            Avx512AgeBlock(alive, generations, row, i, lanes, fades);
            counted = true;
        }
    }
    std::uint32_t mask = 0;
    for (int j = 0; counted && j < generations; ++j)
        if (_mm512_test_epi64_mask(fades[j], fades[j]) != 0)
            mask |= 1u << j;
    return mask;
}

// A row two blocks at a time, then a block, then the words left in a
// masked block (a masked-out lane has no live cell and its fade is zero).
BRIMORA_AVX512_TARGET std::uint32_t Avx512Advance(const CAliveRows& alive, int generations,
                                                  CPlaneRow row, int words)
{
    __m512i fades[CBitAges::kMaxGenerations];
    for (int j = 0; j < generations; ++j)
        fades[j] = _mm512_setzero_si512();
    int i = 0;
    for (; i + 16 <= words; i += 16)
        Avx512AgeTwoBlocks(alive, generations, row, i, fades);
    for (; i < words; i += 8)
    {
        const int left = words - i;
        Avx512AgeBlock(alive, generations, row, i,
                       static_cast<__mmask8>(left >= 8 ? 0xFF : (1u << left) - 1), fades);
    }
    std::uint32_t mask = 0;
    for (int j = 0; j < generations; ++j)
        if (_mm512_test_epi64_mask(fades[j], fades[j]) != 0)
            mask |= 1u << j;
    return mask;
}

// 64 cells at once: each plane's word is a mask of the bytes whose bit p is
// set, and adds 2^p to them.
BRIMORA_AVX512_TARGET inline void Avx512WriteWord(const std::array<std::uint64_t, kPlanes>& planes,
                                                  CellState* out)
{
    __m512i bytes = _mm512_maskz_mov_epi8(_cvtu64_mask64(planes[0]), _mm512_set1_epi8(1));
    for (int p = 1; p < kPlanes; ++p)
        bytes = _mm512_mask_add_epi8(bytes, _cvtu64_mask64(planes[static_cast<std::size_t>(p)]),
                                     bytes, _mm512_set1_epi8(static_cast<char>(1 << p)));
    _mm512_storeu_si512(out, bytes);
}

BRIMORA_AVX512_TARGET void Avx512WriteWords(const std::array<const std::uint64_t*, kPlanes>& planes,
                                            int first, int count, CellState* out)
{
    for (int i = first; i < first + count; ++i, out += 64)
        Avx512WriteWord(WordPlanes(planes, i), out);
}

#endif

AdvanceKernel ActiveAdvanceKernel()
{
#if BRIMORA_HAVE_AVX512_TARGET
    if (CpuRuns(CCpuLevel::Avx512))
        return Avx512Advance;
#endif
#if BRIMORA_HAVE_AVX2_TARGET
    if (CpuRuns(CCpuLevel::Avx2))
        return Avx2Advance;
#endif
    return PortableAdvance;
}

AtOnceKernel ActiveAtOnceKernel()
{
#if BRIMORA_HAVE_AVX512_TARGET
    if (CpuRuns(CCpuLevel::Avx512))
        return Avx512AtOnce;
#endif
#if BRIMORA_HAVE_AVX2_TARGET
    if (CpuRuns(CCpuLevel::Avx2))
        return Avx2AtOnce;
#endif
    return PortableAtOnce;
}

WriteWordsKernel ActiveWriteWordsKernel()
{
#if BRIMORA_HAVE_AVX512_TARGET
    if (CpuRuns(CCpuLevel::Avx512))
        return Avx512WriteWords;
#endif
#if BRIMORA_HAVE_AVX2_TARGET
    if (CpuRuns(CCpuLevel::Avx2))
        return Avx2WriteWords;
#endif
    return PortableWriteWords;
}

} // namespace

CBitAges::CBitAges(std::int32_t width, std::int32_t height)
{
    if (width <= 0 || height <= 0)
        return;
    m_nWidth = width;
    m_nHeight = height;
    m_nRowWords = (width + 63) / 64;
    m_nPlaneWords = static_cast<std::size_t>(m_nRowWords) * static_cast<std::size_t>(height);
    m_words.resize(m_nPlaneWords * kPlanes);
    for (int p = 0; p < kPlanes; ++p)
        std::fill_n(m_words.begin() + static_cast<std::ptrdiff_t>(WordIndex(0, p)), m_nPlaneWords,
                    kEmptyPlanes[static_cast<std::size_t>(p)]);
}

void CBitAges::LoadRow(std::int32_t y, const CellState* cells)
{
    std::int32_t i = 0;
#if BRIMORA_SSE2
    // 64 whole cells at a time: bit p of every byte, shifted into its bit 7
    // (a 16-bit shift carries no bit across a byte that bit 7 reads), is
    // gathered by movemask, 16 cells an instruction.
    const __m128i empty = _mm_set1_epi8(static_cast<char>(kCellEmpty));
    for (; 64 * (i + 1) <= m_nWidth; ++i)
    {
        const CellState* word64 = cells + std::ptrdiff_t{64} * i;
        __m128i parts[4];
        for (std::size_t part = 0; part < 4; ++part)
            parts[part] = _mm_min_epu8(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(word64 + 16 * part)), empty);
        for (int p = 0; p < kPlanes; ++p)
        {
            std::uint64_t word = 0;
            for (std::size_t part = 0; part < 4; ++part)
            {
                const __m128i shifted = _mm_sll_epi16(parts[part], _mm_cvtsi32_si128(7 - p));
                word |= std::uint64_t{static_cast<std::uint32_t>(_mm_movemask_epi8(shifted))}
                        << (16 * part);
            }
            m_words[WordIndex(y, p) + static_cast<std::size_t>(i)] = word;
        }
    }
#endif
    for (; i < m_nRowWords; ++i)
    {
        std::array<std::uint64_t, kPlanes> planes = kEmptyPlanes;
        const std::int32_t cellsInWord = std::min<std::int32_t>(64, m_nWidth - 64 * i);
        const std::uint64_t inside =
            cellsInWord == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << cellsInWord) - 1;
        for (int p = 0; p < kPlanes; ++p)
            planes[static_cast<std::size_t>(p)] &= ~inside;
        for (std::int32_t b = 0; b < cellsInWord; ++b)
        {
            const unsigned age = std::min<unsigned>(cells[64 * i + b], kCellEmpty);
            for (int p = 0; p < kPlanes; ++p)
                planes[static_cast<std::size_t>(p)] |= std::uint64_t{(age >> p) & 1u} << b;
        }
        for (int p = 0; p < kPlanes; ++p)
            m_words[WordIndex(y, p) + static_cast<std::size_t>(i)] =
                planes[static_cast<std::size_t>(p)];
    }
}

void CBitAges::CopyRowTo(CBitAges& into, std::int32_t y) const
{
    const auto words = static_cast<std::size_t>(m_nRowWords);
    for (int p = 0; p < kPlanes; ++p)
        std::copy_n(m_words.data() + WordIndex(y, p), words, into.m_words.data() + WordIndex(y, p));
}

void CBitAges::WriteRow(std::int32_t y, CellState* cells) const
{
    const WriteWordsKernel kernel = ActiveWriteWordsKernel();
    const std::int32_t whole = m_nWidth / 64;
    std::array<const std::uint64_t*, kPlanes> planes{};
    for (int p = 0; p < kPlanes; ++p)
        planes[static_cast<std::size_t>(p)] = m_words.data() + WordIndex(y, p);
    kernel(planes, 0, whole, cells);
    if (whole < m_nRowWords)
    {
        // The last word's cells through a buffer: the row ends inside it.
        std::array<CellState, 64> last{};
        kernel(planes, whole, 1, last.data());
        std::memcpy(cells + std::ptrdiff_t{64} * whole, last.data(),
                    static_cast<std::size_t>(m_nWidth % 64));
    }
}

CellState CBitAges::GetAge(std::int32_t x, std::int32_t y) const
{
    unsigned age = 0;
    for (int p = 0; p < kPlanes; ++p)
        age |= static_cast<unsigned>(
                   (m_words[WordIndex(y, p) + static_cast<std::size_t>(x / 64)] >> (x % 64)) & 1u)
               << p;
    return static_cast<CellState>(age);
}

std::uint32_t CBitAges::AdvanceRowBy(std::int32_t y, const std::uint64_t* const* alive,
                                     int generations, bool flags)
{
    std::uint64_t* base = m_words.data() + WordIndex(y, 0);
    const CPlaneRow row{base, base + m_nPlaneWords, base + 2 * m_nPlaneWords,
                        base + 3 * m_nPlaneWords, base + 4 * m_nPlaneWords};
    CAliveRows rows{};
    std::copy_n(alive, generations, rows.begin());
    if (!flags || generations <= kQuickFlagGenerations)
        return ActiveAtOnceKernel()(rows, generations, row, m_nRowWords, flags);
    return ActiveAdvanceKernel()(rows, generations, row, m_nRowWords);
}
