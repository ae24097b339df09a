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
//
// Any other rule (CPlayfield::m_rule, through EffectiveRule) takes the same
// ageing with its own births: two tables indexed by t, one for a dead cell
// (born when t is a birth count) and one for a live cell (survives when t - 1
// is a survival count). Conway's Life keeps the comparisons above. On a
// wrapped field the rows above the first and below the last are the last and
// the first, and the border columns count their neighbours across the edge.
#include "core/playfield.h"
#include "core/rule.h"
#include "core/step_rows.h"
#include "platform/base/cpu_features.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#if defined(__GNUC__) || defined(__clang__)
// Step inlines the probe and the rule into its border loops.
#define BRIMORA_FLATTEN __attribute__((flatten))
#else
#define BRIMORA_FLATTEN
#endif

namespace
{

// Cells per block: a block is evaluated as one unit with no branch inside.
constexpr int kBlock = 32;
// Cells per stretch of a row whose column sums are kept on the stack.
constexpr int kChunk = 1024;

inline BYTE IsAlive(CellState s)
{
    return static_cast<BYTE>(s == kCellAlive);
}

// The births of one step's rule by t, the live cells of a cell's 3 x 3 block:
// 0xFF where a dead cell is born, where a live one survives; 0 elsewhere.
struct CBlockRule
{
    alignas(16) std::array<BYTE, 16> bornIfDead{};
    alignas(16) std::array<BYTE, 16> bornIfAlive{};

    [[nodiscard]] BYTE Born(CellState s, BYTE t) const
    {
        return static_cast<BYTE>((IsAlive(s) != 0 ? bornIfAlive[t] : bornIfDead[t]) & 1);
    }
};

CBlockRule MakeBlockRule(const CRule& rule)
{
    CBlockRule tables;
    for (int n = 0; n <= 8; ++n)
    {
        tables.bornIfDead[static_cast<std::size_t>(n)] = rule.Births(n) ? 0xFF : 0;
        tables.bornIfAlive[static_cast<std::size_t>(n) + 1] = rule.Survives(n) ? 0xFF : 0;
    }
    return tables;
}

// Conway's Life by comparisons, as the opening comment derives it.
struct CConwayRule
{
    [[nodiscard]] static BYTE Born(CellState s, BYTE t)
    {
        return static_cast<BYTE>((t == 3) | (IsAlive(s) & (t == 4)));
    }
};

// Evaluates cells 1 ... width - 2 of the row mid (between the rows up and
// down) into out, adding its births to population and setting bits of fading
// where a cell fades.
using RowKernel = void (*)(const CellState* up, const CellState* mid, const CellState* down,
                           CellState* out, int width, const CBlockRule& rule,
                           std::uint32_t& population, std::uint32_t& fading);

// The next state of a cell in state s, born or not. q is the aged state s + 1
// (26 for an empty cell), or 0 for a birth; the cell fades when q is 13 ...
// 25, and the next state is q capped at 25.
inline CellState AgedOrBorn(CellState s, BYTE born, BYTE& fades)
{
    const auto q = static_cast<BYTE>((s + 1) & (born - 1));
    fades = static_cast<BYTE>(static_cast<BYTE>(q - (kCellFadingFlagFrom + 1)) <=
                              kCellLastFading - kCellFadingFlagFrom);
    return std::min(q, kCellEmpty);
}

// The rule for one cell with t live cells in its 3 x 3 block.
template <class Rule>
inline CellState InteriorRule(const Rule& rule, CellState s, BYTE t, BYTE& born, BYTE& fades)
{
    born = rule.Born(s, t);
    return AgedOrBorn(s, born, fades);
}

// The rule for a cell in state s with n live neighbours, counting a birth
// into population and raising fading when the cell fades.
inline CellState RuleWithNeighbours(const CRule& rule, CellState s, int n,
                                    std::uint32_t& population, bool& fading)
{
    const auto born = static_cast<BYTE>(IsAlive(s) != 0 ? rule.Survives(n) : rule.Births(n));
    BYTE fades;
    const CellState next = AgedOrBorn(s, born, fades);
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
template <class Rule>
inline void PortableRuleBlock(const Rule& rule, const BYTE* BRIMORA_RESTRICT sums,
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
        out[j] = InteriorRule(rule, mid[j], t, born, fades);
        const auto counted = static_cast<BYTE>(j >= first);
        blockPop = static_cast<BYTE>(blockPop + (born & counted));
        blockFade = static_cast<BYTE>(blockFade | fades);
    }
    pop += blockPop;
    fade |= blockFade;
}

template <class Rule>
void PortableApplyRule(const Rule& rule, const BYTE* sums, const CellState* mid, CellState* out,
                       int n, std::uint32_t& population, std::uint32_t& fading)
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
            out[k] = InteriorRule(rule, mid[k], t, born, fades);
            pop += born;
            fade |= fades;
        }
    }
    else
    {
        int i = 0;
        for (; i + kBlock < n; i += kBlock)
            PortableRuleBlock(rule, sums + i, mid + i, out + i, 0, pop, fade);
        // Cells below lane i - last of the last block were counted already.
        const int last = n - kBlock;
        PortableRuleBlock(rule, sums + last, mid + last, out + last, i - last, pop, fade);
    }
    population += pop;
    fading |= fade;
}

