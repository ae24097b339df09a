// The fastest mode's stepper against the byte step: every generation
// reported with its number, population and fading flag, one at a time and in
// batches, over calls cut short at any generation, and the field's cells,
// counters and history those of the game stepped on bytes.
#include "game/flat_out_stepper.h"

#include "core/playfield.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace
{

// The same seed gives the same field, so two calls make a pair of equal games. The generator's
// state lives inside the lambda, hence mutable.
std::unique_ptr<CPlayfield> Soup(std::uint32_t seed)
{
    auto field = std::make_unique<CPlayfield>(130, 70, true);
    field->Seed(0, [state = seed]() mutable { return state = state * 1664525u + 1013904223u; });
    return field;
}

// The reference game is stepped inside the report callback, one generation per report, so a
// skipped, repeated or reordered generation shows at once as a wrong number.
TEST(FlatOutStepperTest, ReportsEveryGenerationOfTheByteGame_OneAtATimeAndInBatches)
{
    for (const bool batched : {false, true})
    {
        for (const unsigned threads : {1u, 3u})
        {
            const std::string what = std::string(batched ? "batched" : "one at a time") + ", " +
                                     std::to_string(threads) + " threads";
            CFlatOutStepper stepper;
            stepper.SetThreads(threads);
            const auto field = Soup(7);
            const auto reference = Soup(7);
            for (int call = 0; call < 40; ++call)
            {
                // Call 0 stops after at most 1 report, call 12 after 13, then the lengths start
                // over at 1. Returning false ends the run, also in the middle of a batch; the
                // field must then stand at the last generation reported, which the check of
                // m_nGeneration below holds it to.
                int left = 1 + call % 13;
                const unsigned done = stepper.Run(
                    *field,
                    [&](const CGenerationReport& report)
                    {
                        const bool fading = reference->Step();
                        reference->UpdateBitmap();
                        reference->SwapGenerations();
                        EXPECT_EQ(report.nGeneration, reference->m_nGeneration) << what;
                        EXPECT_EQ(report.nPopulation, reference->m_nPopulation) << what;
                        EXPECT_EQ(report.bFading, fading) << what;
                        return --left > 0;
                    },
                    batched);
                ASSERT_GE(done, 1u) << what;
                ASSERT_EQ(field->m_nGeneration, reference->m_nGeneration) << what;
                // EXPECT failures in the callback do not stop the test, so it ends here after the
                // first bad call instead of repeating them for the remaining ones.
                if (HasFailure())
                    return;
            }
            for (int y = 0; y < field->m_nHeight; ++y)
                for (int x = 0; x < field->m_nWidth; ++x)
                {
                    ASSERT_EQ(field->m_current[y][x], reference->m_current[y][x])
                        << what << ", cell " << x << ", " << y;
                    ASSERT_EQ(field->m_bitmapRows[y][x], reference->m_bitmapRows[y][x])
                        << what << ", pixel " << x << ", " << y;
                }
            EXPECT_EQ(field->m_history, reference->m_history) << what;
            EXPECT_EQ(field->m_nMaxPopulation, reference->m_nMaxPopulation) << what;
        }
    }
}

} // namespace
