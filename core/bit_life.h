// Life on a bounded field packed 64 cells to a word, for the long runs that
// need live and dead only (the run without a window): an eighth of the bytes
// of a playfield generation, and 64 cells per bitwise operation.
//
//     CBitLife life = PackPlayfield(*playfield);   // alive = kCellAlive
//     for (...)
//         life.Step(pool);                         // or life.Step()
//     UnpackPlayfield(life, *playfield);           // for the writers
//
// The cells outside the field are dead, as CPlayfield::Step counts them: each
// generation is cell for cell the live cells CPlayfield::Step gives from the
// same live cells. The dead cells' ages (CPlayfield's fading states 1 ... 25)
// are not kept: the pattern writers store live and dead only.
//
// Layout: bit b of word i of a row is cell x = 64 i + b. A row's words are
// framed by one zero word on either side, and the rows by one zero row above
// and below, so that every cell's neighbourhood can be read without a bounds
// test; the bits past the width in a row's last word are zero as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CPlayfield;
class CStepPool;

// The fewest words a band of rows of a threaded step is given: about ten
// microseconds of work, well above the cost of handing a band to a thread.
constexpr std::int64_t kMinBitBandWords = 4096;

class CBitLife
{
public:
    // A field of width x height dead cells; a side of 0 (or less) gives a field
    // with no cells. Throws std::bad_alloc when the memory can't be had.
    CBitLife(std::int32_t width, std::int32_t height);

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
    // The cell words of row y of the generation StepRows computes, before
    // SwapGenerations makes it current; the same layout as GetRow.
    [[nodiscard]] const std::uint64_t* GetNextRow(std::int32_t y) const
    {
        return m_next.data() + RowOffset(y);
    }

    // Whether cell (x, y) of the current generation is alive; false outside.
    [[nodiscard]] bool IsAlive(std::int32_t x, std::int32_t y) const;
    // Sets cell (x, y) of the current generation, which must lie inside.
    void SetAlive(std::int32_t x, std::int32_t y, bool alive);
    // Counts the live cells of the current generation (after writes).
    void CountPopulation();

    // Makes the next generation the current one and returns its population.
    std::uint32_t Step();
    // The same generation computed in bands of rows on the pool's threads.
    std::uint32_t Step(CStepPool& pool);
    // Step with `bands` bands whatever the field's size (capped to 1 ...
    // kMaxStepBands and to the height), for the tests of small fields.
    std::uint32_t StepInBands(CStepPool& pool, int bands);

    // Computes rows first ... last - 1 of the next generation and returns
    // their live cells; calls for disjoint bands may run at the same time.
    // Step and StepInBands call it, then SwapGenerations.
    std::uint32_t StepRows(std::int32_t first, std::int32_t last);
    // Makes the next generation current with `population` live cells.
    void SwapGenerations(std::uint32_t population);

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
    std::uint32_t m_nPopulation = 0;
    std::vector<std::uint64_t> m_current;
    std::vector<std::uint64_t> m_next;
};

// The number of bands Step(pool) cuts `life` into on threadCount threads: a
// few per thread (kStepBandsPerThread), fewer when a band would hold less
// than kMinBitBandWords words, at least 1.
[[nodiscard]] int BitStepBandCount(const CBitLife& life, int threadCount);

// A field of the playfield's size whose live cells are those of its current
// generation (state kCellAlive); its population counted.
[[nodiscard]] CBitLife PackPlayfield(const CPlayfield& playfield);

// Writes the field's cells into the current generation of a playfield of the
// same size: kCellAlive for a live cell, kCellEmpty for every other; sets
// m_nPopulation. The counters, the history and a bitmap mirror are left alone.
void UnpackPlayfield(const CBitLife& life, CPlayfield& playfield);
