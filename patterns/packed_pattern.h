// Text patterns placed on a packed field (core/bit_life.h), for the run
// without a window: the same cells BuildTextPatternPlayfield gives, without
// the byte-per-cell playfield.
#pragma once

#include "core/bit_life.h"
#include "patterns/text_pattern.h"

#include <cstdint>

// Sets the pattern's live cells alive in a packed field of dead cells, the
// box's top-left at (left, top), and counts the field's population. Expects
// the box to fit.
void StampPattern(const CTextPattern& pattern, CBitLife& life, std::int32_t left, std::int32_t top);

// A packed field of the placement's size with the pattern stamped at its
// offset (the bitmap flag means nothing here), playing the pattern's rule and
// topology. Throws std::bad_alloc when
// the memory can't be had.
[[nodiscard]] CBitLife BuildTextPatternBitLife(const CTextPattern& pattern,
                                               const CPatternPlacement& placement);
