// The one home of processor-specific choices.
//
// BRIMORA_SSE2 is 1 where the compiler targets SSE2 (every x86-64) and the
// build was not configured with BRIMORA_PORTABLE; code guards its SSE2 paths
// with `#if BRIMORA_SSE2`, so a portable build compiles and tests every
// fallback. BRIMORA_AVX2_TARGET marks a function compiled for AVX2 and called
// only after CpuHasAvx2() said yes (BRIMORA_AVX512_TARGET likewise after
// CpuHasAvx512()); BRIMORA_HAVE_AVX2_TARGET says whether such
// functions exist in this build at all.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__) && !defined(BRIMORA_PORTABLE)
#define BRIMORA_SSE2 1
#include <emmintrin.h>
#else
#define BRIMORA_SSE2 0
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(BRIMORA_PORTABLE)
#define BRIMORA_HAVE_AVX2_TARGET 1
#define BRIMORA_AVX2_TARGET __attribute__((target("avx2")))
// The AVX-512 subsets the 512-bit kernels use: foundation, byte and word
// lanes, 128/256-bit forms, double shifts (VBMI2) and the 64-bit popcount.
#define BRIMORA_AVX512_TARGET                                                                      \
    __attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vbmi2,avx512vpopcntdq")))
#include <immintrin.h>
#else
#define BRIMORA_HAVE_AVX2_TARGET 0
#define BRIMORA_AVX2_TARGET
#define BRIMORA_AVX512_TARGET
#endif

// Whether the processor runs AVX2 instructions (false in a portable build and
// where the build has no AVX2 functions). Asked once, then remembered.
[[nodiscard]] bool CpuHasAvx2();
// Whether it runs every AVX-512 subset of BRIMORA_AVX512_TARGET (and AVX2);
// false where CpuHasAvx2 is.
[[nodiscard]] bool CpuHasAvx512();

// Asks the processor for the cache line `ahead` bytes past `p`. A prefetch
// never faults; the address is formed as an integer, so it may lie past the
// end of the buffer `p` points into.
inline void PrefetchAhead(const void* p, std::size_t ahead)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(p) + ahead));
#else
    (void)p;
    (void)ahead;
#endif
}
