// Counting the live cells of a run of cells: CPlayfield::CountPopulation's
// rows and the cells a pattern row leaves untouched.
//
// The count has a portable kernel, which the compiler turns into vector code
// for the build's own instruction set, and on x86-64 the same loop compiled
// for AVX2, chosen at run time when the processor has it. Both give the plain
// count of the cells equal to kCellAlive.
#pragma once

#include "core/playfield.h"

#include <cstddef>
#include <cstdint>

enum class CCellCountKernel
{
    Portable,
    Avx2,
};

// Whether this build and this processor can run `kernel`.
[[nodiscard]] bool IsCellCountKernelAvailable(CCellCountKernel kernel);

// How many of cells[0 .. count) are alive, counted by the fastest kernel.
[[nodiscard]] std::uint32_t CountAliveCells(const CellState* cells, std::size_t count);

// The same with `kernel`, which must be available (tests and benchmarks).
[[nodiscard]] std::uint32_t CountAliveCellsWith(CCellCountKernel kernel, const CellState* cells,
                                                std::size_t count);
