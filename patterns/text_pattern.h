// Patterns in the text formats other Life programs use (RLE, plaintext and
// Life 1.05 and 1.06): what their readers produce, how a pattern is placed on
// a field, and which format a file or a clipboard text is in.
//
// A text pattern brings its live cells and the box they belong in, but not
// always a field. The readers never size anything from a number in the text:
// they read to the end collecting the live cells into a bit grid whose rows
// are kMaxPatternSide bits wide and that holds no more rows than the text
// reached, and refuse (std::runtime_error) any pattern whose box would exceed
// kMaxPatternSide on a side. The playfield is built afterwards, from the box.
//
// Every refusal's what() is the text the user is shown:
//
//     Format error at line L, pos P: <what is wrong>\r\n<the line's text>
//
// L and P are 1-based and counted as the JSON reader counts them (a tab
// before the error adds the distance to the next multiple of 8).
#pragma once

#include "core/rule.h"
#include "platform/base/cpu_features.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CPlayfield;
class CParallelExecutor;

// The largest box a text pattern may have, and the largest field one brings.
constexpr std::int32_t kMaxPatternSide = 2500;
// The grid's row length in 64-bit words (kMaxPatternSide bits, rounded up).
constexpr std::size_t kPatternRowWords = (kMaxPatternSide + 63) / 64;

// What a pattern file says about its pattern besides the cells: read with
// the pattern, kept with it and written back by the writers.
struct CPatternNotes
{
    std::string strName;               // RLE "#N", plaintext "!Name:"
    std::string strAuthor;             // RLE "#O", plaintext "!Author:"
    std::vector<std::string> comments; // RLE "#C" / "#c", plaintext "!", Life "#D"

    friend bool operator==(const CPatternNotes&, const CPatternNotes&) = default;
};

// Notes that give only a name.
[[nodiscard]] CPatternNotes NamedNotes(std::string name);

// One pattern as read: its box (cell (0, 0) is the box's top-left), the field
// its rule asks for, its live cells and its notes.
class CTextPattern
{
public:
    CTextPattern() = default;
    CTextPattern(const CTextPattern& other);
    CTextPattern& operator=(const CTextPattern& other);
    CTextPattern(CTextPattern&& other) noexcept;
    CTextPattern& operator=(CTextPattern&& other) noexcept;
    // The grid goes back to the grids kept for the next pattern.
    ~CTextPattern();

    // Whether cell (x, y) of the box is alive; false outside the grid.
    [[nodiscard]] bool IsAlive(std::int32_t x, std::int32_t y) const;
    // Sets cell (x, y) alive, adding grid rows down to y as needed.
    // Expects 0 <= x, y < kMaxPatternSide.
    void SetAlive(std::int32_t x, std::int32_t y);
    // The words of grid row y (kPatternRowWords of them, bit x % 64 of word
    // x / 64 is cell x); expects y < GetRowCount().
    [[nodiscard]] const std::uint64_t* GetRow(std::size_t y) const
    {
        return m_pBits.get() + y * kPatternRowWords;
    }
    [[nodiscard]] std::uint64_t* GetRow(std::size_t y)
    {
        return m_pBits.get() + y * kPatternRowWords;
    }
    // The rows held: at most the box's height (the rows below are empty).
    [[nodiscard]] std::size_t GetRowCount() const { return m_nRows; }
    // Makes the grid hold rows 0 ... count - 1 (new rows empty).
    void ReserveRows(std::size_t count);
    // ReserveRows leaving the new rows' words unset, for a reader that sets
    // every one of them itself (from several threads at once: each row is
    // written only there, so they need no first pass here).
    void ReserveUnsetRows(std::size_t count);
    // Keeps rows 0 ... count - 1 and drops the rest (count <= GetRowCount()).
    void TrimRows(std::size_t count);
    // m_nPopulation = the number of live cells in the grid.
    void CountPopulation();

