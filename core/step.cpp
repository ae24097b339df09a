// The generation step. Border cells go through the bounds-tested probe; the
// interior, nearly every cell, through a branch-free row kernel.
//
// The kernels count the live cells of each cell's 3 x 3 block, itself
// included, as t: the column sums of the three rows, then the sum of three
// neighbouring column sums. With s the cell's state, the rule becomes
//   born (next state 0)  <=>  t == 3, or t == 4 and s == 0
//   otherwise            next = s + 1 for s <= 24, 25 stays 25
//   fading               <=>  not born and 12 <= s <= 24
// which is the same case table as NextState: a live cell with 2 or 3
// neighbours has t = 3 or 4, a dead one with 3 neighbours t = 3, and a dying
// live cell (not born) becomes 1.
#include "core/playfield.h"
#include "core/step_rows.h"
#include "platform/base/cpu_features.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#if defined(__GNUC__) || defined(__clang__)
#define BRIMORA_RESTRICT __restrict__
// Step inlines the probe and the rule into its border loops.
#define BRIMORA_FLATTEN __attribute__((flatten))
#else
#define BRIMORA_RESTRICT
#define BRIMORA_FLATTEN
#endif

namespace
{

// Cells per block: a block is evaluated as one unit with no branch inside.
constexpr int kBlock = 32;
// Cells per stretch of a row whose column sums are kept on the stack.
constexpr int kChunk = 1024;

// Evaluates cells 1 ... width - 2 of the interior row mid into out, adding its
// births to population and setting bits of fading where a cell fades.
using RowKernel = void (*)(const CellState* up, const CellState* mid, const CellState* down,
                           CellState* out, int width, std::uint32_t& population,
                           std::uint32_t& fading);

inline BYTE IsAlive(CellState s)
{
    return static_cast<BYTE>(s == kCellAlive);
}

// The rule for one cell with t live cells in its 3 x 3 block. q is the aged
// state s + 1 (26 for an empty cell), or 0 for a birth; the cell fades when q
// is 13 ... 25, and the next state is q capped at 25.
inline CellState InteriorRule(CellState s, BYTE t, BYTE& born, BYTE& fades)
{
    born = static_cast<BYTE>((t == 3) | (IsAlive(s) & (t == 4)));
    const auto q = static_cast<BYTE>((s + 1) & (born - 1));
    fades = static_cast<BYTE>(static_cast<BYTE>(q - (kCellFadingFlagFrom + 1)) <=
                              kCellLastFading - kCellFadingFlagFrom);
    return std::min(q, kCellEmpty);
}

// The rule for a cell in state s with n live neighbours, counting a birth
// into population and raising fading when the cell fades.
inline CellState RuleWithNeighbours(CellState s, int n, std::uint32_t& population, bool& fading)
{
    BYTE born;
    BYTE fades;
    const CellState next = InteriorRule(s, static_cast<BYTE>(n + IsAlive(s)), born, fades);
    population += born;
    fading = fading || fades != 0;
    return next;
}

// ---- Portable kernel: plain byte loops of a fixed trip count, which the
// compiler turns into vector code without run-time checks.

inline void PortableSumsBlock(const CellState* BRIMORA_RESTRICT up,
                              const CellState* BRIMORA_RESTRICT mid,
                              const CellState* BRIMORA_RESTRICT down, BYTE* BRIMORA_RESTRICT sums)
{
    for (int j = 0; j < kBlock; ++j)
        sums[j] = static_cast<BYTE>(IsAlive(up[j]) + IsAlive(mid[j]) + IsAlive(down[j]));
}

void PortableColumnSums(const CellState* up, const CellState* mid, const CellState* down,
                        BYTE* sums, int m)
{
    if (m < kBlock)
    {
        for (int k = 0; k < m; ++k)
            sums[k] = static_cast<BYTE>(IsAlive(up[k]) + IsAlive(mid[k]) + IsAlive(down[k]));
        return;
    }
    int i = 0;
    for (; i + kBlock < m; i += kBlock)
        PortableSumsBlock(up + i, mid + i, down + i, sums + i);
    // The last block ends at m and may overlap the one before; the sums it
    // writes twice are the same.
    const int last = m - kBlock;
    PortableSumsBlock(up + last, mid + last, down + last, sums + last);
}

// One block of cells; counts the born cells from lane `first` on. (A cell
// evaluated twice fades twice alike, so the fading cells need no such care.)
inline void PortableRuleBlock(const BYTE* BRIMORA_RESTRICT sums,
                              const CellState* BRIMORA_RESTRICT mid,
                              CellState* BRIMORA_RESTRICT out, int first, std::uint32_t& pop,
                              std::uint32_t& fade)
{
    BYTE blockPop = 0;
    BYTE blockFade = 0;
    for (int j = 0; j < kBlock; ++j)
    {
        BYTE born;
        BYTE fades;
        const auto t = static_cast<BYTE>(sums[j] + sums[j + 1] + sums[j + 2]);
        out[j] = InteriorRule(mid[j], t, born, fades);
        const auto counted = static_cast<BYTE>(j >= first);
        blockPop = static_cast<BYTE>(blockPop + (born & counted));
        blockFade = static_cast<BYTE>(blockFade | fades);
    }
    pop += blockPop;
    fade |= blockFade;
}

void PortableApplyRule(const BYTE* sums, const CellState* mid, CellState* out, int n,
                       std::uint32_t& population, std::uint32_t& fading)
{
    std::uint32_t pop = 0;
    std::uint32_t fade = 0;
    if (n < kBlock)
    {
        for (int k = 0; k < n; ++k)
        {
            BYTE born;
            BYTE fades;
            const auto t = static_cast<BYTE>(sums[k] + sums[k + 1] + sums[k + 2]);
            out[k] = InteriorRule(mid[k], t, born, fades);
            pop += born;
            fade |= fades;
        }
    }
    else
    {
        int i = 0;
        for (; i + kBlock < n; i += kBlock)
            PortableRuleBlock(sums + i, mid + i, out + i, 0, pop, fade);
        // Cells below lane i - last of the last block were counted already.
        const int last = n - kBlock;
        PortableRuleBlock(sums + last, mid + last, out + last, i - last, pop, fade);
    }
    population += pop;
    fading |= fade;
}

void PortableRow(const CellState* up, const CellState* mid, const CellState* down, CellState* out,
                 int width, std::uint32_t& population, std::uint32_t& fading)
{
    BYTE sums[kChunk + 2];
    for (int c = 1; c < width - 1; c += kChunk)
    {
        const int n = std::min(kChunk, width - 1 - c);
        PortableColumnSums(up + c - 1, mid + c - 1, down + c - 1, sums, n + 2);
        PortableApplyRule(sums, mid + c, out + c, n, population, fading);
    }
}

#if BRIMORA_HAVE_AVX2_TARGET

// ---- AVX2 kernel, 32 cells per instruction in one pass over the row. The
// column sums stay in registers: a block's left and right neighbours come
// from the blocks beside it. Live cells are counted as -1 (the compare
// masks), so the sums are -t. Rows narrower than a block take the portable
// kernel.

BRIMORA_AVX2_TARGET inline __m256i Load32(const BYTE* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Minus the live cells of rows up, mid and down in the 32 columns from p.
BRIMORA_AVX2_TARGET inline __m256i Avx2ColumnSums(const CellState* up, const CellState* mid,
                                                  const CellState* down, int p)
{
    const __m256i zero = _mm256_setzero_si256();
    return _mm256_add_epi8(_mm256_add_epi8(_mm256_cmpeq_epi8(Load32(up + p), zero),
                                           _mm256_cmpeq_epi8(Load32(mid + p), zero)),
                           _mm256_cmpeq_epi8(Load32(down + p), zero));
}

// The 32 columns one to the left of cur, from the block before it.
BRIMORA_AVX2_TARGET inline __m256i Avx2ShiftInLeft(__m256i before, __m256i cur)
{
    return _mm256_alignr_epi8(cur, _mm256_permute2x128_si256(before, cur, 0x21), 15);
}

// The 32 columns one to the right of cur, from the block after it.
BRIMORA_AVX2_TARGET inline __m256i Avx2ShiftInRight(__m256i cur, __m256i after)
{
    return _mm256_alignr_epi8(_mm256_permute2x128_si256(cur, after, 0x21), cur, 1);
}

// The rule for 32 cells whose 3 x 3 blocks hold -negT live cells. Adds the
// born lanes of countedLanes to pop; lowers fadeLow below 13 where a cell fades.
BRIMORA_AVX2_TARGET inline void Avx2Rule(__m256i negT, const CellState* mid, CellState* out,
                                         std::uint32_t countedLanes, std::uint32_t& pop,
                                         __m256i& fadeLow)
{
    const __m256i one = _mm256_set1_epi8(1);
    const __m256i s = Load32(mid);
    // -t is -3 for a birth; for a live cell -4 (1111 1100) survives too, so its
    // lowest bit is set (1 - s saturates to 1 for a live cell, else 0).
    const __m256i born =
        _mm256_cmpeq_epi8(_mm256_or_si256(negT, _mm256_subs_epu8(one, s)), _mm256_set1_epi8(-3));
    const __m256i q = _mm256_andnot_si256(born, _mm256_add_epi8(s, one));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                        _mm256_min_epu8(q, _mm256_set1_epi8(kCellEmpty)));
    pop += static_cast<std::uint32_t>(
        std::popcount(static_cast<std::uint32_t>(_mm256_movemask_epi8(born)) & countedLanes));
    // q - 13 is 0 ... 12 for a fading cell and 13 ... 255 for any other.
    fadeLow =
        _mm256_min_epu8(fadeLow, _mm256_sub_epi8(q, _mm256_set1_epi8(kCellFadingFlagFrom + 1)));
}

BRIMORA_AVX2_TARGET void Avx2Row(const CellState* up, const CellState* mid, const CellState* down,
                                 CellState* out, int width, std::uint32_t& population,
                                 std::uint32_t& fading)
{
    const int n = width - 2;
    if (n < kBlock)
    {
        PortableRow(up, mid, down, out, width, population, fading);
        return;
    }
    std::uint32_t pop = 0;
    __m256i fadeLow = _mm256_set1_epi8(-1);

    // Whole blocks from column 1. The first block's left and the last
    // block's right neighbours, which have no whole block beside them, are
    // read directly.
    const int blocks = n / kBlock;
    __m256i cur = Avx2ColumnSums(up, mid, down, 1);
    __m256i left = Avx2ColumnSums(up, mid, down, 0);
    int c = 1;
    for (int j = 0; j + 1 < blocks; ++j, c += kBlock)
    {
        const __m256i next = Avx2ColumnSums(up, mid, down, c + kBlock);
        const __m256i negT =
            _mm256_add_epi8(_mm256_add_epi8(left, cur), Avx2ShiftInRight(cur, next));
        Avx2Rule(negT, mid + c, out + c, ~0u, pop, fadeLow);
        left = Avx2ShiftInLeft(cur, next);
        cur = next;
    }
    Avx2Rule(_mm256_add_epi8(_mm256_add_epi8(left, cur), Avx2ColumnSums(up, mid, down, c + 1)),
             mid + c, out + c, ~0u, pop, fadeLow);
    c += kBlock;

    // The cells after the whole blocks: one more block ending at column
    // width - 2, overlapping the last whole one, whose lanes below c - last
    // were counted already (evaluating a cell twice leaves its fading as it was).
    if (c <= width - 2)
    {
        const int last = width - 1 - kBlock;
        const __m256i negT =
            _mm256_add_epi8(_mm256_add_epi8(Avx2ColumnSums(up, mid, down, last - 1),
                                            Avx2ColumnSums(up, mid, down, last)),
                            Avx2ColumnSums(up, mid, down, last + 1));
        Avx2Rule(negT, mid + last, out + last, ~0u << (c - last), pop, fadeLow);
    }

    const __m256i fades = _mm256_cmpeq_epi8(
        _mm256_min_epu8(fadeLow, _mm256_set1_epi8(kCellLastFading - kCellFadingFlagFrom)), fadeLow);
    population += pop;
    fading |= static_cast<std::uint32_t>(_mm256_movemask_epi8(fades));
}

#endif

// The interior row kernel of the highest level the processor runs.
RowKernel ActiveRowKernel()
{
#if BRIMORA_HAVE_AVX2_TARGET
    if (CpuRuns(CCpuLevel::Avx2))
        return Avx2Row;
#endif
    return PortableRow;
}

} // namespace

