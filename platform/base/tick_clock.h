// A steady millisecond clock (the stand-in for GetTickCount64). The view and
// the frame read it through their services, so tests give them a clock of
// their own instead.
#pragma once

#include <cstdint>

// Milliseconds of a steady clock.
std::uint64_t GetTickCount64();
