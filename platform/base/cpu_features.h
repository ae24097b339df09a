// The one home of processor-specific choices.
//
// BRIMORA_SSE2 is 1 where the compiler targets SSE2 (every x86-64) and the
// build was not configured with BRIMORA_PORTABLE; code guards its SSE2 paths
// with `#if BRIMORA_SSE2`, so a portable build compiles and tests every
// fallback. BRIMORA_AVX2_TARGET marks a function compiled for AVX2,
// BRIMORA_AVX512_TARGET one compiled for AVX-512 (F, BW and VL) and
// BRIMORA_AVX512_VBMI2_TARGET one that also uses VBMI2 and VPOPCNTDQ;
// BRIMORA_HAVE_AVX2_TARGET and BRIMORA_HAVE_AVX512_TARGET say whether such
// functions exist in this build at all.
//
// Every kernel choice asks one question, CpuRuns(level): whether kernels of
// that processor level may run. The levels are ordered, each one running on
// the processors of the levels above it too, so a kernel user takes the
// highest of its kernels that CpuRuns allows. Tests and benchmarks lower the
// level for every kernel at once with SetCpuLevelForTesting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#if defined(__SSE2__) && !defined(BRIMORA_PORTABLE)
#define BRIMORA_SSE2 1
#include <emmintrin.h>
#else
#define BRIMORA_SSE2 0
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(BRIMORA_PORTABLE)
#define BRIMORA_HAVE_AVX2_TARGET 1
#define BRIMORA_AVX2_TARGET __attribute__((target("avx2")))
#include <immintrin.h>
#define BRIMORA_HAVE_AVX512_TARGET 1
#define BRIMORA_AVX512_TARGET __attribute__((target("avx512f,avx512bw,avx512vl")))
#define BRIMORA_AVX512_VBMI2_TARGET                                                                \
    __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi2,avx512vpopcntdq")))
#else
#define BRIMORA_HAVE_AVX2_TARGET 0
#define BRIMORA_AVX2_TARGET
#define BRIMORA_HAVE_AVX512_TARGET 0
#define BRIMORA_AVX512_TARGET
#define BRIMORA_AVX512_VBMI2_TARGET
#endif

// The processor levels the kernels are written for, lowest first.
enum class CCpuLevel : std::uint8_t
{
    Portable, // plain C++, in every build
    Sse2,     // SSE2 (every x86-64)
    Avx2,     // AVX2
    Avx512,   // AVX-512 F, BW and VL
    // AVX-512 with VBMI2's double shifts and VPOPCNTDQ's popcount (Ice Lake,
    // Zen 4 and later).
    Avx512Vbmi2,
};

// The level's name, as tests and benchmarks print it ("Portable", "Avx2" ...).
[[nodiscard]] const char* CpuLevelName(CCpuLevel level);

// The highest level this build has code for and this processor runs
// (Portable in a portable build). Asked once, then remembered.
[[nodiscard]] CCpuLevel DetectedCpuLevel();

// The level the kernels choose by: DetectedCpuLevel(), or the lower one set
// by SetCpuLevelForTesting.
[[nodiscard]] CCpuLevel ActiveCpuLevel();

// Whether kernels of `level` may run now (level <= ActiveCpuLevel()).
[[nodiscard]] inline bool CpuRuns(CCpuLevel level)
{
    return level <= ActiveCpuLevel();
}

// Every level from Portable up to DetectedCpuLevel(), lowest first: the
// levels a test runs each kernel user at.
[[nodiscard]] std::vector<CCpuLevel> DetectedCpuLevels();

// Tests and benchmarks: every kernel choice takes `level` as the processor's
// (std::nullopt restores DetectedCpuLevel()). Returns false, changing
// nothing, for a level above DetectedCpuLevel(). The choice is global: the
// worker threads of a parallel run see it too.
bool SetCpuLevelForTesting(std::optional<CCpuLevel> level);

// Compiler hints of the kernels: BRIMORA_RESTRICT on a pointer that no other
// pointer of the loop aliases, BRIMORA_ALWAYS_INLINE on a loop inlined into
// each kernel so that each is vectorised for its own instruction set.
#if defined(__GNUC__) || defined(__clang__)
#define BRIMORA_RESTRICT __restrict__
#define BRIMORA_ALWAYS_INLINE [[gnu::always_inline]] inline
#else
#define BRIMORA_RESTRICT
#define BRIMORA_ALWAYS_INLINE inline
#endif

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
