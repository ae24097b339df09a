// The rule a pattern file names, as the text formats write it: RLE's
// "rule = ..." and Life 1.05's "#R ..." both come here, so that every format
// accepts the same rules and refuses the others in the same words.
#pragma once

#include "patterns/text_pattern.h"

#include <cstddef>
#include <string_view>

// Reads `rule` (blanks trimmed), which stands in `text` at byte `ruleAt`, with
// ParseRule (core/rule.h): any Life-like rule, which becomes the pattern's
// m_rule, optionally on the bounded field of a ":Pw,h" suffix or the torus of
// a ":Tw,h" one (w and h at most kMaxPatternSide; ":P0,0", the unbounded
// plane, names no field), which becomes the pattern's m_nFieldWidth x
// m_nFieldHeight and m_topology. Refuses (text_pattern.h's form, at ruleAt)
// what ParseRule refuses and a field past the limit, naming it.
void ReadPatternRule(std::string_view text, std::size_t ruleAt, std::string_view rule,
                     CTextPattern& pattern);

// Refuses (at ruleAt) a pattern whose box does not fit the field its rule
// named; a pattern without a field always passes.
void CheckPatternFitsField(std::string_view text, std::size_t ruleAt, const CTextPattern& pattern);
