// The threads the pattern code shares for large texts and fields: one
// CStepPool of a thread per usable core (at most kMaxPatternThreads), started
// the first time it is wanted and kept for the process.
//
//     const CPatternThreads threads;   // takes the pool, when free
//     if (threads.GetPool() != nullptr)
//         ... threads.GetPool()->Run(...) ...
//     else
//         ... on this thread ...
#pragma once

#include <mutex>

class CStepPool;

// The most threads the shared pool runs, the caller's included: past this
// the reads wait on memory, not on the threads.
constexpr int kMaxPatternThreads = 16;

// The shared pool, held by one thread at a time for as long as this lives.
class CPatternThreads
{
public:
    // Takes the pool unless another thread holds it, the machine has one
    // usable core, or its threads can't be started; GetPool() is then null
    // and the caller works on its own thread.
    CPatternThreads();
    CPatternThreads(const CPatternThreads&) = delete;
    CPatternThreads& operator=(const CPatternThreads&) = delete;

    [[nodiscard]] CStepPool* GetPool() const { return m_pPool; }

private:
    std::unique_lock<std::mutex> m_lock;
    CStepPool* m_pPool = nullptr;
};