    std::int32_t m_nWidth = 0; // the box
    std::int32_t m_nHeight = 0;
    // The field the rule names (RLE's ":Pw,h" or ":Tw,h"); 0 x 0 when none.
    std::int32_t m_nFieldWidth = 0;
    std::int32_t m_nFieldHeight = 0;
    // The rule the file names (Conway's Life when it names none), and
    // Wrapped for a ":T" field.
    CRule m_rule;
    CTopology m_topology = CTopology::Bounded;
    std::uint32_t m_nPopulation = 0;
    CPatternNotes m_notes;

private:
    // Rows of kPatternRowWords words: m_nRows of them in use, room for
    // m_nRowCapacity. A grid of kMaxPatternSide rows, once freed, is kept
    // for the next pattern (one at a time, for the process): a fresh one
    // costs a page fault for each of its 196 pages, and giving it back to the
    // system a stop of every thread the process runs, more than a large
    // text's whole read on several threads.
    std::unique_ptr<std::uint64_t[]> m_pBits;
    std::size_t m_nRows = 0;
    std::size_t m_nRowCapacity = 0;
};

// The formats a pattern can be read in.
enum class CPatternFormat
{
    Unknown,
    Json, // the program's own .gameoflife files (patterns/pattern_file.h)
    Rle,
    Plaintext,
    Life105,
    Life106,
};

// The format of a text, from its first bytes: '{' or '[' JSON; "#Life 1.05"
// Life 1.05, any other "#Life" line Life 1.06 (whose reader names a version
// it does not read); '#' lines followed by "x" and '=' or a first line
// starting so, RLE; '!', '.', 'O' or '*' first, plaintext; Unknown otherwise.
// Leading blank lines, spaces and a UTF-8 byte-order mark are skipped.
[[nodiscard]] CPatternFormat SniffPatternFormat(std::string_view text);

// The format of a file from its name and first bytes: the extension
// ".gameoflife" is always JSON (its reader's own messages apply); for any
// other name the text decides, and ".rle", ".cells", ".lif" and ".life" pick
// RLE, plaintext and Life 1.06 when the text looks like none of them.
[[nodiscard]] CPatternFormat SniffPatternFile(std::string_view fileName, std::string_view text);

// Reads a text of one of the text formats (Rle, Plaintext, Life105, Life106).
// Throws std::runtime_error with the user's text; an Unknown or Json format
// gives kUnknownPatternText.
[[nodiscard]] CTextPattern ReadTextPattern(CPatternFormat format, std::string_view text);

// The refusal of a text that is in none of the formats read here.
extern const char* const kUnknownPatternText;

// Where a pattern goes: the field's size and bitmap mode, and the field cell
// that receives the box's top-left cell.
struct CPatternPlacement
{
    std::int32_t nWidth = 0;
    std::int32_t nHeight = 0;
    bool bDrawAsBitmap = false;
    std::int32_t nLeft = 0;
    std::int32_t nTop = 0;
};

// Fields wider or taller than this switch bitmap mode on when a pattern
// brings its own size.
constexpr std::int32_t kPatternCircleLimit = 500;

// The field for a box of boxWidth x boxHeight (each 0 ... kMaxPatternSide):
// the rule's bounded field when fieldWidth x fieldHeight is not 0 x 0 (the
// readers guarantee that the box fits it); else the options' width x height
// when the box fits them, with the options' bitmap flag; else the box plus 10
// cells on every side, each side capped at kMaxPatternSide, in bitmap mode
// when a side exceeds kPatternCircleLimit (the options' flag otherwise). The
// box's top-left lands at ((W - w) / 2, (H - h) / 2).
[[nodiscard]] CPatternPlacement PlacePattern(std::int32_t boxWidth, std::int32_t boxHeight,
                                             std::int32_t fieldWidth, std::int32_t fieldHeight,
                                             std::int32_t optionsWidth, std::int32_t optionsHeight,
                                             bool optionsBitmap);
// PlacePattern for a pattern as read.
[[nodiscard]] CPatternPlacement PlacePattern(const CTextPattern& pattern, std::int32_t optionsWidth,
                                             std::int32_t optionsHeight, bool optionsBitmap);

// Sets the pattern's live cells alive in the current generation of a fresh
// playfield (and in its bitmap mirror), the box's top-left at (left, top);
// the pattern's population (as counted by its reader) becomes the
// playfield's, its maximum and the history's first entry, as loading a
// pattern file does. Expects the box to fit and every cell of the playfield
// to be empty. A large pattern is stamped on several threads.
void StampPattern(const CTextPattern& pattern, CPlayfield& playfield, std::int32_t left,
                  std::int32_t top);

