// Finding the end of a run of ordinary string bytes many bytes at a time.
//
// A JSON string can hold every byte as it is except a quote, a backslash and
// a control byte below 0x20. Each scanner returns the first such byte of
// [p, end), or end when there is none. None of them reads a byte at or past
// end: a block is loaded only while a whole block remains, and the last bytes
// are looked at one by one.
#pragma once

#include "platform/base/cpu_features.h"

#include <cstdint>

// One byte at a time: the reference the others must agree with.
const std::uint8_t* FindStringSpecialBytewise(const std::uint8_t* p, const std::uint8_t* end);
// Eight bytes at a time in a 64-bit word; for any processor.
const std::uint8_t* FindStringSpecialWords(const std::uint8_t* p, const std::uint8_t* end);

#if BRIMORA_SSE2
// 64 bytes per step in four SSE2 vectors, then single vectors.
const std::uint8_t* FindStringSpecialSse2(const std::uint8_t* p, const std::uint8_t* end);
#endif

#if BRIMORA_HAVE_AVX2_TARGET
// 64 bytes per step in two AVX2 vectors; only where CpuRuns(CCpuLevel::Avx2).
const std::uint8_t* FindStringSpecialAvx2(const std::uint8_t* p, const std::uint8_t* end);
#endif

// The fastest of the above that this processor runs.
const std::uint8_t* FindStringSpecial(const std::uint8_t* p, const std::uint8_t* end);
