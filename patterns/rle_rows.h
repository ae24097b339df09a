// The RLE reader's body, for patterns/rle.cpp: the runs and row ends after
// the header read into a pattern's grid, on one thread or, for a large text,
// in bands of rows on a pool's threads. Both give the same grid, population
// and live box, or the same refusal, for every text.
#pragma once

#include "patterns/rle.h"
#include "patterns/text_pattern.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

class CParallelExecutor;

// What the body held besides the grid: its live cells, and the width and
// height of the box they take from the top-left cell.
struct CRleBodyResult
{
    std::int64_t nPopulation = 0;
    std::int64_t nLiveWidth = 0;
    std::int64_t nLiveHeight = 0;
};

// Reads the body from text[begin] to its '!' into the pattern's grid (empty
// beforehand) with `kernel`, on this thread. Throws as ReadRle does.
[[nodiscard]] CRleBodyResult ReadRleBody(std::string_view text, std::size_t begin, CCpuLevel kernel,
                                         CTextPattern& pattern);

// ReadRleBody in `bands` bands of rows on the pool's threads: the text is cut
// right after row ends, a first pass counts each band's rows, a second reads
// the bands into their own rows of the grid. Returns false, the grid emptied,
// when the bands can't give the whole answer (a band refused its text, a '!'
// ended the pattern before the last band, a row end's count was misread by
// the first pass, too few row ends to cut at); the caller then reads the
// body with ReadRleBody, which gives the result or the exact refusal. The
// pool must be this thread's to use.
[[nodiscard]] bool ReadRleBodyInBands(std::string_view text, std::size_t begin, CCpuLevel kernel,
                                      CParallelExecutor& pool, int bands, CTextPattern& pattern,
                                      CRleBodyResult& result);
