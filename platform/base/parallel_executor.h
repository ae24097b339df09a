// The one set of worker threads every parallel loop of the program runs on:
// the generation step's bands, the packed engine's bands, the pattern
// readers' and the stamp's bands, the image target's row bands.
//
//     CParallelExecutor& executor = CParallelExecutor::Shared();
//     executor.Run(bands, BandJob, &context);   // BandJob(&context, 0 ... bands - 1)
//
// Run cuts nothing itself: the caller says how many calls, and the executor's
// threads (the calling one among them) take them one after another, so that a
// thread the system keeps waiting holds up only the call it is in. Between two
// runs the workers wait for a short while by polling (a generation follows
// the last one within microseconds in a long run), then asleep.
//
// Shared() is sized once, the first time it is asked for, from the cores that
// no other work keeps busy; tests and benchmarks make executors of a given
// size of their own.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

// The most threads an executor runs, the calling one included.
constexpr int kMaxExecutorThreads = 64;
// The most calls one Run makes.
constexpr int kMaxExecutorCalls = 256;

class CParallelExecutor
{
public:
    // An executor of threadCount threads, the caller's included (so
    // threadCount - 1 workers are started); 0 or less means
    // UsableCoreCount(). Capped to kMaxExecutorThreads.
    // Throws std::system_error when a thread can't be started.
    explicit CParallelExecutor(int threadCount = 0);
    // Stops and joins the workers.
    ~CParallelExecutor();
    CParallelExecutor(const CParallelExecutor&) = delete;
    CParallelExecutor& operator=(const CParallelExecutor&) = delete;

    // The program's executor, of IdleCoreCount() threads as counted when it
    // is first asked for, kept for the process; of the calling thread alone
    // when no worker can be started.
    [[nodiscard]] static CParallelExecutor& Shared();

    [[nodiscard]] int GetThreadCount() const { return static_cast<int>(m_workers.size()) + 1; }

    // Calls job(context, i) once for each i = 0 ... count - 1 (count capped
    // to 1 ... kMaxExecutorCalls) and returns when every call has returned.
    // The job must not throw. Any thread may call Run: while a run is under
    // way (on another thread, or a call of this executor's asking for one),
    // a second one makes its calls on its own thread, one after another.
    void Run(int count, void (*job)(void* context, int index), void* context);

    // Run with a function object: function(i) for each i = 0 ... count - 1.
    template <typename Function> void RunEach(int count, Function& function)
    {
        Run(
            count, [](void* context, int index) { (*static_cast<Function*>(context))(index); },
            &function);
    }

private:
    void WorkerLoop();
    // Runs calls of `round` while any is left unclaimed.
    void RunCalls(std::uint32_t round);

    // Wakes `count` of the sleepers (all of them for count >= the workers)
    // after m_nTicket or m_bStopping changed.
    void WakeWorkers(int count);

    std::vector<std::thread> m_workers;
    // Whether a run is under way; a run that finds it set keeps to its thread.
    std::atomic<bool> m_bBusy{false};
    // The round's job, written before the round is published in m_nTicket
    // and read only by a thread that claimed one of its calls (the round
    // can't end, and the next one can't begin, before that call returns).
    void (*m_pJob)(void*, int) = nullptr;
    void* m_pContext = nullptr;
    // The round (bits 32 ... 63, raised for every Run), its call count (bits
    // 16 ... 31) and the next call to claim (bits 0 ... 15).
    std::atomic<std::uint64_t> m_nTicket{0};
    std::atomic<int> m_nPending{0}; // calls of the round not yet returned
    std::atomic<bool> m_bStopping{false};
    // Sleeping: workers on m_workReady, the caller on m_workDone.
    std::mutex m_mutex;
    std::condition_variable m_workReady;
    std::condition_variable m_workDone;
};

// The processor cores this process may run on (its affinity mask, so that
// taskset and container limits count), at least 1.
[[nodiscard]] int UsableCoreCount();

// The usable cores that no other work keeps busy: the usable ones less the
// other runnable threads the system counts (on Linux, the smaller of the
// running count and the last minute's load average in /proc/loadavg), at
// least 1; UsableCoreCount() where that count is not to be had. Work that
// waits for its slowest part gains nothing from a thread that must share its
// core.
[[nodiscard]] int IdleCoreCount();