bool CPlayfield::IsAliveAt(int x, int y) const
{
    // 0 <= x < width and 0 <= y < height, each as one unsigned comparison. A
    // negative width comes only with a height of 0, which fails the second.
    return static_cast<unsigned>(x) < static_cast<unsigned>(m_nWidth) &&
           static_cast<unsigned>(y) < static_cast<unsigned>(m_nHeight) &&
           m_current[y][x] == kCellAlive;
}

int CPlayfield::CountNeighbours(int x, int y) const
{
    return IsAliveAt(x - 1, y - 1) + IsAliveAt(x, y - 1) + IsAliveAt(x + 1, y - 1) +
           IsAliveAt(x - 1, y) + IsAliveAt(x + 1, y) + IsAliveAt(x - 1, y + 1) +
           IsAliveAt(x, y + 1) + IsAliveAt(x + 1, y + 1);
}

CellState CPlayfield::NextState(int x, int y, int n, bool& fading)
{
    return RuleWithNeighbours(m_current[y][x], n, m_nPopulation, fading);
}

BRIMORA_FLATTEN void StepRows(CPlayfield& field, int first, int last, std::uint32_t& population,
                              bool& fading)
{
    const int width = field.m_nWidth;
    const int height = field.m_nHeight;
    // A field with a side of 0 (or a negative width) has no cells to touch.
    if (width <= 0 || height <= 0)
        return;
    std::uint32_t pop = 0;
    bool borderFading = false;
    auto border = [&](int x, int y)
    {
        field.m_next[y][x] = RuleWithNeighbours(field.m_current[y][x], field.CountNeighbours(x, y),
                                                pop, borderFading);
    };
    const RowKernel kernel = ActiveRowKernel();
    std::uint32_t interiorFading = 0;
    for (int y = first; y < last; ++y)
    {
        if (y == 0 || y == height - 1)
        {
            for (int x = 0; x < width; ++x)
                border(x, y);
            continue;
        }
        border(0, y);
        if (width >= 3)
            kernel(field.m_current[y - 1], field.m_current[y], field.m_current[y + 1],
                   field.m_next[y], width, pop, interiorFading);
        if (width >= 2)
            border(width - 1, y);
    }
    population += pop;
    fading = fading || borderFading || interiorFading != 0;
}

void ReserveHistory(CPlayfield& field)
{
    if (field.m_history.size() == field.m_history.capacity())
        field.m_history.reserve(field.m_history.empty() ? 64 : 2 * field.m_history.size());
}

void RecordStep(CPlayfield& field, std::uint32_t population)
{
    field.m_nPopulation = population;
    ++field.m_nGeneration;
    if (population > field.m_nMaxPopulation)
        field.m_nMaxPopulation = population;
    field.m_history.push_back(population);
}

bool CPlayfield::Step()
{
    ReserveHistory(*this);
    std::uint32_t population = 0;
    bool fading = false;
    StepRows(*this, 0, m_nHeight, population, fading);
    RecordStep(*this, population);
    return fading;
}
