// The Life 1.06 pattern format (extensions lif and life).
//
//     #Life 1.06
//     0 -1
//     1 0
//     -1 1
//     0 1
//     1 1
//
// The first line is "#Life 1.06"; every further line holds the column and
// row of one live cell, two decimal integers of 32 bits (negative allowed)
// separated by spaces or tabs. Blank lines and further '#' lines are
// skipped; a cell given twice is one cell. Line ends are LF or CR LF.
#pragma once

#include "patterns/text_pattern.h"

#include <string_view>

// Reads a Life 1.06 text; the box is the cells' bounding box, its top-left
// the smallest column and row. Throws std::runtime_error (text_pattern.h's
// form) for a missing first line, a malformed line, a number beyond 32 bits
// and a box beyond kMaxPatternSide.
[[nodiscard]] CTextPattern ReadLife106(std::string_view text);
