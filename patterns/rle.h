// The RLE pattern format (extension rle), read and written.
//
//     #N Glider
//     #C The smallest spaceship.
//     x = 3, y = 3, rule = B3/S23
//     bo$2bo$3o!
//
// Lines starting with '#' may come before the header: "#N" gives the name,
// "#C" and "#c" comments, "#O" the author; other '#' lines are skipped. The
// header gives the box, x columns by y rows, and optionally the rule, read by
// ReadPatternRule (patterns/pattern_rule.h): any Life-like rule, whose
// ":Pw,h" or ":Tw,h" suffix names a bounded or a wrapped field. The body is runs of cells, each an
// optional count (1 ... 2147483647) and a letter: 'b' or '.' dead, any other letter alive;
// '$' ends a row (a count ends that many), '!' ends the pattern. Whitespace
// and line ends (LF or CR LF) may stand between items, lines are of any
// length, and text after '!' is ignored.
#pragma once

#include "patterns/text_pattern.h"
#include "platform/base/cpu_features.h"

#include <cstddef>
#include <string>
#include <string_view>

class CPlayfield;
class CParallelExecutor;

// Reads an RLE text. The box is the header's, widened to the live cells when
// they stick out of it. Throws std::runtime_error (text_pattern.h's form) for
// a malformed text, a refused rule, a missing '!', a count beyond 2147483647
// or a box beyond kMaxPatternSide. A text of kRleBandedBytes or more is read
// in bands of rows on the program's parallel executor
// (platform/base/parallel_executor.h), with the same result.
[[nodiscard]] CTextPattern ReadRle(std::string_view text);

// The size from which ReadRle reads a text on several threads: below it the
// hand-over costs more than it saves.
constexpr std::size_t kRleBandedBytes = std::size_t{256} * 1024;
// The fewest bytes of body a band is given, and the bands per thread.
constexpr std::size_t kRleMinBandBytes = std::size_t{32} * 1024;
constexpr int kRleBandsPerThread = 4;

// The ways of reading the body's runs, one per processor level. Portable
// reads them byte by byte in every build. Sse2, where the build has SSE2,
// reads 16 bytes of letters and counts of one or two digits at once, storing
// each live run, and leaves every other stretch of text to the portable way;
// Avx2 (and the levels above it) does the same forming each block's cells as
// one 64-bit mask. All give the same pattern and the same refusals; ReadRle
// reads by the active processor level.

// ReadRle by the kernel of `level`, which must not be above
// DetectedCpuLevel(), on this thread (tests and benchmarks).
[[nodiscard]] CTextPattern ReadRleWith(CCpuLevel level, std::string_view text);

// ReadRleWith with the body cut into `bands` bands of rows (capped to 1 ...
// kMaxStepBands) read on the pool's threads, whatever the text's size (tests
// and benchmarks). The same pattern or refusal as ReadRleWith for every text.
[[nodiscard]] CTextPattern ReadRleInBands(CCpuLevel kernel, std::string_view text,
                                          CParallelExecutor& pool, int bands);

// Which cells FormatRle writes: the live cells' box, a pattern to be placed
// (what Copy puts on the clipboard), or the whole field at its size with the
// field's bound, so that the text reopens as the same cells at the same
// places on the same field (what a save keeps).
enum class CRleExtent
{
    LiveBox,
    Field,
};

// The playfield's current generation as RLE text: the notes ("#N name",
// "#O author", a "#C" line for each comment; line ends in them become
// spaces), the header and the body in lines of at most 70 characters, each
// line ending in LF. LiveBox: "x = W, y = H, rule = B3/S23" for the live
// cells' box. Field: "x = W, y = H, rule = B3/S23:PW,H" for the field, its
// empty rows and columns before the live cells written as runs; a field
// wider or taller than kMaxPatternSide (which no reader takes) is written as
// its live box. The rule is the playfield's (RuleText); a wrapped field is
// written as Field with ":TW,H" whatever the extent asked for.
[[nodiscard]] std::string FormatRle(const CPlayfield& playfield, const CPatternNotes& notes,
                                    CRleExtent extent);
