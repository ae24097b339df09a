// The Life 1.06 pattern format (extensions lif and life), read and written.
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
// separated by spaces or tabs. Blank lines are skipped, and so are further
// '#' lines but "#D" ones, which are comments; a cell given twice is one
// cell. Line ends are LF or CR LF.
#pragma once

#include "patterns/text_pattern.h"

#include <string>
#include <string_view>

class CPlayfield;

// Reads a Life 1.06 text; the box is the cells' bounding box, its top-left
// the smallest column and row. Memory is the pattern's grid, whatever the
// text repeats. Throws std::runtime_error (text_pattern.h's form) for a
// missing first line or another version, a malformed line, a number beyond
// 32 bits and a box beyond kMaxPatternSide.
[[nodiscard]] CTextPattern ReadLife106(std::string_view text);

// The live cells of the playfield's current generation as Life 1.06 text:
// "#Life 1.06", a "#D" line for each comment (line ends in it become
// spaces), then "x y" for each live cell at its place on the field, row by
// row, each line ending in LF.
[[nodiscard]] std::string FormatLife106(const CPlayfield& playfield, const CPatternNotes& notes);
