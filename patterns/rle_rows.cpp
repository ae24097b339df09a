// The RLE reader's body: the runs by the kernels of patterns/rle_body.h, the
// rows into the grid, and the banded read of large texts.
#include "patterns/rle_rows.h"

#include "core/step_pool.h"
#include "patterns/rle_body.h"
#include "platform/base/cpu_features.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

// Reads runs from one byte of the text to another, into rows of the grid.
// The whole body is one such stretch; a band is one that starts right after
// a row end (where the reader's state is that of a new row, known but for
// the row's number) and ends right after one.
class CRleBodyReader
{
public:
    // `banded`: the grid already holds every row this reader may write, and
    // other readers write other rows of it at the same time.
    CRleBodyReader(std::string_view text, CCpuLevel kernel, CTextPattern& pattern, bool banded)
        : m_text(text), m_kernel(std::min(kernel, CCpuLevel::Avx2)), m_pattern(pattern),
          m_bBanded(banded)
    {
        m_row.assign(kRleRowBytes, 0);
    }

    // Reads from text[begin] on, at the start of row `firstRow`, until the
    // pattern's '!' (true) or, when `bandEnd`, up to byte `size` (false),
    // which must follow a row end. Live cells are taken in rows above
    // rowsEnd (at most kMaxPatternSide) and refused from it on. Throws as
    // ReadRle does; without `bandEnd`, reaching `size` is the missing '!'.
    bool Read(std::size_t begin, std::size_t size, bool bandEnd, std::int64_t firstRow,
              std::int64_t rowsEnd);

    // The row after the last row end read.
    [[nodiscard]] std::int64_t GetRow() const { return m_nRow; }
    [[nodiscard]] const CRleBodyResult& GetResult() const { return m_result; }

private:
    [[noreturn]] void Fail(std::size_t at, const std::string& reason) const
    {
        ThrowPatternError(m_text, at, reason);
    }

    // Notes that the row's bytes from column `from` up to column `to` (each
    // clamped to the row) may have been stored into: only the 64-byte words
    // of those are packed and cleared at the row's end.
    void MarkStored(std::int64_t from, std::int64_t to)
    {
        constexpr auto kLast = static_cast<std::int64_t>(kMaxPatternSide + kRleStore);
        const auto first = static_cast<unsigned>(std::min(from, kLast) / 64);
        const auto last = static_cast<unsigned>((std::min(to, kLast) + 63) / 64);
        m_nStoredWords |= ((std::uint64_t{1} << last) - 1) & ~((std::uint64_t{1} << first) - 1);
    }

    // Moves the finished row's live cells, those in bits (m_blockBits) and
    // those in the bytes stored into, into the pattern's bits, and clears both.
    void FinishRow(std::int64_t y, std::int64_t rowEnd);

    std::string_view m_text;
    CCpuLevel m_kernel; // how the body is read where it can be
    CTextPattern& m_pattern;
    bool m_bBanded;
    std::vector<std::uint8_t> m_row;
    // The row's cells set in bits by ScanRleBlocksAvx2, besides those in m_row.
    std::array<std::uint64_t, kPatternRowWords + 1> m_blockBits{};
    // The 64-byte words of m_row that may hold stored bytes, bit w for word w.
    std::uint64_t m_nStoredWords = 0;
    std::int64_t m_nRow = 0;
    CRleBodyResult m_result;
};

