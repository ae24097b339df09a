// The parallel step gives every generation the single-threaded step gives:
// random fields of many shapes (strips, tiny fields, fields of fewer rows
// than bands), many generations, several thread counts, each kernel.
#include "core/core_test_support.h"
#include "core/step_threads.h"

#include <gtest/gtest.h>

#include <random>

namespace
{

using core_test::AvailableKernels;
using core_test::KernelName;
using core_test::Snapshot;

// Puts the kernel under test in place for the length of one test. If it is refused, the assertion
// in SetUp keeps the test body from running, and TearDown resets the choice in either case.
class StepThreadsTest : public ::testing::TestWithParam<CStepKernel>
{
protected:
    void SetUp() override { ASSERT_TRUE(SetStepKernelForTesting(GetParam())); }
    void TearDown() override { SetStepKernelForTesting(std::nullopt); }
};

// Two copies of one random field with every state in it.
void FillTwins(CPlayfield& a, CPlayfield& b, unsigned seed)
{
    // The generator is seeded by the caller, so a failing shape gives the same field again on the
    // next run.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> state(0, 25);
    for (int y = 0; y < a.m_nHeight; ++y)
        for (int x = 0; x < a.m_nWidth; ++x)
        {
            // Mostly alive or empty, so that the field lives for a while.
            const int r = state(random);
            // Of the 26 equally likely values, 8 give a live cell and 12 an empty one. The values
            // 20 to 25 are used as the state itself, so r = 22 plants state 22.
            const CellState s = r < 8 ? kCellAlive : r < 20 ? kCellEmpty : CellState(r);
            a.m_current[y][x] = s;
            b.m_current[y][x] = s;
        }
    // Seed has to come after the cells are written, because with -1 it draws nothing and records
    // the population it finds as generation 0.
    a.Seed(-1);
    b.Seed(-1);
}

TEST_P(StepThreadsTest, EveryGenerationEqualsTheSingleThreadedStep)
{
    struct Shape
    {
        int width, height;
    };
    const Shape shapes[] = {{1, 1},   {1, 50},  {50, 1},  {2, 2},   {3, 3},    {37, 17},
                            {64, 64}, {97, 33}, {300, 5}, {5, 300}, {257, 190}};
    // The shapes are repeated with one pool per thread count, so the pool is also used again for
    // fields of changing size. With 8 threads, 300 x 5 has fewer rows than threads.
    for (const unsigned threads : {1u, 2u, 3u, 8u})
    {
        CStepThreads pool(threads);
        ASSERT_EQ(pool.Count(), threads);
        for (const Shape& shape : shapes)
        {
            CPlayfield serial(shape.width, shape.height, false);
            CPlayfield parallel(shape.width, shape.height, false);
            // The seed depends on the shape alone, for example 37 x 17 gives 37017, so all thread
            // counts and kernels start from the same field.
            FillTwins(serial, parallel, unsigned(shape.width * 1000 + shape.height));
            for (int g = 0; g < 40; ++g)
            {
                const bool fadingSerial = serial.Step();
                const bool fadingParallel = StepInParallel(parallel, pool);
                // A difference would carry on into the generations after it, so the test ends at
                // the first one.
                ASSERT_EQ(fadingParallel, fadingSerial)
                    << shape.width << "x" << shape.height << " generation " << g;
                // The new generation is in `m_next` until the swap, so it must be compared here.
                ASSERT_EQ(Snapshot(parallel.m_next, shape.width, shape.height),
                          Snapshot(serial.m_next, shape.width, shape.height))
                    << shape.width << "x" << shape.height << " threads " << threads
                    << " generation " << g;
                serial.SwapGenerations();
                parallel.SwapGenerations();
            }
            EXPECT_EQ(parallel.m_nPopulation, serial.m_nPopulation);
            EXPECT_EQ(parallel.m_nMaxPopulation, serial.m_nMaxPopulation);
            EXPECT_EQ(parallel.m_nGeneration, serial.m_nGeneration);
            EXPECT_EQ(parallel.m_history, serial.m_history);
        }
    }
}

TEST_P(StepThreadsTest, EmptyFieldCountsTheGeneration)
{
    // With no rows there is nothing to share among the four threads, yet the step must return and
    // be recorded: one history entry from Seed, one from the step.
    CStepThreads pool(4);
    CPlayfield field(0, 0, false);
    field.Seed(-1);
    EXPECT_FALSE(StepInParallel(field, pool));
    EXPECT_EQ(field.m_nGeneration, 1);
    EXPECT_EQ(field.m_history.size(), 2u);
}

TEST(StepThreadsPoolTest, RunCallsEveryBandOnce_RoundAfterRound)
{
    // Asking for 0 threads must still give a pool that can work.
    CStepThreads pool(0);
    EXPECT_GE(pool.Count(), 1u);
    for (unsigned bands : {0u, 1u, 2u, 7u, 64u})
        for (int round = 0; round < 20; ++round)
        {
            // Atomics can be neither copied nor moved, so the vector is made in its final size.
            // The counters start at zero.
            std::vector<std::atomic<int>> calls(bands);
            // The counters are read right after Run, so this also requires Run to return only when
            // its last band is done. With 0 bands it must return without a call.
            pool.Run(bands, [&](unsigned b) { ++calls[b]; });
            for (unsigned b = 0; b < bands; ++b)
                ASSERT_EQ(calls[b].load(), 1) << "band " << b << " of " << bands;
        }
}

INSTANTIATE_TEST_SUITE_P(Kernels, StepThreadsTest, ::testing::ValuesIn(AvailableKernels()),
                         KernelName);

} // namespace
