// The plaintext pattern format (extension cells).
//
//     !Name: Glider
//     .O
//     ..O
//     OOO
//
// Lines starting with '!' are comments ("!Name:" gives the name, "!Author:"
// the author) and may stand anywhere. Every other line is a row of cells,
// top row first: '.' dead, 'O' or '*' alive; short rows are padded with dead
// cells, an empty line is an empty row, and empty lines after the last row
// are not rows. Spaces, tabs and CR at a row's end are ignored; line ends are
// LF or CR LF.
#pragma once

#include "patterns/text_pattern.h"

#include <string>
#include <string_view>

class CPlayfield;

// Reads a plaintext pattern; the box is its rows by its longest row. Throws
// std::runtime_error (text_pattern.h's form) for any other byte in a row and
// for a box beyond kMaxPatternSide.
[[nodiscard]] CTextPattern ReadPlaintext(std::string_view text);

// The live cells of the playfield's current generation as plaintext, trimmed
// to their box (the format has no field): the notes ("!Name: name",
// "!Author: author" and "!comment" for each comment, line ends in them
// become spaces), then one line per row of '.' and 'O' without its trailing
// dead cells, each ending in LF.
[[nodiscard]] std::string FormatPlaintext(const CPlayfield& playfield, const CPatternNotes& notes);
