// The speeds of Game > Faster and Slower: the generation intervals they step
// through, and "as fast as possible" beyond the fastest.
//
// An interval is the generation timer's period in milliseconds (30 ... 5000,
// as the options allow); kFlatOut stands for "as fast as possible", which is
// never stored: the stored record keeps the fastest interval, 30.
#pragma once

#include <array>
#include <string>

inline constexpr std::array<int, 8> kSpeedStepsMs{30, 50, 100, 200, 400, 1000, 2000, 5000};
inline constexpr int kFlatOut = 0;

// The next faster speed: the largest step below `interval` (an interval
// between two steps goes to the lower one), kFlatOut from 30 or less and from
// kFlatOut itself.
[[nodiscard]] int FasterInterval(int interval);
// The next slower speed: the smallest step above `interval`, 30 from
// kFlatOut, 5000 from 5000 or more.
[[nodiscard]] int SlowerInterval(int interval);
// The status-bar text of a speed: "Speed: 400 ms per generation", or
// "Speed: as fast as possible".
[[nodiscard]] std::string SpeedText(int interval);
// The status-bar text while running as fast as possible:
// "As fast as possible: 412 generations per second".
[[nodiscard]] std::string FlatOutRateText(double generationsPerSecond);

// The "as fast as possible" tick: generations are computed while the time
// spent stays under kFlatOutBudgetMs, at least one per tick. Counts the
// generations of the last second for the rate shown.
class CFlatOutMeter
{
public:
    static constexpr unsigned kFlatOutBudgetMs = 15;

    // Whether a tick that began at `startMs` and has computed `done`
    // generations by `nowMs` computes another one.
    [[nodiscard]] static bool ComputeAnother(unsigned done, unsigned long long startMs,
                                             unsigned long long nowMs)
    {
        return done == 0 || nowMs - startMs < kFlatOutBudgetMs;
    }
    // Adds `generations` computed by `nowMs`; returns whether a new rate is
    // due (a second has passed since the last one).
    bool Add(unsigned generations, unsigned long long nowMs);
    // Generations per second over the last completed measure.
    [[nodiscard]] double Rate() const { return m_fRate; }
    // Starts measuring afresh (flat out switched on).
    void Restart(unsigned long long nowMs);

private:
    unsigned long long m_nSinceMs = 0;
    unsigned long long m_nGenerations = 0;
    double m_fRate = 0.0;
};