void CRleBodyReader::FinishRow(std::int64_t y, std::int64_t rowEnd)
{
    // ScanRleBlocksAvx2 leaves its runs' end to be found here.
    for (std::size_t w = m_blockBits.size(); w-- > 0;)
    {
        if (m_blockBits[w] != 0)
        {
            rowEnd = std::max(rowEnd, static_cast<std::int64_t>(64 * w + 64) -
                                          std::countl_zero(m_blockBits[w]));
            break;
        }
    }
    const auto end = static_cast<std::size_t>(rowEnd);
    const std::size_t words = (end + 63) / 64;
    std::uint64_t* bits = nullptr;
    if (rowEnd != 0)
    {
        // A banded reader's grid holds its rows already.
        if (!m_bBanded)
            m_pattern.ReserveRows(static_cast<std::size_t>(y) + 1);
        bits = m_pattern.GetRow(static_cast<std::size_t>(y));
        for (std::size_t w = 0; w < words; ++w)
        {
            bits[w] = m_blockBits[w];
            m_blockBits[w] = 0;
        }
        m_result.nLiveWidth = std::max(m_result.nLiveWidth, rowEnd);
        m_result.nLiveHeight = y + 1;
    }
    // A live run's store may have left live bytes up to kRleStore past the
    // end: they are cleared with the rest.
    for (std::uint64_t stored = m_nStoredWords; stored != 0; stored &= stored - 1)
    {
        const auto w = static_cast<std::size_t>(std::countr_zero(stored));
        const std::uint64_t packed = PackAndClearRleBytes(m_row.data() + 64 * w);
        if (w < words)
            bits[w] |= packed;
    }
    if (end % 64 != 0)
        bits[words - 1] &= (std::uint64_t{1} << (end % 64)) - 1;
    m_nStoredWords = 0;
}

bool CRleBodyReader::Read(std::size_t begin, std::size_t size, bool bandEnd, std::int64_t firstRow,
                          std::int64_t rowsEnd)
{
    const auto* text = reinterpret_cast<const std::uint8_t*>(m_text.data());
    std::uint8_t* row = m_row.data();
    CRleRunState s;
    std::int64_t y = firstRow;
    s.nRowLimit = y < rowsEnd ? kMaxPatternSide : 0;
    std::size_t scalarUntil = 0; // ScanBlock is not tried before this byte
    for (std::size_t p = begin;; ++p)
    {
#if BRIMORA_SSE2
        if (m_kernel != CCpuLevel::Portable && p >= scalarUntil && s.nCount == 0 && p >= 3)
        {
            const std::size_t start = p;
#if BRIMORA_HAVE_AVX2_TARGET
            if (m_kernel == CCpuLevel::Avx2)
                p = ScanRleBlocksAvx2(text, p, size, row, m_blockBits.data(), s);
            else
#endif
            {
                const std::int64_t from = s.nX;
                p = ScanRleBlocksSse2(text, p, size, row, s);
                MarkStored(from, s.nX + static_cast<std::int64_t>(kRleStore));
            }
            // The block refused (or the text's tail) goes the scalar way,
            // from the start of the count that runs into it: the block
            // reader passed its digits by.
            scalarUntil = std::min(size, p + 16);
            while (p > start && static_cast<unsigned>(text[p - 1] - '0') < 10u)
                --p;
        }
#endif
        const std::size_t stop = std::max(scalarUntil, std::min(size, p + 16));
        const std::int64_t from = s.nX;
        p = ScanRleRuns(text, p, stop, row, s);
        MarkStored(from, s.nX + static_cast<std::int64_t>(kRleStore));
        if (p >= size)
        {
            if (!bandEnd)
                Fail(size, "the pattern ends without '!'");
            // Right after a row end: the row is new, and empty.
            m_nRow = y;
            m_result.nPopulation = s.nPopulation;
            return false;
        }
        if (p >= stop)
        {
            --p; // the loop's ++p
            continue;
        }
        const std::uint8_t k = kRleClasses[text[p]];
        if (k < 10)
        {
            // A count's second or later digit.
            s.nCount = s.nCount * 10 + k;
            if (s.nCount > kMaxRleRunCount)
                Fail(p, "run count beyond " + std::to_string(kMaxRleRunCount));
            continue;
        }
        const std::int64_t n = s.nCount != 0 ? s.nCount : 1;
        if (k == kRleLiveRun)
        {
            // A live run too long for one store, or beyond the limit.
            if (s.nX + n > s.nRowLimit)
                Fail(p, CellsBeyondLimitReason());
            std::memset(row + s.nX, 0xFF, static_cast<std::size_t>(n));
            MarkStored(s.nX, s.nX + n);
            s.nPopulation += n;
            s.nX += n;
            s.nRowEnd = s.nX;
            s.nCount = 0;
            continue;
        }
        if (k == kRleSpace)
            continue;
        if (k == kRleRowEnd)
        {
            FinishRow(y, s.nRowEnd);
            y += n;
            s.nX = 0;
            s.nCount = 0;
            s.nRowEnd = 0;
            s.nRowLimit = y < rowsEnd ? kMaxPatternSide : 0;
            continue;
        }
        if (k == kRlePatternEnd)
        {
            if (s.nCount != 0)
                Fail(p, "a run count without its cell");
            FinishRow(y, s.nRowEnd);
            m_nRow = y;
            m_result.nPopulation = s.nPopulation;
            return true;
        }
        const char c = static_cast<char>(text[p]);
        char shown[16];
        if (std::isprint(static_cast<unsigned char>(c)))
            std::snprintf(shown, sizeof shown, "'%c'", c);
        else
            std::snprintf(shown, sizeof shown, "byte 0x%02X", text[p]);
        Fail(p, std::string("unexpected ") + shown + " among the cells");
    }
}

