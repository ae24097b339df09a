// The two halves of CPlayfield::Step, for the steps that split a generation
// into bands of rows (core/step_pool.h).
#pragma once

#include "core/playfield.h"

#include <cstddef>
#include <cstdint>

// Computes rows first ... last - 1 (0 <= first <= last <= m_nHeight) of
// field.m_next from field.m_current, adding the births to population and
// raising fading where a cell fades. Touches nothing else of the field, so
// calls for disjoint bands of rows may run at the same time.
void StepRows(CPlayfield& field, int first, int last, std::uint32_t& population, bool& fading);

// Makes room in the history for `entries` more entries (std::bad_alloc when
// there is none to be had). A step calls it first, while nothing has
// changed, so that running out of memory leaves the playfield as it was.
void ReserveHistory(CPlayfield& field, std::size_t entries = 1);

// Records a computed generation as Step does: the population, the generation
// counter, the maximum and the history (which has room after ReserveHistory).
void RecordStep(CPlayfield& field, std::uint32_t population);
