// The engine of "as fast as possible": computes generations one after another
// on the step threads, each made the current one, and reports each to the
// caller, who says whether another follows.
//
// Pure C++: no window, no Qt.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class CPlayfield;
class CParallelExecutor;

// One generation as the fastest mode reports it: its number, its population
// and the step's fading flag.
struct CGenerationReport
{
    std::int32_t nGeneration = 0;
    std::uint32_t nPopulation = 0;
    bool bFading = true;
};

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

    // Computes generations of `field`, each swapped in to be the current one
    // with its counters and history, and calls `another` with each; stops
    // when it returns false. At least one generation; returns how many. The
    // field's bitmap mirror is brought in line with its cells at the end.
    unsigned Run(CPlayfield& field, const std::function<bool(const CGenerationReport&)>& another);

private:
    // The executor of the step, or null for the single-threaded step.
    CParallelExecutor* Executor();

    unsigned m_nThreads = 0;
    // An executor of m_nThreads threads, started on first use.
    std::unique_ptr<CParallelExecutor> m_pOwnExecutor;
};
