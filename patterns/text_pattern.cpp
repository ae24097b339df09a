// The text patterns' common parts: the cell grid, sniffing, placement,
// stamping and the error text.
#include "patterns/text_pattern.h"

#include "core/playfield.h"
#include "core/step_pool.h"
#include "patterns/error_position.h"
#include "patterns/life105.h"
#include "patterns/life106.h"
#include "patterns/plaintext.h"
#include "patterns/rle.h"
#include "platform/base/cpu_features.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <utility>

// Turns recognised pattern text into a playfield. The sniffers choose a format from the content,
// helped by the file name, and ReadTextPattern hands the text to that format's reader, which gives
// a CTextPattern: a grid of one bit per cell with the rule, topology and population beside it.
// PlacePattern then decides the field's size and where the box sits in it, and
// BuildTextPatternPlayfield makes the field and stamps the bits into its cells, in bands of rows
// on a pool when there are many. The pattern's population has to be set before the stamp, because
// it is copied and not counted again. One full-size grid is kept between patterns under a mutex,
// so the next pattern can take it over instead of allocating.
const char* const kUnknownPatternText =
    "The text is not a pattern: it is neither RLE, plaintext (.cells), Life 1.05, Life 1.06 "
    "nor a .gameoflife file.";

namespace
{

// Only `text` is lowered before comparing, so the suffix must be given in lower case: "GLIDER.RLE"
// ends with ".rle", but nothing ends with ".RLE".
bool EndsWith(std::string_view text, std::string_view suffix)
{
    if (text.size() < suffix.size())
        return false;
    const std::string_view tail = text.substr(text.size() - suffix.size());
    return std::equal(tail.begin(), tail.end(), suffix.begin(),
                      [](char a, char b)
                      { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// Eight cells of a fresh row for each byte of bits, in memory order: bit i
// alive (kCellAlive), else empty.
constexpr std::array<std::uint64_t, 256> MakeEightCells()
{
    std::array<std::uint64_t, 256> table{};
    for (std::size_t bits = 0; bits < 256; ++bits)
    {
        std::uint64_t cells = 0;
        for (std::size_t i = 0; i < 8; ++i)
        {
            // For bits = 0x05, bytes 0 and 2 become kCellAlive and the other six kCellEmpty. Empty
            // cells are written too, so a store from this table replaces eight cells whatever they
            // held.
            const std::uint64_t cell = (bits >> i & 1) != 0 ? kCellAlive : kCellEmpty;
            cells |= cell << (8 * i); // little-endian: byte i is cell i
        }
        table[bits] = cells;
    }
    return table;
}
constexpr std::array<std::uint64_t, 256> kEightCells = MakeEightCells();
static_assert(std::endian::native == std::endian::little, "kEightCells is laid out little-endian");

#if BRIMORA_HAVE_AVX2_TARGET
// Sets the live cells of words[0 .. count) (bit i of word w is cell 64 w + i)
// alive in cells, and with a mirror in pixels, 32 at a time: the 4 bytes of
// bits are spread over the vector's 32 bytes (byte j takes bits byte j / 8),
// each byte keeps its own bit j % 8, and the cells whose bit is set become 0
// (kCellAlive); the others keep their state. Words of 0 are skipped.
template <bool kMirror>
BRIMORA_AVX2_TARGET void StampWordsAvx2(const std::uint64_t* words, std::size_t count,
                                        CellState* cells, BYTE* pixels)
{
    static_assert(kCellAlive == 0, "live cells are cleared to 0");
    // The shuffle picks bytes within each 128-bit half only. Indices 2 and 3 still work in the
    // upper half because the 4 bytes of bits are first repeated across the whole vector.
    const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2,
                                            2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
    // Byte j of each group of eight holds 1 << (j % 8). Bit 10 of a word, for example, lies in
    // bits byte 1; vector byte 10 gets that byte and tests it with 0x04, which is its bit 2.
    const __m256i bit = _mm256_set1_epi64x(static_cast<std::int64_t>(0x8040201008040201));
    for (std::size_t w = 0; w < count; ++w)
    {
        const std::uint64_t word = words[w];
        if (word == 0)
            continue;
        for (std::size_t half = 0; half < 2; ++half)
        {
            // The cast keeps the low 32 bits, so half 0 takes cells 0 to 31 of the word and half 1
            // cells 32 to 63.
            const auto bits32 = static_cast<std::int32_t>(word >> (32 * half));
            const __m256i spreadBits = _mm256_shuffle_epi8(_mm256_set1_epi32(bits32), spread);
            const __m256i live = _mm256_cmpeq_epi8(_mm256_and_si256(spreadBits, bit), bit);
            auto* at = reinterpret_cast<__m256i*>(cells + 64 * w + 32 * half);
            // andnot clears the bytes where `live` is 0xFF and leaves the rest as loaded. That is
            // why a live cell has to be 0, and why 32 bytes are read and written back even for a
            // single live cell.
            _mm256_storeu_si256(at, _mm256_andnot_si256(live, _mm256_loadu_si256(at)));
            if constexpr (kMirror)
            {
                auto* pixel = reinterpret_cast<__m256i*>(pixels + 64 * w + 32 * half);
                _mm256_storeu_si256(pixel, _mm256_andnot_si256(live, _mm256_loadu_si256(pixel)));
            }
        }
    }
}
#endif

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

// A cell outside the grid reads as dead, so callers may probe neighbours past an edge. The bounds
// are the grid's own, the side limit and the rows held so far, not m_nWidth and m_nHeight.
bool CTextPattern::IsAlive(std::int32_t x, std::int32_t y) const
{
    if (x < 0 || y < 0 || x >= kMaxPatternSide || static_cast<std::size_t>(y) >= GetRowCount())
        return false;
    return (GetRow(static_cast<std::size_t>(y))[x / 64] >> (x % 64) & 1) != 0;
}

// The row is created, with zeroed rows up to it, if the grid doesn't reach that far: x = 70, y = 3
// makes rows 0 to 3 exist and sets bit 6 of word 1. Neither coordinate is checked, so both must
// already be within the limit. The population and the box aren't updated; the caller sets them.
void CTextPattern::SetAlive(std::int32_t x, std::int32_t y)
{
    ReserveRows(static_cast<std::size_t>(y) + 1);
    GetRow(static_cast<std::size_t>(y))[x / 64] |= std::uint64_t{1} << (x % 64);
}

namespace
{

// The grid kept between patterns (see CTextPattern::m_pBits).
// A plain pointer, never freed: patterns destroyed while the process ends
// may still give theirs back.
std::mutex g_keptGridMutex;
// Holds at most one grid, and owns it while non-null. Taking it leaves null behind under the same
// lock, so two patterns can't get the same memory.
std::uint64_t* g_pKeptGrid = nullptr; // guarded by g_keptGridMutex

// Only a grid of exactly this capacity is put in the slot, so whoever takes it knows its size
// without having it stored.
constexpr std::size_t kKeptGridRows = kMaxPatternSide;

} // namespace

// The source's row count and capacity go to 0 along with its pointer. With the old capacity left
// in place, a later ReserveRows on it would believe it had memory and write through null.
CTextPattern::CTextPattern(CTextPattern&& other) noexcept
    : m_nWidth(other.m_nWidth), m_nHeight(other.m_nHeight), m_nFieldWidth(other.m_nFieldWidth),
      m_nFieldHeight(other.m_nFieldHeight), m_rule(other.m_rule), m_topology(other.m_topology),
      m_nPopulation(other.m_nPopulation), m_notes(std::move(other.m_notes)),
      m_pBits(std::move(other.m_pBits)), m_nRows(std::exchange(other.m_nRows, 0)),
      m_nRowCapacity(std::exchange(other.m_nRowCapacity, 0))
{
}

CTextPattern& CTextPattern::operator=(CTextPattern&& other) noexcept
{
    if (this != &other)
    {
        m_nWidth = other.m_nWidth;
        m_nHeight = other.m_nHeight;
        m_nFieldWidth = other.m_nFieldWidth;
        m_nFieldHeight = other.m_nFieldHeight;
        m_rule = other.m_rule;
        m_topology = other.m_topology;
        m_nPopulation = other.m_nPopulation;
        m_notes = std::move(other.m_notes);
        // Swapping rather than moving gives `other` this pattern's old grid with its true
        // capacity, so the destructor there can still offer it to the slot.
        m_pBits.swap(other.m_pBits);
        std::swap(m_nRows, other.m_nRows);
        std::swap(m_nRowCapacity, other.m_nRowCapacity);
        // What this held goes with `other`, to be kept or freed there.
        other.m_nRows = 0;
    }
    return *this;
}

CTextPattern::~CTextPattern()
{
    // A pattern without a grid, or with one of another size, leaves here without taking the lock;
    // m_pBits then frees what it holds.
    if (m_nRowCapacity != kKeptGridRows)
        return;
    const std::lock_guard lock(g_keptGridMutex);
    // With the slot already filled, the grid stays with m_pBits and is freed as usual. release()
    // is what stops the kept one from being freed as well.
    if (g_pKeptGrid == nullptr)
        g_pKeptGrid = m_pBits.release();
}

CTextPattern::CTextPattern(const CTextPattern& other)
    : m_nWidth(other.m_nWidth), m_nHeight(other.m_nHeight), m_nFieldWidth(other.m_nFieldWidth),
      m_nFieldHeight(other.m_nFieldHeight), m_rule(other.m_rule), m_topology(other.m_topology),
      m_nPopulation(other.m_nPopulation), m_notes(other.m_notes)
{
    // Rows with unset contents are enough here, since the copy below overwrites each of them. Only
    // the rows in use are copied, not the source's capacity.
    ReserveUnsetRows(other.m_nRows);
    if (m_nRows != 0)
        std::memcpy(m_pBits.get(), other.m_pBits.get(), m_nRows * kPatternRowWords * 8);
}

CTextPattern& CTextPattern::operator=(const CTextPattern& other)
{
    // The copy is finished before this pattern is touched, so a failed allocation leaves it as it
    // was. The temporary then goes through move assignment, takes the old grid and disposes of it.
    if (this != &other)
        *this = CTextPattern(other);
    return *this;
}

// Grows the row count and never lowers it. The added rows hold whatever the memory held, including
// bits of an earlier pattern from the kept grid or rows dropped by TrimRows, so the caller must
// write each word of them before it is read.
void CTextPattern::ReserveUnsetRows(std::size_t count)
{
    if (count <= m_nRows)
        return;
    if (count > m_nRowCapacity)
    {
        // The grid's whole size, kMaxPatternSide rows, is taken at once (its
        // rows are only written as they come): growing it row by row would
        // copy it over and over.
        const std::size_t capacity = std::max(count, kKeptGridRows);
        std::unique_ptr<std::uint64_t[]> bits;
        if (capacity == kKeptGridRows)
        {
            // The lock covers only the exchange; a new allocation happens after it is released.
            const std::lock_guard lock(g_keptGridMutex);
            bits.reset(std::exchange(g_pKeptGrid, nullptr));
        }
        // No kept grid was available, or more rows than the kept size were asked for.
        if (bits == nullptr)
            bits = std::make_unique_for_overwrite<std::uint64_t[]>(capacity * kPatternRowWords);
        // The old rows must be copied before m_pBits is replaced, which frees them. m_nRows still
        // holds the old count at this point, so only rows with contents are read.
        if (m_nRows != 0)
            std::memcpy(bits.get(), m_pBits.get(), m_nRows * kPatternRowWords * 8);
        m_pBits = std::move(bits);
        m_nRowCapacity = capacity;
    }
    m_nRows = count;
}

void CTextPattern::ReserveRows(std::size_t count)
{
    // The old count is saved first because ReserveUnsetRows changes m_nRows. The row pointers are
    // taken after that call, since it may have moved the grid.
    const std::size_t rows = m_nRows;
    if (count <= rows)
        return;
    ReserveUnsetRows(count);
    std::fill(GetRow(rows), GetRow(count), std::uint64_t{0});
}

// Memory and capacity stay, and the dropped rows keep their bits. ReserveRows clears them if they
// come back into use; ReserveUnsetRows does not. A count above the present one changes nothing.
void CTextPattern::TrimRows(std::size_t count)
{
    m_nRows = std::min(count, m_nRows);
}

// Counts whole rows, bits past the box's width included, so rows got from ReserveUnsetRows must
// have been written by now.
void CTextPattern::CountPopulation()
{
    std::uint32_t population = 0;
    for (std::size_t i = 0; i < m_nRows * kPatternRowWords; ++i)
        population += static_cast<std::uint32_t>(std::popcount(m_pBits[i]));
    m_nPopulation = population;
}

CPatternFormat SniffPatternFormat(std::string_view text)
{
    // A UTF-8 byte order mark would otherwise hide the first character from the tests below.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    text.remove_prefix(i);
    if (text.empty())
        return CPatternFormat::Unknown;
    // Both Life tests must come before the loop that skips '#' lines, which would swallow their
    // header. The 1.05 test comes first because the shorter prefix matches it too; any other
    // "#Life" line counts as Life 1.06.
    if (text.starts_with("#Life 1.05"))
        return CPatternFormat::Life105;
    if (text.starts_with("#Life"))
        return CPatternFormat::Life106;
    // RLE: comment lines, then a header line "x = ...".
    while (!text.empty() && text.front() == '#')
    {
        const std::size_t lineEnd = text.find('\n');
        // A comment with no line end uses up the text, which leaves it empty and so Unknown. Blank
        // lines between comments are skipped as well.
        text.remove_prefix(lineEnd == std::string_view::npos ? text.size() : lineEnd + 1);
        while (!text.empty() && IsBlank(text.front()))
            text.remove_prefix(1);
    }
    if (text.empty())
        return CPatternFormat::Unknown;
    switch (text.front())
    {
    case '{':
    case '[':
        return CPatternFormat::Json;
    case 'x':
    {
        // The '=' is required, with spaces or tabs allowed before it: "x = 3" and "x=3" are RLE,
        // while a word that merely starts with x is Unknown. A bare RLE body such as "bo$" isn't
        // recognised here, and SniffPatternFile may then go by the file name.
        std::size_t j = 1;
        while (j < text.size() && (text[j] == ' ' || text[j] == '\t'))
            ++j;
        return j < text.size() && text[j] == '=' ? CPatternFormat::Rle : CPatternFormat::Unknown;
    }
    case '!':
    case '.':
    case 'O':
    case '*':
        return CPatternFormat::Plaintext;
    default:
        return CPatternFormat::Unknown;
    }
}

CPatternFormat SniffPatternFile(std::string_view fileName, std::string_view text)
{
    // This extension alone outranks the content. The others are asked only when the content gives
    // no answer, so a .cells file that opens with an RLE header is read as RLE.
    if (EndsWith(fileName, ".gameoflife"))
        return CPatternFormat::Json;
    const CPatternFormat sniffed = SniffPatternFormat(text);
    if (sniffed != CPatternFormat::Unknown)
        return sniffed;
    if (EndsWith(fileName, ".rle"))
        return CPatternFormat::Rle;
    if (EndsWith(fileName, ".cells"))
        return CPatternFormat::Plaintext;
    if (EndsWith(fileName, ".lif") || EndsWith(fileName, ".life"))
        return CPatternFormat::Life106;
    return CPatternFormat::Unknown;
}

CTextPattern ReadTextPattern(CPatternFormat format, std::string_view text)
{
    switch (format)
    {
    case CPatternFormat::Rle:
        return ReadRle(text);
    case CPatternFormat::Plaintext:
        return ReadPlaintext(text);
    case CPatternFormat::Life105:
        return ReadLife105(text);
    case CPatternFormat::Life106:
        return ReadLife106(text);
    // Json is recognised by the sniffers but has no reader here, so it ends in the same error as
    // Unknown; a caller has to handle it before this call.
    case CPatternFormat::Json:
    case CPatternFormat::Unknown:
        break;
    }
    throw std::runtime_error(kUnknownPatternText);
}

CPatternPlacement PlacePattern(std::int32_t boxWidth, std::int32_t boxHeight,
                               std::int32_t fieldWidth, std::int32_t fieldHeight,
                               std::int32_t optionsWidth, std::int32_t optionsHeight,
                               bool optionsBitmap)
{
    CPatternPlacement placement;
    placement.bDrawAsBitmap = optionsBitmap;
    // A size given by the pattern wins even over larger options, and one non-zero side is enough
    // for both to be taken.
    if (fieldWidth != 0 || fieldHeight != 0)
    {
        placement.nWidth = fieldWidth;
        placement.nHeight = fieldHeight;
    }
    else if (boxWidth <= optionsWidth && boxHeight <= optionsHeight)
    {
        placement.nWidth = optionsWidth;
        placement.nHeight = optionsHeight;
    }
    else
    {
        // A box of 100 x 30 with options of 80 x 60 is too wide, so the field becomes 120 x 50 and
        // the box sits at (10, 10). Near kMaxPatternSide the cap shrinks the margin.
        constexpr std::int32_t kMargin = 10;
        placement.nWidth = std::min(boxWidth + 2 * kMargin, kMaxPatternSide);
        placement.nHeight = std::min(boxHeight + 2 * kMargin, kMaxPatternSide);
        // Only a field sized here can switch the bitmap on by itself; in the other two cases the
        // option decides.
        if (placement.nWidth > kPatternCircleLimit || placement.nHeight > kPatternCircleLimit)
            placement.bDrawAsBitmap = true;
    }
    // The division rounds down for a box that fits, so an odd spare cell goes to the right or
    // bottom: width 3 in 10 leaves 3 columns on the left and 4 on the right.
    placement.nLeft = (placement.nWidth - boxWidth) / 2;
    placement.nTop = (placement.nHeight - boxHeight) / 2;
    return placement;
}

CPatternPlacement PlacePattern(const CTextPattern& pattern, std::int32_t optionsWidth,
                               std::int32_t optionsHeight, bool optionsBitmap)
{
    return PlacePattern(pattern.m_nWidth, pattern.m_nHeight, pattern.m_nFieldWidth,
                        pattern.m_nFieldHeight, optionsWidth, optionsHeight, optionsBitmap);
}

namespace
{

// The rows StampPattern sets: the grid's, down to the box's height.
std::size_t StampedRows(const CTextPattern& pattern)
{
    // A negative height is raised to 0 before the cast, which would otherwise turn it into a huge
    // row count.
    return std::min(pattern.GetRowCount(),
                    static_cast<std::size_t>(std::max(pattern.m_nHeight, 0)));
}

// Sets the live cells of the pattern's rows firstRow ... endRow - 1.
void StampRows(CCpuLevel kernel, const CTextPattern& pattern, CPlayfield& playfield,
               std::int32_t left, std::int32_t top, std::size_t firstRow, std::size_t endRow)
{
    const bool mirror = playfield.m_hBitmap != nullptr;
    const auto width = static_cast<std::size_t>(std::max(pattern.m_nWidth, 0));
    // A width of 130 gives 3 words, of which 2 are whole; the third holds the last 2 cells and is
    // set bit by bit. That last word isn't masked to the width, so the grid must hold no bits past
    // it.
    const std::size_t words = std::min(kPatternRowWords, (width + 63) / 64);
    // The words wholly inside the box are written whole: 64 cells of a fresh
    // row, alive or empty, by the vector kernel (with the mirror) or 8 at a
    // time from kEightCells (without).
    const std::size_t wholeWords = width / 64;
    for (std::size_t y = firstRow; y < endRow; ++y)
    {
        const std::uint64_t* bits = pattern.GetRow(y);
        const std::size_t fieldY = static_cast<std::size_t>(top) + y;
        CellState* cells = playfield.m_current[fieldY] + left;
        BYTE* pixels = mirror ? playfield.m_bitmapRows[fieldY] + left : nullptr;
        std::size_t w = 0;
#if BRIMORA_HAVE_AVX2_TARGET
        if (kernel >= CCpuLevel::Avx2)
        {
            if (mirror)
                StampWordsAvx2<true>(bits, wholeWords, cells, pixels);
            else
                StampWordsAvx2<false>(bits, wholeWords, cells, pixels);
            w = wholeWords;
        }
#else
        (void)kernel;
#endif
        for (; w < words; ++w)
        {
            const std::uint64_t word = bits[w];
            // Skipping relies on the field being fresh: its cells are already empty, and nothing
            // here clears a live one.
            if (word == 0)
                continue;
            // The table stores full groups of eight, so it is kept to words inside the box, where
            // it can't write past the row's last cell. It fills the cells only; with a mirror, the
            // loop below sets cell and pixel together.
            if (w < wholeWords && !mirror)
            {
                for (std::size_t b = 0; b < 8; ++b)
                {
                    const std::uint64_t eight = kEightCells[(word >> (8 * b)) & 0xFF];
                    std::memcpy(cells + w * 64 + 8 * b, &eight, 8);
                }
                continue;
            }
            // Takes the lowest set bit and clears it, so the loop runs once per live cell: a word
            // of binary 1010 sets x = 1, then x = 3, past the word's base.
            for (std::uint64_t rest = word; rest != 0; rest &= rest - 1)
            {
                const std::size_t x = w * 64 + static_cast<std::size_t>(std::countr_zero(rest));
                cells[x] = kCellAlive;
                if (mirror)
                    pixels[x] = kCellAlive;
            }
        }
    }
}

// The pattern's population becomes the playfield's.
void FinishStamp(const CTextPattern& pattern, CPlayfield& playfield)
{
    // A fresh playfield holds no live cell outside the box, and the reader
    // counted those inside.
    playfield.m_nPopulation = pattern.m_nPopulation;
    if (playfield.m_nPopulation > playfield.m_nMaxPopulation)
        playfield.m_nMaxPopulation = playfield.m_nPopulation;
    // Adds one history entry per call, so it has to run once per stamp, after the bands and not
    // inside them.
    playfield.m_history.push_back(playfield.m_nPopulation);
}

// One job is shared by the bands, which only read it. It lives on StampPatternInBands's stack, so
// it must outlast the last band.
struct CStampJob
{
    CCpuLevel kernel = CCpuLevel::Portable;
    const CTextPattern* pPattern = nullptr;
    CPlayfield* pPlayfield = nullptr;
    std::int32_t nLeft = 0;
    std::int32_t nTop = 0;
    std::size_t nRows = 0;
    int nBands = 1;
};

void StampBand(void* context, int band)
{
    const auto& job = *static_cast<const CStampJob*>(context);
    const auto bands = static_cast<std::size_t>(job.nBands);
    const auto index = static_cast<std::size_t>(band);
    // Each band ends where the next begins, so no row is missed or stamped twice: 10 rows in 3
    // bands give 0 to 3, 3 to 6 and 6 to 10, ends excluded. As bands write different rows, they
    // need no lock.
    StampRows(job.kernel, *job.pPattern, *job.pPlayfield, job.nLeft, job.nTop,
              job.nRows * index / bands, job.nRows * (index + 1) / bands);
}

} // namespace

void StampPattern(const CTextPattern& pattern, CPlayfield& playfield, std::int32_t left,
                  std::int32_t top)
{
    const CCpuLevel fastest = ActiveCpuLevel();
    // Multiplied in 64 bits, from the rows that will really be stamped. Below the threshold the
    // shared pool isn't even asked for, and with a single thread the work stays on this one.
    const auto cells = static_cast<std::int64_t>(StampedRows(pattern)) *
                       std::max<std::int64_t>(pattern.m_nWidth, 0);
    if (cells >= kBandedStampCells)
    {
        CParallelExecutor& pool = CParallelExecutor::Shared();
        if (pool.GetThreadCount() > 1)
        {
            StampPatternInBands(fastest, pattern, playfield, left, top, pool,
                                pool.GetThreadCount() * kStampBandsPerThread);
            return;
        }
    }
    StampPatternWith(fastest, pattern, playfield, left, top);
}

// The level is used as given, so the processor must support it; StampPattern passes the active
// one.
void StampPatternWith(CCpuLevel level, const CTextPattern& pattern, CPlayfield& playfield,
                      std::int32_t left, std::int32_t top)
{
    StampRows(level, pattern, playfield, left, top, 0, StampedRows(pattern));
    FinishStamp(pattern, playfield);
}

void StampPatternInBands(CCpuLevel level, const CTextPattern& pattern, CPlayfield& playfield,
                         std::int32_t left, std::int32_t top, CParallelExecutor& pool, int bands)
{
    CStampJob job;
    job.kernel = level;
    job.pPattern = &pattern;
    job.pPlayfield = &playfield;
    job.nLeft = left;
    job.nTop = top;
    job.nRows = StampedRows(pattern);
    // No more bands than rows, and at least one: 5 rows asked for in 16 bands run as 5, and a
    // pattern without rows runs one empty band, which still leads to FinishStamp.
    job.nBands = static_cast<int>(std::clamp<std::int64_t>(
        std::min<std::int64_t>(bands, static_cast<std::int64_t>(job.nRows)), 1, kMaxStepBands));
    pool.Run(job.nBands, StampBand, &job);
    FinishStamp(pattern, playfield);
}

std::unique_ptr<CPlayfield> BuildTextPatternPlayfield(const CTextPattern& pattern,
                                                      const CPatternPlacement& placement)
{
    auto playfield =
        std::make_unique<CPlayfield>(placement.nWidth, placement.nHeight, placement.bDrawAsBitmap);
    playfield->m_rule = pattern.m_rule;
    playfield->m_topology = pattern.m_topology;
    StampPattern(pattern, *playfield, placement.nLeft, placement.nTop);
    return playfield;
}

// Gives the smallest box around the live cells. Live cells at (3, 1) and (5, 4) give left 3, top
// 1, width 3 and height 4. A field with no live cell returns a default CLiveBox.
CLiveBox FindLiveBox(const CPlayfield& playfield)
{
    std::int32_t left = playfield.m_nWidth;
    std::int32_t right = -1;
    std::int32_t top = -1;
    std::int32_t bottom = -1;
    // top stays -1 until a live cell is found, which also marks an empty field at the end. left
    // starts at the width, so the first live cell replaces it.
    for (std::int32_t y = 0; y < playfield.m_nHeight; ++y)
    {
        const CellState* row = playfield.m_current[static_cast<std::size_t>(y)];
        const CellState* end = row + playfield.m_nWidth;
        const CellState* first = std::find(row, end, kCellAlive);
        if (first == end)
            continue;
        if (top < 0)
            top = y;
        bottom = y;
        left = std::min(left, static_cast<std::int32_t>(first - row));
        // The last live cell, searched from the right end down to `right`.
        for (std::int32_t x = playfield.m_nWidth - 1; x > right; --x)
        {
            if (row[x] == kCellAlive)
            {
                right = x;
                break;
            }
        }
    }
    CLiveBox box;
    if (top < 0)
        return box;
    box.nLeft = left;
    box.nTop = top;
    box.nWidth = right - left + 1;
    box.nHeight = bottom - top + 1;
    return box;
}

// Never returns. `at` is a byte offset into text, from which the line, the position and the shown
// line are worked out for both the message and the exception's own fields.
void ThrowPatternError(std::string_view text, std::size_t at, const std::string& reason)
{
    const CTextPosition position = FindTextPosition(text, at);
    // One byte more than is shown tells whether the line is cut.
    std::string line =
        ShownErrorLineText(LineFrom(text, position.nLineStart, kShownErrorLineBytes + 1));
    // The message must be built before `line` is moved into the exception below.
    const std::string message =
        FormatErrorHead(position.nLine, position.nPos) + reason + "\r\n" + line;
    throw CPatternFormatError(message, position.nLine, position.nPos, std::move(line));
}

// Takes 64-bit sides so that a box too large for 32 bits can still be reported with its real size.
std::string BoxLimitReason(std::int64_t width, std::int64_t height)
{
    return "the pattern's box of " + std::to_string(width) + " x " + std::to_string(height) +
           " cells exceeds the limit of " + std::to_string(kMaxPatternSide) + " x " +
           std::to_string(kMaxPatternSide);
}

std::string CellsBeyondLimitReason()
{
    return "live cells beyond the limit of " + std::to_string(kMaxPatternSide) + " x " +
           std::to_string(kMaxPatternSide);
}

std::string CellByteReason(char c, std::string_view cells)
{
    char shown[16];
    // The casts matter for bytes of 0x80 and above: where char is signed they would be negative,
    // which isprint doesn't accept and %02X would print with extra digits. A byte of 0x07 is shown
    // as "byte 0x07".
    if (std::isprint(static_cast<unsigned char>(c)))
        std::snprintf(shown, sizeof shown, "'%c'", c);
    else
        std::snprintf(shown, sizeof shown, "byte 0x%02X", static_cast<unsigned char>(c));
    return std::string(shown) + " in a row: only " + std::string(cells) + " are cells";
}

// Unlike IsBlank, '\n' isn't counted, so this suits a single line, where '\r' may be left from a
// CRLF end. The result points into the caller's text and must not outlive it.
std::string_view TrimBlanks(std::string_view text)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

CPatternNotes NamedNotes(std::string name)
{
    CPatternNotes notes;
    notes.strName = std::move(name);
    return notes;
}

std::string FormatNoteLines(const CPatternNotes& notes, std::string_view nameTag,
                            std::string_view authorTag, std::string_view commentTag)
{
    std::string out;
    const auto line = [&out](std::string_view tag, std::string_view note)
    {
        out += tag;
        // A line break inside a note would start a line without its tag, which a reader could take
        // for cells, so each CR or LF becomes a space.
        for (const char c : note)
            out.push_back(c == '\r' || c == '\n' ? ' ' : c);
        // Also trims the tag's own space, so an empty comment tagged "#C " is written as "#C". The
        // loop can't reach into an earlier line, because that ends in '\n'.
        while (!out.empty() && (out.back() == ' ' || out.back() == '\t'))
            out.pop_back();
        out.push_back('\n');
    };
    // An empty tag leaves the name or author out, for formats without such a line. Comments have
    // no such test, and empty ones are still written, which keeps their line count.
    if (!nameTag.empty() && !notes.strName.empty())
        line(nameTag, notes.strName);
    if (!authorTag.empty() && !notes.strAuthor.empty())
        line(authorTag, notes.strAuthor);
    for (const std::string& comment : notes.comments)
        line(commentTag, comment);
    return out;
}
