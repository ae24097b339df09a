// The engine of "as fast as possible": computes generations one after another
// on the packed game (core/bit_game.h) on the step threads, reports each to
// the caller, who says whether another follows, and rebuilds the cells of
// the last one.
//
// Pure C++: no window, no Qt.
#pragma once

#include "core/bit_game.h"

#include <cstdint>
#include <functional>
#include <memory>

class CPlayfield;
class CParallelExecutor;

// One generation as the fastest mode reports it: its number, its population
// and the step's fading flag (the packed run's own report).
using CGenerationReport = CBitGeneration;

class CFlatOutStepper
{
public:
    CFlatOutStepper();
    ~CFlatOutStepper();
    CFlatOutStepper(const CFlatOutStepper&) = delete;
    CFlatOutStepper& operator=(const CFlatOutStepper&) = delete;

    // Threads of the step: 0 the program's executor (the default), 1 the
    // single-threaded step, more an executor of that many threads. Every
    // generation is the same.
    void SetThreads(unsigned threads);

    // Computes generations of `field` on the packed game, each recorded in
    // its counters and history, and calls `another` with each, in order;
    // stops when it returns false. At least one generation; returns how many.
    // At the end the field's current cells are the last generation, cell for
    // cell and state for state the one its step gives, and its bitmap mirror
    // is in line with them. With `batched` the generations are computed a few
    // at a time and `another` hears of each batch's after it, the run
    // stopping after the batch in which it said no: for a caller that acts
    // on no generation before the next is computed. The packed game is kept
    // from one call to the next while the field stays as the last call left
    // it; any change in between (an edit, another field) is packed afresh.
    unsigned Run(CPlayfield& field, const std::function<bool(const CGenerationReport&)>& another,
                 bool batched = false);

private:
    // The executor of the step, or null for the single-threaded step.
    CParallelExecutor* Executor();

    unsigned m_nThreads = 0;
    // An executor of m_nThreads threads, started on first use.
    std::unique_ptr<CParallelExecutor> m_pOwnExecutor;
    CBitGameRun m_run;
};
