// The step on several threads against the single-threaded step: every byte,
// the population, the flag, the counters and the history, generation after
// generation, for 1 ... 8 threads, on random fields of edge shapes and sizes,
// once per interior kernel.
#include "core/step_pool.h"

#include "core_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace core_test;

namespace
{

// Two fields in the same random state, one stepped by Step(), the other by
// `step`, compared after each of `generations` generations.
template <typename StepFunction>
void CheckAgainstSingleThread(const Shape& shape, int generations, std::uint32_t seed,
                              StepFunction step, const char* what)
{
    const int w = shape.width;
    const int h = shape.height;
    CPlayfield expected(w, h, false);
    CPlayfield actual(w, h, false);
    FillRandom(expected, seed);
    FillRandom(actual, seed);
    for (int generation = 1; generation <= generations; ++generation)
    {
        const bool expectedFading = expected.Step();
        const bool actualFading = step(actual);
        ASSERT_EQ(Snapshot(actual.m_next, w, h), Snapshot(expected.m_next, w, h))
            << shape << " " << what << " generation " << generation;
        ASSERT_EQ(actualFading, expectedFading) << shape << " " << what << " gen " << generation;
        ASSERT_EQ(actual.m_nPopulation, expected.m_nPopulation) << shape << " " << what;
        ASSERT_EQ(actual.m_nGeneration, expected.m_nGeneration) << shape << " " << what;
        ASSERT_EQ(actual.m_nMaxPopulation, expected.m_nMaxPopulation) << shape << " " << what;
        ASSERT_EQ(actual.m_history, expected.m_history) << shape << " " << what;
        expected.SwapGenerations();
        actual.SwapGenerations();
    }
}

class StepPoolTest : public KernelTest
{
};

// Bands forced onto small fields, so that band boundaries fall next to a
// border row, between two rows, or leave a band empty (more bands than rows);
// also more bands than threads.
TEST_P(StepPoolTest, EdgeShapesInAnyNumberOfBands_MatchTheSingleThreadedStep)
{
    const std::vector<Shape> shapes = {
        {1, 1},   {1, 9},  {9, 1},  {2, 2},   {3, 3},   {2, 7},   {7, 2},   {1, 300},
        {300, 1}, {33, 5}, {5, 33}, {34, 70}, {7, 400}, {400, 7}, {97, 61}, {1030, 9},
    };
    for (int threads = 1; threads <= 8; ++threads)
    {
        CParallelExecutor pool(threads);
        ASSERT_EQ(pool.GetThreadCount(), threads);
        for (const Shape& shape : shapes)
        {
            CheckAgainstSingleThread(
                shape, 12, static_cast<std::uint32_t>(shape.width * 1000 + shape.height),
                [&](CPlayfield& field) { return StepInBands(field, pool, 3 * threads - 1); },
                "bands");
            if (HasFatalFailure())
                return;
        }
    }
}

// Fields large enough for Step to cut them by itself.
TEST_P(StepPoolTest, LargeFieldsCutByStep_MatchTheSingleThreadedStep)
{
    for (int threads : {2, 3, 8})
    {
        CParallelExecutor pool(threads);
        for (const Shape& shape : {Shape{700, 500}, Shape{2500, 60}, Shape{40, 2500}})
        {
            CPlayfield probe(shape.width, shape.height, false);
            EXPECT_GT(StepBandCount(probe, threads), 1) << shape;
            CheckAgainstSingleThread(
                shape, 6, 7u + static_cast<std::uint32_t>(threads),
                [&](CPlayfield& field) { return Step(field, pool); }, "Step");
            if (HasFatalFailure())
                return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, StepPoolTest, ::testing::ValuesIn(AvailableKernels()),
                         KernelName);

TEST(StepBandCountTest, SmallFieldsStayInOneBand_LargeOnesTakeSeveralPerThread)
{
    CPlayfield small(60, 40, false);
    CPlayfield empty(0, 0, false);
    CPlayfield large(2500, 2500, false);
    CPlayfield justTwo(static_cast<int>(kMinStepBandCells), 2, false);
    EXPECT_EQ(StepBandCount(small, 8), 1);
    EXPECT_EQ(StepBandCount(empty, 8), 1);
    EXPECT_EQ(StepBandCount(large, 8), 8 * kStepBandsPerThread);
    EXPECT_EQ(StepBandCount(large, 1), 1);
    EXPECT_EQ(StepBandCount(large, kMaxExecutorThreads), 2500 * 2500 / kMinStepBandCells);
    EXPECT_EQ(StepBandCount(justTwo, 8), 2);
}

} // namespace