// kConway: Conway's Life by comparisons; otherwise the rule's tables.
template <bool kConway>
void PortableRow(const CellState* up, const CellState* mid, const CellState* down, CellState* out,
                 int width, const CBlockRule& rule, std::uint32_t& population,
                 std::uint32_t& fading)
{
    BYTE sums[kChunk + 2];
    for (int c = 1; c < width - 1; c += kChunk)
    {
        const int n = std::min(kChunk, width - 1 - c);
        PortableColumnSums(up + c - 1, mid + c - 1, down + c - 1, sums, n + 2);
        if constexpr (kConway)
            PortableApplyRule(CConwayRule{}, sums, mid + c, out + c, n, population, fading);
        else
            PortableApplyRule(rule, sums, mid + c, out + c, n, population, fading);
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

// The rule's tables in both 128-bit lanes, for vpshufb.
struct CAvx2Tables
{
    __m256i bornIfDead;
    __m256i bornIfAlive;
};

BRIMORA_AVX2_TARGET inline CAvx2Tables Avx2Tables(const CBlockRule& rule)
{
    return {_mm256_broadcastsi128_si256(
                _mm_load_si128(reinterpret_cast<const __m128i*>(rule.bornIfDead.data()))),
            _mm256_broadcastsi128_si256(
                _mm_load_si128(reinterpret_cast<const __m128i*>(rule.bornIfAlive.data())))};
}

// The rule for 32 cells whose 3 x 3 blocks hold -negT live cells. Adds the
// born lanes of countedLanes to pop; lowers fadeLow below 13 where a cell fades.
template <bool kConway>
BRIMORA_AVX2_TARGET inline void Avx2Rule(__m256i negT, const CellState* mid, CellState* out,
                                         const CAvx2Tables& tables, std::uint32_t countedLanes,
                                         std::uint32_t& pop, __m256i& fadeLow)
{
    const __m256i one = _mm256_set1_epi8(1);
    const __m256i s = Load32(mid);
    __m256i born;
    if constexpr (kConway)
    {
        // -t is -3 for a birth; for a live cell -4 (1111 1100) survives too, so
        // its lowest bit is set (1 - s saturates to 1 for a live cell, else 0).
        born = _mm256_cmpeq_epi8(_mm256_or_si256(negT, _mm256_subs_epu8(one, s)),
                                 _mm256_set1_epi8(-3));
    }
    else
    {
        // t (0 ... 9) indexes both tables; the cell's own state picks one.
        const __m256i t = _mm256_sub_epi8(_mm256_setzero_si256(), negT);
        born = _mm256_blendv_epi8(_mm256_shuffle_epi8(tables.bornIfDead, t),
                                  _mm256_shuffle_epi8(tables.bornIfAlive, t),
                                  _mm256_cmpeq_epi8(s, _mm256_setzero_si256()));
    }
    const __m256i q = _mm256_andnot_si256(born, _mm256_add_epi8(s, one));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                        _mm256_min_epu8(q, _mm256_set1_epi8(kCellEmpty)));
    pop += static_cast<std::uint32_t>(
        std::popcount(static_cast<std::uint32_t>(_mm256_movemask_epi8(born)) & countedLanes));
    // q - 13 is 0 ... 12 for a fading cell and 13 ... 255 for any other.
    fadeLow =
        _mm256_min_epu8(fadeLow, _mm256_sub_epi8(q, _mm256_set1_epi8(kCellFadingFlagFrom + 1)));
}

template <bool kConway>
BRIMORA_AVX2_TARGET void Avx2Row(const CellState* up, const CellState* mid, const CellState* down,
                                 CellState* out, int width, const CBlockRule& rule,
                                 std::uint32_t& population, std::uint32_t& fading)
{
    const int n = width - 2;
    if (n < kBlock)
    {
        PortableRow<kConway>(up, mid, down, out, width, rule, population, fading);
        return;
    }
    const CAvx2Tables tables = Avx2Tables(rule);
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
        Avx2Rule<kConway>(negT, mid + c, out + c, tables, ~0u, pop, fadeLow);
        left = Avx2ShiftInLeft(cur, next);
        cur = next;
    }
    Avx2Rule<kConway>(
        _mm256_add_epi8(_mm256_add_epi8(left, cur), Avx2ColumnSums(up, mid, down, c + 1)), mid + c,
        out + c, tables, ~0u, pop, fadeLow);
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
        Avx2Rule<kConway>(negT, mid + last, out + last, tables, ~0u << (c - last), pop, fadeLow);
    }

    const __m256i fades = _mm256_cmpeq_epi8(
        _mm256_min_epu8(fadeLow, _mm256_set1_epi8(kCellLastFading - kCellFadingFlagFrom)), fadeLow);
    population += pop;
    fading |= static_cast<std::uint32_t>(_mm256_movemask_epi8(fades));
}

