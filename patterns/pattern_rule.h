// The rule a pattern file names, as the text formats write it: RLE's
// "rule = ..." and Life 1.05's "#R ..." both come here, so that every format
// accepts the same rules and refuses the others in the same words.
#pragma once

#include "patterns/text_pattern.h"

#include <cstddef>
#include <string_view>

// Reads `rule` (blanks trimmed), which stands in `text` at byte `ruleAt`:
// Conway's Life as "B3/S23" or "23/3" (survival, then birth), in either case,
// optionally followed by the bounded field ":Pw,h" (P in either case; w and h
// from 1 to kMaxPatternSide, or ":P0,0" for the unbounded plane, which names
// no field). Sets the pattern's m_nFieldWidth and m_nFieldHeight from the
// suffix. Refuses (text_pattern.h's form, at ruleAt) another rule, another
// suffix, a side written with anything but digits, a side of 0 beside one
// that is not (a direction without bounds), and a side past the limit.
void ReadPatternRule(std::string_view text, std::size_t ruleAt, std::string_view rule,
                     CTextPattern& pattern);
