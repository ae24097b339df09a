// The generation step on several threads, for long runs and the fastest
// animation speed.
//
//     Step(*playfield, CParallelExecutor::Shared());   // in place of playfield->Step()
//     playfield->SwapGenerations();
//
// Step(field, executor) gives exactly what field.Step() gives: every byte of
// m_next, the population, the generation counter, the maximum, the history
// and the fading flag. It cuts the rows into a few bands per thread of the
// executor (platform/base/parallel_executor.h) and returns when every band is
// done. Fields too small to be worth the hand-over (fewer than
// kMinStepBandCells cells per band) take fewer bands, down to the plain
// single-threaded Step.
#pragma once

#include "platform/base/parallel_executor.h"

#include <cstdint>

class CPlayfield;

// The most bands a generation is cut into, and how many per thread.
constexpr int kMaxStepBands = kMaxExecutorCalls;
constexpr int kStepBandsPerThread = 4;
// The fewest cells a band is given.
constexpr std::int64_t kMinStepBandCells = 32768;

// The next generation of `field` computed on the executor's threads, with the
// result and effects of field.Step().
bool Step(CPlayfield& field, CParallelExecutor& executor);

// The number of bands Step cuts `field` into on threadCount threads.
[[nodiscard]] int StepBandCount(const CPlayfield& field, int threadCount);

// Step with `bands` bands whatever the field's size (capped to
// kMaxStepBands; 1 or less is field.Step()), for the tests of small fields.
bool StepInBands(CPlayfield& field, CParallelExecutor& executor, int bands);
