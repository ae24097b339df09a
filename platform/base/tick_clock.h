// A steady millisecond clock (the stand-in for GetTickCount64) with a seam
// through which tests set the time.
#pragma once

#include <cstdint>
#include <optional>

// Milliseconds of a steady clock, or the value a test has set.
std::uint64_t GetTickCount64();

// Tests: pin the clock to `now` (milliseconds), or hand it back to the real
// steady clock with std::nullopt.
void SetTickCountForTesting(std::optional<std::uint64_t> now);