// The rows that the row ends in text[begin, end) move on, or -1 when a
// count is not just the digits right before its '$' (a blank stands in it or
// before the '$', which the reader takes) or is beyond kMaxRleRunCount: the
// text is then left to the reader on one thread. Counts are read as the
// reader reads them, a count of 0 as none.
std::int64_t CountRowEnds(std::string_view text, std::size_t begin, std::size_t end)
{
    const char* const first = text.data() + begin;
    const char* const stop = text.data() + end;
    auto isDigit = [](char c) { return static_cast<unsigned>(c - '0') < 10u; };
    std::int64_t rows = 0;
    for (const char* at = first; at < stop;)
    {
        const auto* found =
            static_cast<const char*>(std::memchr(at, '$', static_cast<std::size_t>(stop - at)));
        if (found == nullptr)
            break;
        const char* digits = found;
        while (digits > first && isDigit(digits[-1]) && found - digits <= 10)
            --digits;
        std::int64_t count = 0;
        for (const char* d = digits; d < found; ++d)
            count = count * 10 + (*d - '0');
        const char* before = digits;
        while (before > first && kRleClasses[static_cast<std::uint8_t>(before[-1])] == kRleSpace)
            --before;
        if (count > kMaxRleRunCount || (before > first && isDigit(before[-1])))
            return -1;
        rows += count != 0 ? count : 1;
        at = found + 1;
    }
    return rows;
}

// One band of a banded read, on its own cache line.
struct alignas(64) CRleBand
{
    std::size_t nBegin = 0;
    std::size_t nEnd = 0;
    std::int64_t nRows = 0;     // what its row ends move on (first pass), -1 unknown
    std::int64_t nFirstRow = 0; // the row it starts in
    bool bRead = false;         // the second pass read it to its end, or the last to '!'
    CRleBodyResult result;
};

struct CRleBandJob
{
    std::string_view text;
    CCpuLevel kernel = CCpuLevel::Portable;
    CTextPattern* pPattern = nullptr;
    std::int64_t nGridRows = 0; // the rows the grid holds
    std::vector<CRleBand> bands;
};

void CountBand(void* context, int index)
{
    auto& job = *static_cast<CRleBandJob*>(context);
    CRleBand& band = job.bands[static_cast<std::size_t>(index)];
    band.nRows = CountRowEnds(job.text, band.nBegin, band.nEnd);
}

void ReadBand(void* context, int index)
{
    auto& job = *static_cast<CRleBandJob*>(context);
    CRleBand& band = job.bands[static_cast<std::size_t>(index)];
    const bool last = static_cast<std::size_t>(index) + 1 == job.bands.size();
    // The band's live cells stay within its own rows (the last band's reach
    // the grid's end); the grid's other rows are other threads'.
    const std::int64_t rowsEnd =
        std::min(band.nFirstRow + band.nRows + (last ? 1 : 0), job.nGridRows);
    // The band's rows of the grid, those it reads and those it skips, are
    // cleared here, on the band's thread.
    if (band.nFirstRow < rowsEnd)
    {
        std::fill(job.pPattern->GetRow(static_cast<std::size_t>(band.nFirstRow)),
                  job.pPattern->GetRow(static_cast<std::size_t>(rowsEnd)), std::uint64_t{0});
    }
    try
    {
        CRleBodyReader reader(job.text, job.kernel, *job.pPattern, true);
        const bool ended = reader.Read(band.nBegin, band.nEnd, !last, band.nFirstRow, rowsEnd);
        band.result = reader.GetResult();
        band.bRead = last ? ended : !ended && reader.GetRow() == band.nFirstRow + band.nRows;
    }
    catch (...)
    {
        // A refusal is worded by the reader on one thread.
        band.bRead = false;
    }
}

} // namespace

