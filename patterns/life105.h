// The Life 1.05 pattern format (extensions lif and life), read.
//
//     #Life 1.05
//     #D Acorn
//     #N
//     #P -3 -1
//     .*
//     ...*
//     **..***
//
// The first line is "#Life 1.05". "#D" lines are descriptions (the pattern's
// comments); "#N" asks for Conway's Life and "#R <rule>" names a rule, read
// as RLE's rule is (patterns/pattern_rule.h). "#P x y" starts a block of
// rows whose top-left cell is at column x, row y (32-bit integers, negative
// allowed; "#P" alone is 0 0): each following line is the next row of the
// block, '.' dead and '*' alive, shorter rows padded with dead cells. Rows
// before any "#P" start at 0 0. Blank lines and other '#' lines are skipped;
// spaces, tabs and CR at a line's end are ignored; line ends are LF or CR LF.
#pragma once

#include "patterns/text_pattern.h"

#include <string_view>

// Reads a Life 1.05 text; the box is the live cells' bounding box over every
// block, its top-left the smallest column and row. Memory is the pattern's
// grid, whatever the text holds. Throws std::runtime_error (text_pattern.h's
// form) for a missing first line or another version, a malformed "#P" line, a
// refused rule, another byte in a row and a box beyond kMaxPatternSide (or
// beyond the field of its rule).
[[nodiscard]] CTextPattern ReadLife105(std::string_view text);
