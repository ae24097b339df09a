// The interior kernels of CPlayfield::Step, for the tests and benchmarks that
// must run each of them.
//
// Step evaluates the interior cells (1 <= x <= width - 2, 1 <= y <= height - 2)
// with a row kernel: a portable one written for the compiler to vectorise, and
// on x86-64 one with AVX2 instructions, chosen at run time when the processor
// has them. Both give the same bytes, population and fading flag as the rule.
// The packed step of core/bit_life.h follows the same choice between its own
// portable, AVX2 and AVX-512 kernels; at the AVX-512 level the byte step runs
// its AVX2 kernel.
#pragma once

#include <optional>

enum class CStepKernel
{
    Portable,
    Avx2,
    Avx512,
};

// Whether this build and this processor can run `kernel`.
[[nodiscard]] bool IsStepKernelAvailable(CStepKernel kernel);

// The kernel Step uses now: the highest available unless one is forced.
[[nodiscard]] CStepKernel ActiveStepKernel();

// Tests and benchmarks: make Step use `kernel`, which must be available
// (std::nullopt restores the automatic choice). Returns false, changing
// nothing, for a kernel that is not available.
bool SetStepKernelForTesting(std::optional<CStepKernel> kernel);
