/*
 * Finds the highest kernel level that build and processor both allow, and lets a lower one be
 * forced in its place. Detection climbs once and its result is kept; the forced level sits apart
 * in one atomic, which ActiveCpuLevel reads first.
 */
#include "platform/base/cpu_features.h"

#include <atomic>

namespace
{

// The level SetCpuLevelForTesting set, or -1 for none.
std::atomic<int> g_nForcedLevel{-1};

CCpuLevel DetectLevel()
{
    CCpuLevel level = CCpuLevel::Portable;
#if BRIMORA_SSE2
    level = CCpuLevel::Sse2;
#endif
#if BRIMORA_HAVE_AVX2_TARGET
    // Each level needs the one below it; the first feature missing ends the
    // climb.
    __builtin_cpu_init();
    if (level == CCpuLevel::Sse2 && __builtin_cpu_supports("avx2"))
        level = CCpuLevel::Avx2;
    if (level == CCpuLevel::Avx2 && __builtin_cpu_supports("avx512f") &&
        __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl"))
        level = CCpuLevel::Avx512;
    if (level == CCpuLevel::Avx512 && __builtin_cpu_supports("avx512vbmi2") &&
        __builtin_cpu_supports("avx512vpopcntdq"))
        level = CCpuLevel::Avx512Vbmi2;
#endif
    return level;
}

} // namespace

const char* CpuLevelName(CCpuLevel level)
{
    switch (level)
    {
    case CCpuLevel::Portable:
        return "Portable";
    case CCpuLevel::Sse2:
        return "Sse2";
    case CCpuLevel::Avx2:
        return "Avx2";
    case CCpuLevel::Avx512:
        return "Avx512";
    case CCpuLevel::Avx512Vbmi2:
        return "Avx512Vbmi2";
    }
    return "?";
}

CCpuLevel DetectedCpuLevel()
{
    static const CCpuLevel detected = DetectLevel();
    return detected;
}

CCpuLevel ActiveCpuLevel()
{
    // A single load serves both test and cast, so a store from another thread can't come between
    // them.
    const int forced = g_nForcedLevel.load(std::memory_order_relaxed);
    return forced < 0 ? DetectedCpuLevel() : static_cast<CCpuLevel>(forced);
}

std::vector<CCpuLevel> DetectedCpuLevels()
{
    std::vector<CCpuLevel> levels;
    // Counts through the enum's values, which must stay contiguous from 0: with Avx2 (2) detected,
    // the list is Portable, Sse2, Avx2.
    for (int level = 0; level <= static_cast<int>(DetectedCpuLevel()); ++level)
        levels.push_back(static_cast<CCpuLevel>(level));
    return levels;
}

bool SetCpuLevelForTesting(std::optional<CCpuLevel> level)
{
    // Compared with the detected level, not the active one, so after forcing Sse2 a test can still
    // go up to Avx2 where detected.
    if (level && *level > DetectedCpuLevel())
        return false;
    g_nForcedLevel.store(level ? static_cast<int>(*level) : -1, std::memory_order_relaxed);
    return true;
}
