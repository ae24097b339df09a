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
#include "core/playfield.h"
#include "core/step_rows.h"

#include <cstdint>
#include <memory>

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

// The game of one playfield run on a CBitGame over many calls, as the fastest
// animation speed runs it: one call per frame, the packed state kept from
// one call to the next, the playfield's cells rebuilt at the end of each.
class CBitGameRun
{
public:
    // Computes generations of `field`, each recorded in its counters and
    // history as CPlayfield::Step records it (the history thinned by
    // ThinHistory), and calls `another(generation)` after each; stops when
    // it returns false, after one generation at the least. Then the field's
    // current cells are the last generation and its mirror is in line.
    // The packed game is built afresh from the field's current cells when
    // the field is not the last call's, has other counters or cells than the
    // last call left (an edit in between), or after Forget. Returns the generations computed.
    // Throws std::bad_alloc when the memory can't be had, with the field's cells and counters those
    // of the last generation recorded.
    template <typename Another>
    unsigned Run(CPlayfield& field, CParallelExecutor* pool, Another another)
    {
        Adopt(field);
        unsigned done = 0;
        // Written back even when the history can't grow.
        struct CWriteBack
        {
            CBitGameRun& run;
            CPlayfield& field;
            CParallelExecutor* pool;
            ~CWriteBack() { run.WriteBack(field, pool); }
        } writeBack{*this, field, pool};
        for (;;)
        {
            ReserveHistory(field);
            const CBitGeneration generation =
                pool != nullptr ? m_pGame->Step(*pool) : m_pGame->Step();
            RecordStep(field, generation.nPopulation);
            field.ThinHistory();
            ++done;
            if (!another(generation))
                break;
        }
        return done;
    }

    // The field was changed other than by Run (an edit, a load, a new game):
    // the next Run packs it afresh.
    void Forget() { m_pGame.reset(); }

private:
    // Packs `field` unless the kept game is its current generation.
    void Adopt(const CPlayfield& field);
    void WriteBack(CPlayfield& field, CParallelExecutor* pool);

    std::unique_ptr<CBitGame> m_pGame;
    const CPlayfield* m_pField = nullptr;
    std::int32_t m_nGeneration = 0;
    std::uint32_t m_nPopulation = 0;
    std::uint64_t m_nFingerprint = 0; // of the cells last written back
};
