// The pattern code's shared pool.
#include "patterns/pattern_threads.h"

#include "core/step_pool.h"

#include <algorithm>
#include <memory>
#include <system_error>

namespace
{

std::mutex g_poolMutex;
std::unique_ptr<CStepPool> g_pPool; // guarded by g_poolMutex
bool g_bPoolTried = false;          // guarded by g_poolMutex

} // namespace

CPatternThreads::CPatternThreads() : m_lock(g_poolMutex, std::try_to_lock)
{
    if (!m_lock.owns_lock())
        return;
    if (!g_bPoolTried)
    {
        g_bPoolTried = true;
        const int threads = std::min(UsableCoreCount(), kMaxPatternThreads);
        if (threads > 1)
        {
            try
            {
                g_pPool = std::make_unique<CStepPool>(threads);
            }
            catch (const std::system_error&)
            {
                // No threads to be had: the work stays on its own thread.
            }
        }
    }
    m_pPool = g_pPool.get();
}
