// The generation step on several threads: the interior rows of the field are
// cut into bands that a small pool of worker threads and the calling thread
// compute together. Every generation is the one CPlayfield::Step computes:
// the same next cells, population, fading flag, counters and history (each
// cell's next state depends only on the current generation, and the counts
// are sums).
//
// The view uses it while running "as fast as possible"; everywhere else the
// single-threaded Step serves.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class CPlayfield;

class CStepThreads
{
public:
    // A pool that computes with `threads` threads, the caller's included
    // (0 means one per processor the system reports); at least 1.
    explicit CStepThreads(unsigned threads);
    // Stops and joins the workers.
    ~CStepThreads();
    CStepThreads(const CStepThreads&) = delete;
    CStepThreads& operator=(const CStepThreads&) = delete;

    // Threads that compute, the caller's included.
    [[nodiscard]] unsigned Count() const { return unsigned(m_workers.size()) + 1; }

    // Calls body(b) once for every b in [0, bands), spread over the workers
    // and the calling thread; returns when every call has returned. Calls
    // from one thread at a time; body must not throw.
    void Run(unsigned bands, const std::function<void(unsigned)>& body);

private:
    void WorkerLoop();
    // Takes bands of the current round until none is left.
    void TakeBands();

    std::vector<std::thread> m_workers;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    const std::function<void(unsigned)>* m_pBody = nullptr;
    unsigned m_nBands = 0;
    std::atomic<unsigned> m_nNextBand{0};
    unsigned m_nBusy = 0;
    std::uint64_t m_nRound = 0;
    bool m_bStop = false;
};

// CPlayfield::Step computed by `threads`: the same result in every respect.
bool StepInParallel(CPlayfield& field, CStepThreads& threads);
