// Pattern files: one population as a small JSON text (extension gameoflife).
//
//     {
//     "version":1,
//     "width":3,
//     "height":2,
//     "data":
//     [
//     "x..",
//     ".xx"
//     ]
//     }
//
// written with CR LF line ends and no line end after the final brace. On
// loading, "version" must be a number (its value is not examined), "width" and
// "height" numbers whose integer part gives the size, and "data" exactly
// height strings without escapes, each at most width bytes; 'x' is a living
// cell, every other byte an empty one. A game of another rule than Conway's
// Life, or on a wrapped field, has a "rule" member after "data": the rule's
// text ("B36/S23"), with ":Tw,h" (the file's size) for a wrapped field; a
// file without one is Conway's Life on a bounded field.
//
// The functions here are the loader's and the writer's steps that don't need
// the view; the rows themselves are read and written by ReadRows / WriteRows
// (patterns/pattern_rows.h). Every content problem is raised as a std::exception whose what()
// is the text the user is shown.
#pragma once

#include "core/rule.h"

#include <cstdint>
#include <memory>

class CArchive;
class CJsonNode;
class CPlayfield;

struct CPatternSize
{
    std::int32_t nWidth = 0;
    std::int32_t nHeight = 0;
};

// The integer at the start of a number node's text, in base 10, like strtol:
// the digits before the first byte that can't continue an integer ("2.9" gives
// 2, "1e3" gives 1), saturated to the 32-bit range.
[[nodiscard]] std::int32_t ConvertPatternNumber(const CJsonNode& number);

// The largest pattern that is loaded: four times the cells of the largest
// field the options make (2500 x 2500), and a side that every drawing and
// lattice computation handles. A file of 56 bytes can name any size: it is
// refused before anything of that size is allocated.
inline constexpr std::int64_t kPatternMaxCells = 25'000'000;
inline constexpr std::int32_t kPatternMaxSide = 65'535;

// Refuses (std::runtime_error, its text naming the limit) a size pair that no
// pattern may have: exactly one size 0, a side longer than kPatternMaxSide or
// more than kPatternMaxCells cells. Negative sizes pass: the playfield refuses
// them itself ("vector too long") before it allocates anything. Every reader
// of a pattern format checks its size here.
void CheckPatternSize(const CPatternSize& size);

// Checks "version", "width" and "height" of a valid document's root, in that
// order, converts the sizes and checks them with CheckPatternSize.
[[nodiscard]] CPatternSize ReadPatternSize(const CJsonNode& root);

// The rule and topology of a valid document's root: its "rule" member read by
// ParseRule (core/rule.h), Conway's Life on a bounded field without one.
// Refuses (std::runtime_error) a member that is not a string without escapes,
// a rule ParseRule refuses and a field suffix other than the pattern's size.
[[nodiscard]] CRuleSetting ReadPatternRule(const CJsonNode& root, const CPatternSize& size);

// The loader's steps after the document was accepted: the size, the rule, a
// new playfield of that size (with a bitmap mirror when withBitmap is set)
// playing that rule, and its rows. Throws as ReadPatternSize,
// ReadPatternRule, the CPlayfield constructor and ReadRows do.
[[nodiscard]] std::unique_ptr<CPlayfield> BuildPatternPlayfield(const CJsonNode& root,
                                                                bool withBitmap);

// Writes a whole pattern file of the playfield's current generation: the
// header, WriteRows, the "rule" member unless the game is Conway's Life on a
// bounded field, and the closing brace.
void WritePatternFile(CArchive& ar, const CPlayfield& playfield);
