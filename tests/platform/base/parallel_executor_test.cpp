// The program's parallel executor: its size, each call made exactly once per
// run, and runs that overlap (from two threads, or from inside a call)
// making their calls on their own threads.
#include "platform/base/parallel_executor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace
{

TEST(ParallelExecutor, Size_ZeroIsOnePerUsableCore_CappedAndAtLeastOne_SharedByTheIdleCores)
{
    const int cores = UsableCoreCount();
    EXPECT_GE(cores, 1);
    EXPECT_LE(cores, static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    EXPECT_GE(IdleCoreCount(), 1);
    EXPECT_LE(IdleCoreCount(), cores);
    const std::pair<int, int> sizes[] = {
        {0, std::min(cores, kMaxExecutorThreads)},
        {-3, std::min(cores, kMaxExecutorThreads)},
        {1, 1},
        {3, 3},
        {1000, kMaxExecutorThreads},
    };
    for (const auto& [asked, threads] : sizes)
        EXPECT_EQ(CParallelExecutor(asked).GetThreadCount(), threads) << asked;
    // Sized once: the same executor, of at least one thread, every time.
    CParallelExecutor& shared = CParallelExecutor::Shared();
    EXPECT_EQ(&CParallelExecutor::Shared(), &shared);
    EXPECT_GE(shared.GetThreadCount(), 1);
    EXPECT_LE(shared.GetThreadCount(), std::min(cores, kMaxExecutorThreads));
}

// How many times each index was called, and how many calls ran on the
// thread that asked for the run.
struct CCallCounts
{
    static constexpr int kMostCalls = 23;
    std::atomic<int> calls[kMostCalls] = {};
    std::atomic<int> onCaller{0};
    std::thread::id caller = std::this_thread::get_id();

    static void Count(void* context, int index)
    {
        auto& counts = *static_cast<CCallCounts*>(context);
        counts.calls[index].fetch_add(1);
        if (std::this_thread::get_id() == counts.caller)
            counts.onCaller.fetch_add(1);
    }

    [[nodiscard]] bool EachOnce(int count) const
    {
        for (int i = 0; i < kMostCalls; ++i)
            if (calls[i].load() != (i < count ? 1 : 0))
                return false;
        return true;
    }
};

// Many rounds of many sizes in a row, fewer and more calls than threads:
// each call runs exactly once per round, and Run returns only after all of
// them; an executor of one thread runs them all on the caller.
TEST(ParallelExecutor, Run_CallsEachIndexOncePerRound)
{
    for (int threads : {1, 5})
    {
        CParallelExecutor executor(threads);
        for (int round = 0; round < 3000; ++round)
        {
            const int count = 1 + round % CCallCounts::kMostCalls;
            CCallCounts counts;
            executor.Run(count, &CCallCounts::Count, &counts);
            ASSERT_TRUE(counts.EachOnce(count)) << threads << " threads, round " << round;
            if (threads == 1)
            {
                ASSERT_EQ(counts.onCaller.load(), count);
            }
        }
    }
}

// Two threads running on one executor at once, and a call that runs on the
// executor it is a call of: every call of every run is made exactly once,
// those of a run that found the executor busy on its own thread.
TEST(ParallelExecutor, OverlappingRuns_FromTwoThreadsAndFromInsideACall_EachCallOnce)
{
    CParallelExecutor executor(4);
    auto runs = [&executor](int rounds)
    {
        for (int round = 0; round < rounds; ++round)
        {
            const int count = 1 + round % CCallCounts::kMostCalls;
            CCallCounts counts;
            executor.Run(count, &CCallCounts::Count, &counts);
            if (!counts.EachOnce(count))
                return false;
        }
        return true;
    };
    bool otherOk = false;
    std::thread other([&] { otherOk = runs(2000); });
    const bool thisOk = runs(2000);
    other.join();
    EXPECT_TRUE(thisOk);
    EXPECT_TRUE(otherOk);

    struct CNested
    {
        CParallelExecutor* pExecutor = nullptr;
        CCallCounts inner[8];
    } nested;
    nested.pExecutor = &executor;
    auto outer = [&nested](int index)
    {
        CCallCounts& inner = nested.inner[index];
        inner.caller = std::this_thread::get_id();
        nested.pExecutor->Run(5, &CCallCounts::Count, &inner);
    };
    executor.RunEach(8, outer);
    for (const CCallCounts& inner : nested.inner)
    {
        EXPECT_TRUE(inner.EachOnce(5));
        EXPECT_EQ(inner.onCaller.load(), 5);
    }
}

} // namespace
