/*
 * Steps intervals along the speed table, words them for the status bar and measures the rate
 * reached flat out. Both searches need the table in ascending order. The meter accumulates
 * generations until at least a second has passed, then starts a new measure.
 */
#include "game/speed_steps.h"

#include <algorithm>
#include <cstdio>

int FasterInterval(int interval)
{
    if (interval <= kSpeedStepsMs.front())
        return kFlatOut;
    // The largest step below the interval.
    const auto above = std::lower_bound(kSpeedStepsMs.begin(), kSpeedStepsMs.end(), interval);
    // The check above rules out the first entry, so a step below exists: 100 finds 100 and gives
    // 50, 150 finds 200 and gives 100.
    return *(above - 1);
}

int SlowerInterval(int interval)
{
    if (interval == kFlatOut)
        return kSpeedStepsMs.front();
    const auto above = std::upper_bound(kSpeedStepsMs.begin(), kSpeedStepsMs.end(), interval);
    return above == kSpeedStepsMs.end() ? kSpeedStepsMs.back() : *above;
}

std::string SpeedText(int interval)
{
    if (interval == kFlatOut)
        return "Speed: as fast as possible";
    return "Speed: " + std::to_string(interval) + " ms per generation";
}

std::string FlatOutRateText(double generationsPerSecond)
{
    char text[80];
    std::snprintf(text, sizeof text, "As fast as possible: %.0f generations per second",
                  generationsPerSecond);
    return text;
}

void CFlatOutMeter::Restart(unsigned long long nowMs)
{
    m_nSinceMs = nowMs;
    m_nGenerations = 0;
    m_fRate = 0.0;
}

bool CFlatOutMeter::Add(unsigned generations, unsigned long long nowMs)
{
    m_nGenerations += generations;
    const unsigned long long elapsed = nowMs - m_nSinceMs;
    if (elapsed < 1000)
        return false;
    // The true elapsed time is the divisor, at least 1000 here: 618 generations in 1500 ms give
    // 412.
    m_fRate = double(m_nGenerations) * 1000.0 / double(elapsed);
    m_nSinceMs = nowMs;
    m_nGenerations = 0;
    return true;
}
