#include "platform/base/tick_clock.h"

#include <chrono>

namespace
{
std::optional<std::uint64_t> g_fixedNow;
}

std::uint64_t GetTickCount64()
{
    if (g_fixedNow)
        return *g_fixedNow;
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void SetTickCountForTesting(std::optional<std::uint64_t> now)
{
    g_fixedNow = now;
}
