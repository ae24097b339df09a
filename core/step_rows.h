// The two halves of CPlayfield::Step, for the steps that split a generation
// into bands of rows (core/step_pool.h).
#pragma once

#include "core/playfield.h"

#include <cstdint>

// Computes rows first ... last - 1 (0 <= first <= last <= m_nHeight) of
// field.m_next from field.m_current, adding the births to population and
// raising fading where a cell fades. Touches nothing else of the field, so
// calls for disjoint bands of rows may run at the same time.
void StepRows(CPlayfield& field, int first, int last, std::uint32_t& population, bool& fading);

// Records a computed generation as Step does: the population, the generation
// counter, the maximum and the history (which may throw std::bad_alloc).
void RecordStep(CPlayfield& field, std::uint32_t population);
