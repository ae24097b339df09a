// Life packed 64 cells to a word, for the long runs that need live and dead
// only (the run without a window, the fastest animation): an eighth of the
// bytes of a playfield generation, and 64 cells per bitwise operation.
//
//     CBitLife life = PackPlayfield(*playfield);   // cells, rule, topology
//     for (...)
//         life.Step(pool);                         // or life.Step()
//     UnpackPlayfield(life, *playfield);           // for the writers
//
// Any rule on a bounded or a wrapped field, as CPlayfield::Step runs it: each
// generation is cell for cell the live cells CPlayfield::Step gives from the
// same live cells, the same rule, topology and generation number (which
// decides the step of a rule with birth on 0, see EffectiveRule). The dead
// cells' ages (CPlayfield's fading states 1 ... 25) are not kept here; code
// that keeps them hears of each row of several generations from a pass
// (PreparePass, StepPassRows, CompletePass below).
//
// Layout: bit b of word i of a row is cell x = 64 i + b. A row's words are
// framed by one zero word on either side, and the rows by one zero row above
// and below, so that every cell's neighbourhood can be read without a bounds
// test; the bits past the width in a row's last word of the current
// generation are zero as well. A wrapped field's frame holds the cells across
// its edges instead, which PrepareStep puts there before each step.
#pragma once

#include "core/rule.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class CPlayfield;
class CParallelExecutor;

// The fewest words a band of rows of a threaded step is given: about ten
// microseconds of work, well above the cost of handing a band to a thread.
constexpr std::int64_t kMinBitBandWords = 4096;

// One step's rule as the constant words of the kernels' selection trees (see
// core/bit_life.cpp): for a dead cell and a live one, pair[k] is the word for
// count 2k (all ones for life), apart[k] its change to count 2k + 1, eight the
// change from count 0 to count 8.
struct CBitStepRule
{
    bool bConway = true;
    // The rule's sets themselves, for the kernels that take them whole.
    CCountSet nBirth = kConwayRule.nBirth;
    CCountSet nSurvival = kConwayRule.nSurvival;
    std::array<std::uint64_t, 4> deadPair{};
    std::array<std::uint64_t, 4> deadApart{};
    std::uint64_t deadEight = 0;
    std::array<std::uint64_t, 4> alivePair{};
    std::array<std::uint64_t, 4> aliveApart{};
    std::uint64_t aliveEight = 0;
};

// The words of a rule without birth on 0.
[[nodiscard]] CBitStepRule MakeBitStepRule(const CRule& rule);

// The most generations one pass of CBitLife computes (StepPassRows).
constexpr int kMaxPassGenerations = 16;

// Hears, from a pass, each row y of the band it computes once the pass knows
// all the row's generations: rows[j] is row y of the (j + 1)-th generation
// after the current one, GetRowWords() words with the bits past the width
// clear, valid until the call returns.
using CPassRowSink = void (*)(void* context, std::int32_t y, const std::uint64_t* const* rows,
                              int generations);

// The rows a pass keeps of the generations between the current one and the
// one it writes, a few of each: one band's, kept from pass to pass.
class CBitPassScratch
{
private:
    friend class CBitLife;
    std::vector<std::uint64_t> m_words;
    std::size_t m_nStride = 0;
    int m_nGenerations = 0;
};

class CBitLife
{
public:
    // A field of width x height dead cells, Conway's Life on a bounded field,
    // generation 0; a side of 0 (or less) gives a field with no cells. Throws
    // std::bad_alloc when the memory can't be had.
    CBitLife(std::int32_t width, std::int32_t height);

    // The rule, the topology and the generation number the next steps use
    // (each step adds 1 to the generation). Set between steps.
    void SetRule(const CRule& rule);
    void SetTopology(CTopology topology);
    void SetGeneration(std::int64_t generation);
    [[nodiscard]] const CRule& GetRule() const { return m_rule; }
    [[nodiscard]] CTopology GetTopology() const { return m_topology; }
    [[nodiscard]] std::int64_t GetGeneration() const { return m_nGeneration; }

    [[nodiscard]] std::int32_t GetWidth() const { return m_nWidth; }
    [[nodiscard]] std::int32_t GetHeight() const { return m_nHeight; }
    // The words of a row that hold cells, (width + 63) / 64.
    [[nodiscard]] std::int32_t GetRowWords() const { return m_nRowWords; }
    // The live cells of the current generation, as the last Step or
    // CountPopulation counted them.
    [[nodiscard]] std::uint32_t GetPopulation() const { return m_nPopulation; }

    // The cell words of row y (0 <= y < height) of the current generation. A
    // writer sets whole words; the bits past the width must stay zero.
    [[nodiscard]] const std::uint64_t* GetRow(std::int32_t y) const
    {
        return m_current.data() + RowOffset(y);
    }
    [[nodiscard]] std::uint64_t* GetRow(std::int32_t y) { return m_current.data() + RowOffset(y); }

