// The "as fast as possible" engine over the step threads.
#include "game/flat_out_stepper.h"

#include "core/playfield.h"
#include "platform/base/parallel_executor.h"

#include <functional>
#include <system_error>

// Defined here, where CParallelExecutor is complete; the header only declares it, and the
// unique_ptr must be able to delete it.
CFlatOutStepper::CFlatOutStepper() = default;
CFlatOutStepper::~CFlatOutStepper() = default;

void CFlatOutStepper::SetThreads(unsigned threads)
{
    m_nThreads = threads;
    // The old executor has the old thread count; Executor starts another when needed.
    m_pOwnExecutor.reset();
}

CParallelExecutor* CFlatOutStepper::Executor()
{
    if (m_nThreads == 0)
        return &CParallelExecutor::Shared();
    if (m_nThreads > 1 && !m_pOwnExecutor)
    {
        try
        {
            m_pOwnExecutor = std::make_unique<CParallelExecutor>(int(m_nThreads));
        }
        catch (const std::system_error&)
        {
            // No thread could be started: the caller's alone.
            m_nThreads = 1;
        }
    }
    // Null for one thread, including after a failed start, which is not retried until SetThreads
    // is called again.
    return m_pOwnExecutor.get();
}

unsigned CFlatOutStepper::Run(CPlayfield& field,
                              const std::function<bool(const CGenerationReport&)>& another,
                              bool batched)
{
    // Passed by reference, so the caller's function is not copied.
    return m_run.Run(field, Executor(), std::cref(another),
                     batched ? CBitGame::kPassGenerations : 1);
}
