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
// or several generations in one sweep over the rows, their ages with them:
//
//     const std::uint32_t flags = game.StepPass(&pool, 13, populations);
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

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CParallelExecutor;

struct CBitGeneration
{
    // The generation's number, as CBitGameRun::Run reports it (0 elsewhere).
    std::int32_t nGeneration = 0;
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

    // Makes the next generation current: a pass of one generation.
    CBitGeneration Step();
    // The same on the pool's threads, in bands of rows.
    CBitGeneration Step(CParallelExecutor& pool);
    // Step with `bands` bands whatever the field's size (capped to 1 ...
    // the height and the most a pass takes), for the tests of small fields.
    CBitGeneration StepInBands(CParallelExecutor& pool, int bands);

    // Writes the current generation's byte states into the current cells of
    // `playfield`, which has this game's size, and sets its m_nPopulation;
    // on the pool's threads when one is given. The counters, the history,
    // the other generation buffer and a bitmap mirror are left alone.
    void WriteCells(CPlayfield& playfield, CParallelExecutor* pool = nullptr) const;

    // The next `generations` generations (1 ... kMaxPassGenerations) in
    // one sweep over the rows, on the pool's threads when one is given
    // (CBitLife::StepPassRows), each row's ages advanced by all of them right
    // after its last one: populations[j] gets the (j + 1)-th one's
    // population, bit j of the result its fading flag. With `held` the
    // pass's generations wait and the game stays as it was until KeepPass,
    // for a caller that may want fewer of them. Throws std::bad_alloc, with
    // the game as it was, when the memory for the pass can't be had.
    std::uint32_t StepPass(CParallelExecutor* pool, int generations, std::uint32_t* populations,
                           bool held = false);
    // Makes the first `generations` of the held pass current: all of them
    // as they were computed, or fewer computed again from the generation
    // the pass began at, on the same bands, their populations into
    // `populations`. Allocates nothing.
    void KeepPass(CParallelExecutor* pool, int generations, std::uint32_t* populations);
    // StepPass with `bands` bands whatever the field's size (capped to 1 ...
    // the height and the most a pass takes), for the tests of small fields.
    std::uint32_t StepPassInBands(CParallelExecutor& pool, int generations,
                                  std::uint32_t* populations, int bands, bool held = false);
    // For the band jobs: StepPass's rows first ... last - 1 with the
    // scratch rows of band `band`; returns their fading flags.
    std::uint32_t StepPassRows(std::int32_t first, std::int32_t last, std::uint32_t* populations,
                               int band);

    // The generations of a pass that finds its fading flags the quick way
    // for the most part: the batch of the fastest speed.
    static constexpr int kPassGenerations = CBitAges::kQuickFlagGenerations;

private:
    std::uint32_t StepPassBands(CParallelExecutor* pool, int generations,
                                std::uint32_t* populations, int bands, bool held);

    CBitLife m_life;
    CBitAges m_ages;
    // The rows each band of a pass keeps between its generations.
    std::vector<CBitPassScratch> m_passScratch;
    // A held pass: its ages, generations, bands and last population.
    CBitAges m_heldAges{0, 0};
    int m_nHeldGenerations = 0;
    int m_nHeldBands = 1;
    std::uint32_t m_nHeldPopulation = 0;
};

// The game of one playfield run on a CBitGame over many calls, as the fastest
// animation speed runs it: one call per frame, the packed state kept from
// one call to the next, the playfield's cells rebuilt at the end of each.
class CBitGameRun
{
public:
    // Computes generations of `field`, each recorded in its counters and
    // history as CPlayfield::Step records it (the history thinned by
    // ThinHistory), and calls `another(generation)` for each, in order; stops
    // when it returns false, after one generation at the least. The
    // generations are computed kPassGenerations at a time, in held passes
    // of which the run keeps those `another` heard of. With `batch` above 1
    // they are computed `batch` (at most kMaxPassGenerations) at a time and
    // `another` hears of them after each pass, all of them, the run
    // stopping after the pass in which it returned false: for a caller that
    // needs no generation's flag before the next one is computed. Then the
    // field's current cells are the last generation and its mirror is in
    // line. The packed game is built afresh from the field's current cells
    // when the field is not the last call's, has other counters, cells, rule
    // or topology than the last call left (an edit in between), or after
    // Forget. Returns the generations computed. Throws std::bad_alloc when
    // the memory can't be had, with the field's cells and counters those of
    // the last generation recorded.
    template <typename Another>
    unsigned Run(CPlayfield& field, CParallelExecutor* pool, Another another, int batch = 1)
    {
        Adopt(field, pool);
        unsigned done = 0;
        // Written back even when the history can't grow.
        struct CWriteBack
        {
            CBitGameRun& run;
            CPlayfield& field;
            CParallelExecutor* pool;
            ~CWriteBack() { run.WriteBack(field, pool); }
        } writeBack{*this, field, pool};
        std::array<std::uint32_t, kMaxPassGenerations> populations{};
        if (batch <= 1)
        {
            // A held pass of which `another` hears one generation at a
            // time; the run keeps as many as it heard of.
            constexpr int k = CBitGame::kPassGenerations;
            for (;;)
            {
                ReserveHistory(field, static_cast<std::size_t>(k));
                const std::uint32_t fading = m_pGame->StepPass(pool, k, populations.data(), true);
                int heard = 0;
                bool more = true;
                while (more && heard < k)
                {
                    RecordStep(field, populations[static_cast<std::size_t>(heard)]);
                    field.ThinHistory();
                    ++done;
                    more = another(CBitGeneration{field.m_nGeneration,
                                                  populations[static_cast<std::size_t>(heard)],
                                                  ((fading >> heard) & 1u) != 0});
                    ++heard;
                }
                m_pGame->KeepPass(pool, heard, populations.data());
                if (!more)
                    return done;
            }
        }
        batch = batch < kMaxPassGenerations ? batch : kMaxPassGenerations;
        for (bool more = true; more;)
        {
            ReserveHistory(field, static_cast<std::size_t>(batch));
            const std::uint32_t fading = m_pGame->StepPass(pool, batch, populations.data());
            for (int j = 0; j < batch; ++j)
            {
                RecordStep(field, populations[static_cast<std::size_t>(j)]);
                field.ThinHistory();
            }
            done += static_cast<unsigned>(batch);
            for (int j = 0; j < batch; ++j)
                more = another(CBitGeneration{field.m_nGeneration - batch + 1 + j,
                                              populations[static_cast<std::size_t>(j)],
                                              ((fading >> j) & 1u) != 0}) &&
                       more;
        }
        return done;
    }

    // The field was changed other than by Run (an edit, a load, a new game):
    // the next Run packs it afresh.
    void Forget() { m_pGame.reset(); }

private:
    // Packs `field` unless the kept game is its current generation.
    void Adopt(CPlayfield& field, CParallelExecutor* pool);
    void WriteBack(CPlayfield& field, CParallelExecutor* pool);

    std::unique_ptr<CBitGame> m_pGame;
    const CPlayfield* m_pField = nullptr;
    std::int32_t m_nGeneration = 0;
    std::uint32_t m_nPopulation = 0;
    std::uint64_t m_nFingerprint = 0; // of the cells last written back
};
