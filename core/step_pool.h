// The generation step on several threads, for long runs and the fastest
// animation speed.
//
//     CStepPool pool;             // once: one thread per core, kept waiting
//     ...
//     Step(*playfield, pool);     // in place of playfield->Step()
//     playfield->SwapGenerations();
//
// Step(field, pool) gives exactly what field.Step() gives: every byte of
// m_next, the population, the generation counter, the maximum, the history
// and the fading flag. It cuts the rows into a few bands per thread, which the
// threads (the calling one among them) take one after another, so that a
// thread the system keeps waiting holds up only the band it is in; it returns
// when every band is done. Fields too small to be worth the hand-over (fewer
// than kMinStepBandCells cells per band) take fewer bands, down to the plain
// single-threaded Step.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class CPlayfield;

// The most threads a pool runs, the calling one included.
constexpr int kMaxStepThreads = 64;
// The most bands a generation is cut into, and how many per thread.
constexpr int kMaxStepBands = 256;
constexpr int kStepBandsPerThread = 4;
// The fewest cells a band is given.
constexpr std::int64_t kMinStepBandCells = 32768;

// A set of worker threads that wait, between generations, for the next band
// of work: for a short while by polling (a generation follows the last one
// within microseconds in a long run), then asleep. One thread at a time may
// use a pool.
class CStepPool
{
public:
    // A pool of threadCount threads, the caller's included (so threadCount - 1
    // workers are started); 0 means UsableCoreCount(). Capped to 1 ...
    // kMaxStepThreads.
    // Throws std::system_error when a thread can't be started.
    explicit CStepPool(int threadCount = 0);
    // Stops and joins the workers.
    ~CStepPool();
    CStepPool(const CStepPool&) = delete;
    CStepPool& operator=(const CStepPool&) = delete;

    [[nodiscard]] int GetThreadCount() const { return static_cast<int>(m_workers.size()) + 1; }

    // Calls job(context, i) once for each i = 0 ... count - 1 (count capped
    // to 1 ... kMaxStepBands), on this thread and the workers, whichever is
    // free first, and returns when every call has returned. The job must not
    // throw.
    void Run(int count, void (*job)(void* context, int index), void* context);

private:
    void WorkerLoop();
    // Runs calls of `round` while any is left unclaimed.
    void RunCalls(std::uint32_t round);

    // Wakes the sleepers after m_nTicket or m_bStopping changed.
    void WakeWorkers();

    std::vector<std::thread> m_workers;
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
// least 1; UsableCoreCount() where that count is not to be had. A step that waits for its slowest
// band gains nothing from a thread that must share its core.
[[nodiscard]] int IdleCoreCount();

// The next generation of `field` computed on the pool's threads, with the
// result and effects of field.Step().
bool Step(CPlayfield& field, CStepPool& pool);

// The number of bands Step cuts `field` into on a pool of threadCount threads.
[[nodiscard]] int StepBandCount(const CPlayfield& field, int threadCount);

// Step with `bands` bands whatever the field's size (capped to
// kMaxStepBands; 1 or less is field.Step()), for the tests of small fields.
bool StepInBands(CPlayfield& field, CStepPool& pool, int bands);
