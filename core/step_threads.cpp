/*
 * Runs numbered bands on waiting workers and the calling thread. Run publishes a round under the
 * mutex, and the threads then claim bands from one atomic counter without locking. Run returns
 * only after each worker has checked out through m_nBusy.
 */
#include "core/step_threads.h"

#include <algorithm>

CStepThreads::CStepThreads(unsigned threads)
{
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    m_workers.reserve(threads - 1);
    for (unsigned i = 1; i < threads; ++i)
        m_workers.emplace_back([this] { WorkerLoop(); });
}

CStepThreads::~CStepThreads()
{
    {
        // Without the lock, the notification could fall between a worker's check of m_bStop and
        // its sleep, and join would hang.
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    m_wake.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
}

void CStepThreads::TakeBands()
{
    // With 3 bands and 2 threads, claims 0, 1 and 2 run the body; claims 3 and 4 end the loops.
    for (unsigned band = m_nNextBand++; band < m_nBands; band = m_nNextBand++)
        (*m_pBody)(band);
}

void CStepThreads::Run(unsigned bands, const std::function<void(unsigned)>& body)
{
    if (m_workers.empty() || bands <= 1)
    {
        for (unsigned band = 0; band < bands; ++band)
            body(band);
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_pBody = &body;
        m_nBands = bands;
        m_nNextBand = 0;
        // Counts workers, not bands: even one that wakes too late for a band must check out before
        // the next round rewrites these fields.
        m_nBusy = unsigned(m_workers.size());
        ++m_nRound;
    }
    m_wake.notify_all();
    TakeBands();
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [this] { return m_nBusy == 0; });
    m_pBody = nullptr;
}

void CStepThreads::WorkerLoop()
{
    std::uint64_t round = 0;
    for (;;)
    {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [&] { return m_bStop || m_nRound != round; });
            if (m_bStop)
                return;
            round = m_nRound;
        }
        TakeBands();
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (--m_nBusy == 0)
            m_done.notify_one();
    }
}
