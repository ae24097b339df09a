// Counting the live cells of a run of cells: CPlayfield::CountPopulation's
// rows and the cells a pattern row leaves untouched.
//
// The count has a portable kernel, which the compiler turns into vector code
// for the build's own instruction set, and on x86-64 the same loop compiled
// for AVX2, chosen at run time by the processor level. Both give the plain
// count of the cells equal to kCellAlive.
#pragma once

#include "core/playfield.h"
#include "platform/base/cpu_features.h"

#include <cstddef>
#include <cstdint>

// How many of cells[0 .. count) are alive, counted by the kernel of the
// active processor level.
[[nodiscard]] std::uint32_t CountAliveCells(const CellState* cells, std::size_t count);

// The same by the highest kernel at or below `level`, which must not be
// above DetectedCpuLevel() (tests and benchmarks).
[[nodiscard]] std::uint32_t CountAliveCellsWith(CCpuLevel level, const CellState* cells,
                                                std::size_t count);
