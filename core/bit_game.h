// A game run on the packed engine: the live cells as CBitLife words, the
// fading states as CBitAges planes, so that a generation costs a packed step
// and a pass over the age planes, and the byte states are rebuilt only for
// the generation that is shown.
//
//     CBitGame game(*playfield);                 // its current generation
//     for (...)
//     {
//         const CBitGeneration g = game.Step(pool);  // population, fading
//         RecordStep(*playfield, g.nPopulation);     // core/step_rows.h
//     }
//     game.WriteCells(*playfield, &pool);        // the byte states, to draw
//
// Every generation is, cell by cell and state by state, the one
// CPlayfield::Step gives from the same states; its population and fading
// flag are those Step returns and counts. The caller keeps the playfield's
// counters and history; the game only reads the playfield when it is built
// and writes its current cells in WriteCells.
#pragma once

#include "core/bit_ages.h"
#include "core/bit_life.h"

#include <cstdint>

class CPlayfield;
class CParallelExecutor;

struct CBitGeneration
{
    std::uint32_t nPopulation = 0;
    // Some cell aged from a state of 12 or more, as CPlayfield::Step says.
    bool bFading = false;
};

class CBitGame
{
public:
    // The current generation of `playfield`: its live cells and the ages of
    // all its cells. Throws std::bad_alloc when the memory can't be had.
    explicit CBitGame(const CPlayfield& playfield);

    [[nodiscard]] std::int32_t GetWidth() const { return m_life.GetWidth(); }
    [[nodiscard]] std::int32_t GetHeight() const { return m_life.GetHeight(); }
    [[nodiscard]] std::uint32_t GetPopulation() const { return m_life.GetPopulation(); }
    [[nodiscard]] const CBitLife& GetLife() const { return m_life; }
    [[nodiscard]] const CBitAges& GetAges() const { return m_ages; }

    // Makes the next generation current.
    CBitGeneration Step();
    // The same on the pool's threads, in bands of rows (BitStepBandCount).
    CBitGeneration Step(CParallelExecutor& pool);
    // Step with `bands` bands whatever the field's size (capped to 1 ...
    // kMaxStepBands and to the height), for the tests of small fields.
    CBitGeneration StepInBands(CParallelExecutor& pool, int bands);

    // Writes the current generation's byte states into the current cells of
    // `playfield`, which has this game's size, and sets its m_nPopulation;
    // on the pool's threads when one is given. The counters, the history,
    // the other generation buffer and a bitmap mirror are left alone.
    void WriteCells(CPlayfield& playfield, CParallelExecutor* pool = nullptr) const;

    // Fixes the step's rule and kernel (CBitLife::PrepareStep); Step calls
    // it, then StepRows, then CompleteStep.
    void PrepareStep() { m_life.PrepareStep(); }
    // Rows first ... last - 1 of the next generation, live cells and ages;
    // calls for disjoint bands may run at the same time.
    CBitGeneration StepRows(std::int32_t first, std::int32_t last);
    // Makes the next generation current with `population` live cells.
    void CompleteStep(std::uint32_t population) { m_life.SwapGenerations(population); }

private:
    CBitLife m_life;
    CBitAges m_ages;
};
