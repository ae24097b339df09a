/*
 * Truncates the steady clock's time since its epoch to whole milliseconds, unaffected by
 * wall-clock changes.
 */
#include "platform/base/tick_clock.h"

#include <chrono>

std::uint64_t GetTickCount64()
{
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}