#endif

// The interior row kernel of the highest level the processor runs (the
// 512-bit level runs the AVX2 kernel: the byte step's speed is bound by its
// memory, not its instructions).
RowKernel ActiveRowKernel(bool conway)
{
#if BRIMORA_HAVE_AVX2_TARGET
    if (CpuRuns(CCpuLevel::Avx2))
        return conway ? Avx2Row<true> : Avx2Row<false>;
#endif
    return conway ? PortableRow<true> : PortableRow<false>;
}

// The live cells among the eight neighbours of (x, y) across the edges of a
// wrapped field.
int WrappedNeighbours(const CPlayfield& field, int x, int y)
{
    const int w = field.m_nWidth;
    const int h = field.m_nHeight;
    const int xs[3] = {x == 0 ? w - 1 : x - 1, x, x == w - 1 ? 0 : x + 1};
    const int ys[3] = {y == 0 ? h - 1 : y - 1, y, y == h - 1 ? 0 : y + 1};
    int n = 0;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            if (i != 1 || j != 1)
                n += IsAlive(field.m_current[static_cast<std::size_t>(ys[j])][xs[i]]);
    return n;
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
    if (m_topology == CTopology::Wrapped)
        return WrappedNeighbours(*this, x, y);
    return IsAliveAt(x - 1, y - 1) + IsAliveAt(x, y - 1) + IsAliveAt(x + 1, y - 1) +
           IsAliveAt(x - 1, y) + IsAliveAt(x + 1, y) + IsAliveAt(x - 1, y + 1) +
           IsAliveAt(x, y + 1) + IsAliveAt(x + 1, y + 1);
}

CellState CPlayfield::NextState(int x, int y, int n, bool& fading)
{
    return RuleWithNeighbours(EffectiveRule(m_rule, m_nGeneration), m_current[y][x], n,
                              m_nPopulation, fading);
}

BRIMORA_FLATTEN void StepRows(CPlayfield& field, int first, int last, std::uint32_t& population,
                              bool& fading)
{
    const int width = field.m_nWidth;
    const int height = field.m_nHeight;
    // A field with a side of 0 (or a negative width) has no cells to touch.
    if (width <= 0 || height <= 0)
        return;
    const CRule rule = EffectiveRule(field.m_rule, field.m_nGeneration);
    const CBlockRule tables = MakeBlockRule(rule);
    const bool wrapped = field.m_topology == CTopology::Wrapped;
    std::uint32_t pop = 0;
    bool borderFading = false;
    auto border = [&](int x, int y)
    {
        field.m_next[y][x] = RuleWithNeighbours(rule, field.m_current[y][x],
                                                field.CountNeighbours(x, y), pop, borderFading);
    };
    const RowKernel kernel = ActiveRowKernel(rule.IsConway());
    std::uint32_t interiorFading = 0;
    for (int y = first; y < last; ++y)
    {
        const bool edgeRow = y == 0 || y == height - 1;
        if (edgeRow && !wrapped)
        {
            for (int x = 0; x < width; ++x)
                border(x, y);
            continue;
        }
        border(0, y);
        if (width >= 3)
        {
            const CellState* up = field.m_current[y == 0 ? height - 1 : y - 1];
            const CellState* down = field.m_current[y == height - 1 ? 0 : y + 1];
            kernel(up, field.m_current[y], down, field.m_next[y], width, tables, pop,
                   interiorFading);
        }
        if (width >= 2)
            border(width - 1, y);
    }
    population += pop;
    fading = fading || borderFading || interiorFading != 0;
}

void ReserveHistory(CPlayfield& field, std::size_t entries)
{
    const std::size_t size = field.m_history.size();
    if (field.m_history.capacity() - size < entries)
        field.m_history.reserve(std::max({std::size_t{64}, 2 * size, size + entries}));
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