CRleBodyResult ReadRleBody(std::string_view text, std::size_t begin, CCpuLevel kernel,
                           CTextPattern& pattern)
{
    CRleBodyReader reader(text, kernel, pattern, false);
    reader.Read(begin, text.size(), false, 0, kMaxPatternSide);
    return reader.GetResult();
}

bool ReadRleBodyInBands(std::string_view text, std::size_t begin, CCpuLevel kernel,
                        CParallelExecutor& pool, int bands, CTextPattern& pattern,
                        CRleBodyResult& result)
{
    bands = std::clamp(bands, 1, kMaxStepBands);
    // A body that ends or goes wrong within its first band (or its first
    // kRleMinBandBytes) is read on one thread, which stops there: cutting the
    // bands would first look through the whole text, however large, for
    // their row ends, and the bands could not take it anyway.
    const std::size_t bodyBytes = text.size() - std::min(begin, text.size());
    const std::size_t probeEnd =
        std::min(text.size(),
                 begin + std::min(kRleMinBandBytes, bodyBytes / static_cast<std::size_t>(bands)));
    for (std::size_t p = begin; p < probeEnd; ++p)
    {
        const std::uint8_t k = kRleClasses[static_cast<std::uint8_t>(text[p])];
        if (k == kRlePatternEnd || k == kRleBad)
            return false;
    }
    CRleBandJob job;
    job.text = text;
    job.kernel = kernel;
    job.pPattern = &pattern;
    // Cut after the first row end at or past each nth of the body.
    const std::size_t size = text.size();
    const std::size_t length = size - std::min(begin, size);
    std::size_t from = begin;
    for (int i = 0; i < bands && from < size; ++i)
    {
        CRleBand band;
        band.nBegin = from;
        band.nEnd = size;
        const std::size_t cut = std::max(from, begin + length * static_cast<std::size_t>(i + 1) /
                                                           static_cast<std::size_t>(bands));
        if (i + 1 < bands && cut < size)
        {
            const void* found = std::memchr(text.data() + cut, '$', size - cut);
            if (found != nullptr)
                band.nEnd =
                    static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) + 1;
        }
        job.bands.push_back(band);
        from = band.nEnd;
    }
    if (job.bands.size() < 2)
        return false;

    const int count = static_cast<int>(job.bands.size());
    pool.Run(count, CountBand, &job);
    std::int64_t row = 0;
    for (CRleBand& band : job.bands)
    {
        if (band.nRows < 0)
            return false;
        band.nFirstRow = row;
        row += band.nRows;
    }
    // The last band's rows, counted to the text's end, are at least those up
    // to its '!' when the counts were read right.
    job.nGridRows = std::min<std::int64_t>(row + 1, kMaxPatternSide);
    // Each band clears its own rows.
    pattern.ReserveUnsetRows(static_cast<std::size_t>(job.nGridRows));
    pool.Run(count, ReadBand, &job);

    result = CRleBodyResult();
    for (const CRleBand& band : job.bands)
    {
        if (!band.bRead)
        {
            pattern.TrimRows(0);
            return false;
        }
        result.nPopulation += band.result.nPopulation;
        result.nLiveWidth = std::max(result.nLiveWidth, band.result.nLiveWidth);
        result.nLiveHeight = std::max(result.nLiveHeight, band.result.nLiveHeight);
    }
    // The grid holds the rows down to the last live one, as on one thread.
    pattern.TrimRows(static_cast<std::size_t>(result.nLiveHeight));
    return true;
}
