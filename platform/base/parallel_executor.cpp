#include "platform/base/parallel_executor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <system_error>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

namespace
{

// How long a waiting thread polls before it sleeps: about one generation of
// the largest field on one thread, so that in a run of generations the
// workers never sleep, and an idle pool soon stops using the processor.
constexpr auto kPollBeforeSleep = std::chrono::microseconds(500);
// Polls between two looks at the clock.
constexpr int kPollsPerClockRead = 64;

inline void PausePolling()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Polls `done` for up to kPollBeforeSleep; whether it came true.
template <typename Predicate> bool PollFor(Predicate done)
{
    const auto deadline = std::chrono::steady_clock::now() + kPollBeforeSleep;
    for (;;)
    {
        for (int i = 0; i < kPollsPerClockRead; ++i)
        {
            if (done())
                return true;
            PausePolling();
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return done();
        // On a busy machine the thread that holds up the round may be
        // waiting for this core.
        std::this_thread::yield();
    }
}

constexpr std::uint32_t TicketRound(std::uint64_t ticket)
{
    return static_cast<std::uint32_t>(ticket >> 32);
}

constexpr std::uint32_t TicketCount(std::uint64_t ticket)
{
    return static_cast<std::uint32_t>(ticket >> 16) & 0xFFFFu;
}

constexpr std::uint32_t TicketNext(std::uint64_t ticket)
{
    return static_cast<std::uint32_t>(ticket) & 0xFFFFu;
}

} // namespace

int UsableCoreCount()
{
#ifdef __linux__
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) == 0)
        return std::max(1, CPU_COUNT(&cores));
#endif
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

int IdleCoreCount()
{
    const int cores = UsableCoreCount();
#ifdef __linux__
    // "0.50 0.40 0.30 3/812 4711": runnable / all threads, then the last id;
    // the runnable ones include the thread that reads.
    if (FILE* loadavg = std::fopen("/proc/loadavg", "r"); loadavg != nullptr)
    {
        double averages[3];
        int running = 0;
        int threads = 0;
        const int read = std::fscanf(loadavg, "%lf %lf %lf %d/%d", &averages[0], &averages[1],
                                     &averages[2], &running, &threads);
        std::fclose(loadavg);
        // The count of this moment jumps with every short-lived process; the
        // last minute's average smooths it, and the smaller of the two counts.
        if (read == 5 && running >= 1)
        {
            const int busy = std::min(running - 1, static_cast<int>(std::lround(averages[0])));
            return std::clamp(cores - busy, 1, cores);
        }
    }
#endif
    return cores;
}

CParallelExecutor::CParallelExecutor(int threadCount)
{
    if (threadCount <= 0)
        threadCount = UsableCoreCount();
    threadCount = std::clamp(threadCount, 1, kMaxExecutorThreads);
    m_workers.reserve(static_cast<std::size_t>(threadCount - 1));
    try
    {
        for (int i = 1; i < threadCount; ++i)
            m_workers.emplace_back([this] { WorkerLoop(); });
    }
    catch (...)
    {
        // The destructor won't run: stop the workers that did start.
        m_bStopping.store(true);
        WakeWorkers(kMaxExecutorThreads);
        for (std::thread& worker : m_workers)
            worker.join();
        throw;
    }
}

CParallelExecutor& CParallelExecutor::Shared()
{
    static CParallelExecutor& shared = []() -> CParallelExecutor&
    {
        try
        {
            static CParallelExecutor sized(IdleCoreCount());
            return sized;
        }
        catch (const std::system_error&)
        {
            // No worker to be had: the callers' threads alone.
            static CParallelExecutor alone(1);
            return alone;
        }
    }();
    return shared;
}

CParallelExecutor::~CParallelExecutor()
{
    m_bStopping.store(true);
    WakeWorkers(kMaxExecutorThreads);
    for (std::thread& worker : m_workers)
        worker.join();
}

void CParallelExecutor::WakeWorkers(int count)
{
    // Taking the lock orders the change before a sleeper's test of it.
    {
        const std::lock_guard lock(m_mutex);
    }
    if (count >= static_cast<int>(m_workers.size()))
    {
        m_workReady.notify_all();
        return;
    }
    // A worker left asleep finds the round over when it next wakes; the
    // caller makes the calls that no worker takes.
    for (int i = 0; i < count; ++i)
        m_workReady.notify_one();
}

void CParallelExecutor::Run(int count, void (*job)(void* context, int index), void* context)
{
    count = std::clamp(count, 1, kMaxExecutorCalls);
    if (m_workers.empty() || count == 1 || m_bBusy.exchange(true, std::memory_order_acquire))
    {
        for (int i = 0; i < count; ++i)
            job(context, i);
        return;
    }
    m_pJob = job;
    m_pContext = context;
    m_nPending.store(count, std::memory_order_relaxed);
    const std::uint32_t round = TicketRound(m_nTicket.load(std::memory_order_relaxed)) + 1;
    m_nTicket.store(std::uint64_t{round} << 32 | std::uint64_t(count) << 16,
                    std::memory_order_release);
    WakeWorkers(count - 1);
    RunCalls(round);
    auto done = [this] { return m_nPending.load(std::memory_order_acquire) == 0; };
    if (!PollFor(done))
    {
        std::unique_lock lock(m_mutex);
        m_workDone.wait(lock, done);
    }
    m_bBusy.store(false, std::memory_order_release);
}

void CParallelExecutor::RunCalls(std::uint32_t round)
{
    std::uint64_t ticket = m_nTicket.load(std::memory_order_acquire);
    for (;;)
    {
        // A thread that woke late finds a later round, or none left to claim.
        if (TicketRound(ticket) != round || TicketNext(ticket) >= TicketCount(ticket))
            return;
        if (!m_nTicket.compare_exchange_weak(ticket, ticket + 1, std::memory_order_acq_rel,
                                             std::memory_order_acquire))
            continue;
        m_pJob(m_pContext, static_cast<int>(TicketNext(ticket)));
        if (m_nPending.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            {
                const std::lock_guard lock(m_mutex);
            }
            m_workDone.notify_one();
        }
        ticket = m_nTicket.load(std::memory_order_acquire);
    }
}

void CParallelExecutor::WorkerLoop()
{
    std::uint32_t seen = 0;
    auto ready = [&]
    {
        return m_bStopping.load(std::memory_order_relaxed) ||
               TicketRound(m_nTicket.load(std::memory_order_acquire)) != seen;
    };
    for (;;)
    {
        if (!PollFor(ready))
        {
            std::unique_lock lock(m_mutex);
            m_workReady.wait(lock, ready);
        }
        if (m_bStopping.load())
            return;
        seen = TicketRound(m_nTicket.load(std::memory_order_acquire));
        RunCalls(seen);
    }
}