    // Whether cell (x, y) of the current generation is alive; false outside.
    [[nodiscard]] bool IsAlive(std::int32_t x, std::int32_t y) const;
    // Sets cell (x, y) of the current generation, which must lie inside.
    void SetAlive(std::int32_t x, std::int32_t y, bool alive);
    // Counts the live cells of the current generation (after writes).
    void CountPopulation();

    // Makes the next generation the current one and returns its population.
    std::uint32_t Step();
    // The same generation computed in bands of rows on the pool's threads.
    std::uint32_t Step(CParallelExecutor& pool);
    // Step with `bands` bands whatever the field's size (capped to 1 ...
    // kMaxStepBands and to the height), for the tests of small fields.
    std::uint32_t StepInBands(CParallelExecutor& pool, int bands);

    // The parts of a step, which Step and StepInBands run in this order.
    // PrepareStep fixes the rule of the step, and on a wrapped
    // field fills the frame from the cells across the edges; the current
    // generation must not be written until SwapGenerations.
    void PrepareStep();
    // Computes rows first ... last - 1 of the next generation and returns
    // their live cells; calls for disjoint bands may run at the same time.
    std::uint32_t StepRows(std::int32_t first, std::int32_t last);
    // Makes the next generation current with `population` live cells and
    // adds 1 to the generation number.
    void SwapGenerations(std::uint32_t population);

    // Several generations in one sweep over the rows of a bounded field,
    // each row's generations computed one after another while the rows
    // around it are in the nearest cache:
    //
    //     life.PreparePass(k);                       // the k steps' rules
    //     life.StepPassRows(0, height, populations, scratch, sink, context);
    //     life.CompletePass(populations[k - 1]);     // k generations on
    //
    // PreparePass fixes the rules of the next `generations` steps (1 ...
    // kMaxPassGenerations), and on a wrapped field fills the frame as
    // PrepareStep does. StepPassRows writes
    // rows first ... last - 1 of the last of them into the next generation,
    // reading the current one only, up to `generations` rows beyond the
    // band's edges: calls for disjoint bands, each with its own scratch, may
    // run at the same time (a band recomputes the rows beyond its edges that
    // its own rows need). populations[j] gets the band's live cells of the
    // (j + 1)-th generation; `sink` (unless null) hears each of the band's
    // rows, in order. Throws std::bad_alloc, before it computes anything,
    // when the scratch can't grow; ReservePass grows it beforehand.
    void PreparePass(int generations);
    void ReservePass(CBitPassScratch& scratch) const;
    void StepPassRows(std::int32_t first, std::int32_t last, std::uint32_t* populations,
                      CBitPassScratch& scratch, CPassRowSink sink, void* context);
    // Makes the pass's last generation current with `population` live cells.
    void CompletePass(std::uint32_t population);
    [[nodiscard]] int GetPassGenerations() const { return m_nPassGenerations; }

private:
    [[nodiscard]] std::size_t RowOffset(std::int32_t y) const
    {
        return static_cast<std::size_t>(y + 1) * m_nStride + 1;
    }

    std::int32_t m_nWidth = 0;
    std::int32_t m_nHeight = 0;
    std::int32_t m_nRowWords = 0;
    std::size_t m_nStride = 0; // words from one row to the next
    std::uint64_t m_nLastWordMask = 0;
    // The frame words of row y of the current generation from the cells
    // across the edges of a wrapped field, and its first cell past its last.
    void FillWrappedFrame(std::int32_t y);
    // The same for a row of this field's layout anywhere.
    void FillWrappedFrameOf(std::uint64_t* row) const;

    std::uint32_t m_nPopulation = 0;
    CRule m_rule;
    CTopology m_topology = CTopology::Bounded;
    std::int64_t m_nGeneration = 0;
    // What PrepareStep fixed for the step under way.
    CBitStepRule m_stepRule;
    // What PreparePass fixed for the pass under way.
    int m_nPassGenerations = 1;
    std::array<CBitStepRule, kMaxPassGenerations> m_passRules{};
    std::vector<std::uint64_t> m_current;
    std::vector<std::uint64_t> m_next;
};

// The number of bands Step(pool) cuts `life` into on threadCount threads: a
// few per thread (kStepBandsPerThread), fewer when a band would hold less
// than kMinBitBandWords words, at least 1.
[[nodiscard]] int BitStepBandCount(const CBitLife& life, int threadCount);

// A field of the playfield's size whose live cells are those of its current
// generation (state kCellAlive), with its rule, topology and generation
// number; its population counted.
[[nodiscard]] CBitLife PackPlayfield(const CPlayfield& playfield);

// Writes the field's cells into the current generation of a playfield of the
// same size: kCellAlive for a live cell, kCellEmpty for every other; sets
// m_nPopulation, m_rule and m_topology. The counters, the history and a
// bitmap mirror are left alone.
void UnpackPlayfield(const CBitLife& life, CPlayfield& playfield);