// The ways StampPattern sets the cells: the portable one in every build, and
// from the Avx2 processor level up 32 cells a vector, the mirror in the same
// pass. Both leave the same playfield; StampPattern stamps by the active
// processor level.

// StampPattern by the kernel of `level`, which must not be above
// DetectedCpuLevel() (tests and benchmarks).
void StampPatternWith(CCpuLevel level, const CTextPattern& pattern, CPlayfield& playfield,
                      std::int32_t left, std::int32_t top);

// Patterns of this many cells (grid rows times box width) or more are
// stamped by StampPattern in bands of rows on the program's parallel
// executor (platform/base/parallel_executor.h), kStampBandsPerThread bands a
// thread.
constexpr std::int64_t kBandedStampCells = std::int64_t{256} * 1024;
constexpr int kStampBandsPerThread = 4;

// StampPatternWith in `bands` bands of rows (capped to 1 ... kMaxStepBands
// and the rows) on the pool's threads (tests and benchmarks). The same
// playfield as StampPatternWith.
void StampPatternInBands(CCpuLevel level, const CTextPattern& pattern, CPlayfield& playfield,
                         std::int32_t left, std::int32_t top, CParallelExecutor& pool, int bands);

// A new playfield of the placement's size and bitmap mode with the pattern
// stamped at its offset, playing the pattern's rule and topology. Throws as
// the CPlayfield constructor does.
[[nodiscard]] std::unique_ptr<CPlayfield>
BuildTextPatternPlayfield(const CTextPattern& pattern, const CPatternPlacement& placement);

// The live cells' box of the playfield's current generation: the first
// column and row holding a live cell and the box's size (all 0 when none is
// alive). The writers trim to it.
struct CLiveBox
{
    std::int32_t nLeft = 0;
    std::int32_t nTop = 0;
    std::int32_t nWidth = 0;
    std::int32_t nHeight = 0;
};
[[nodiscard]] CLiveBox FindLiveBox(const CPlayfield& playfield);

// A reader's refusal of a text at a line and position: what() is the
// message in the form given above; the parts are kept for the error value
// the pattern pipeline gives (patterns/pattern_pipeline.h).
class CPatternFormatError : public std::runtime_error
{
public:
    CPatternFormatError(const std::string& message, int line, int pos, std::string shownLine)
        : std::runtime_error(message), m_nLine(line), m_nPos(pos), m_strLine(std::move(shownLine))
    {
    }
    int m_nLine;
    int m_nPos;
    std::string m_strLine; // the line's shown bytes, kErrorLineCutMark after a cut
};

// For the readers: the refusal of `text` at byte `at`, in the form given
// above (a CPatternFormatError). Never returns.
[[noreturn]] void ThrowPatternError(std::string_view text, std::size_t at,
                                    const std::string& reason);
// For the readers: the reason given for a box beyond kMaxPatternSide, and for
// live cells found beyond it.
[[nodiscard]] std::string BoxLimitReason(std::int64_t width, std::int64_t height);
[[nodiscard]] std::string CellsBeyondLimitReason();
// For the readers of rows of cell characters: the reason given for byte `c`,
// which is none of `cells` ("'.', 'O' and '*'"): "'X' in a row: only '.',
// 'O' and '*' are cells" (a byte that does not print by its value).
[[nodiscard]] std::string CellByteReason(char c, std::string_view cells);
// For the writers: the notes as lines, each ending in LF: nameTag and the
// name, authorTag and the author (each only when not empty and its tag is
// not), and commentTag and the comment for every comment; line ends inside a
// note become spaces, and blanks at a line's end are left out.
[[nodiscard]] std::string FormatNoteLines(const CPatternNotes& notes, std::string_view nameTag,
                                          std::string_view authorTag, std::string_view commentTag);
// For the readers: `text` without the spaces, tabs and CRs at either end.
[[nodiscard]] std::string_view TrimBlanks(std::string_view text);
