// The processor level every kernel choice asks: what this build and this
// processor run, and the one override the tests and benchmarks lower it with.
#include "platform/base/cpu_features.h"

#include <gtest/gtest.h>

namespace
{

TEST(CpuLevel, DetectedIsTheHighestTheBuildHasAndTheProcessorRuns_TheOverrideLowersIt)
{
    // Built with the same choices as the libraries.
    CCpuLevel expected = CCpuLevel::Portable;
#if BRIMORA_SSE2
    expected = CCpuLevel::Sse2;
#endif
#if BRIMORA_HAVE_AVX2_TARGET
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        expected = CCpuLevel::Avx2;
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
        __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl"))
        expected = CCpuLevel::Avx512;
    if (expected == CCpuLevel::Avx512 && __builtin_cpu_supports("avx512vbmi2") &&
        __builtin_cpu_supports("avx512vpopcntdq"))
        expected = CCpuLevel::Avx512Vbmi2;
#endif
#if defined(BRIMORA_PORTABLE)
    EXPECT_EQ(BRIMORA_SSE2, 0);
    EXPECT_EQ(BRIMORA_HAVE_AVX2_TARGET, 0);
    EXPECT_EQ(BRIMORA_HAVE_AVX512_TARGET, 0);
#endif
    const CCpuLevel detected = DetectedCpuLevel();
    EXPECT_EQ(detected, expected) << CpuLevelName(detected) << " for " << CpuLevelName(expected);
    EXPECT_EQ(ActiveCpuLevel(), detected);
    const std::vector<CCpuLevel> levels = DetectedCpuLevels();
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(levels.front(), CCpuLevel::Portable);
    EXPECT_EQ(levels.back(), detected);

    for (const CCpuLevel level : levels)
    {
        ASSERT_TRUE(SetCpuLevelForTesting(level)) << CpuLevelName(level);
        EXPECT_EQ(ActiveCpuLevel(), level);
        EXPECT_TRUE(CpuRuns(CCpuLevel::Portable));
        EXPECT_TRUE(CpuRuns(level));
        if (level != CCpuLevel::Avx512Vbmi2)
        {
            EXPECT_FALSE(CpuRuns(static_cast<CCpuLevel>(static_cast<int>(level) + 1)))
                << CpuLevelName(level);
        }
    }
    // A level above the processor's is refused and changes nothing.
    ASSERT_TRUE(SetCpuLevelForTesting(CCpuLevel::Portable));
    if (detected != CCpuLevel::Avx512Vbmi2)
    {
        EXPECT_FALSE(SetCpuLevelForTesting(CCpuLevel::Avx512Vbmi2));
        EXPECT_EQ(ActiveCpuLevel(), CCpuLevel::Portable);
    }
    ASSERT_TRUE(SetCpuLevelForTesting(std::nullopt));
    EXPECT_EQ(ActiveCpuLevel(), detected);
}

} // namespace
