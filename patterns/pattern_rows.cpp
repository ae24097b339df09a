// The pattern file's rows (ReadRows, WriteRows) and the loader's and writer's
// other steps that don't need the view.
#include "patterns/pattern_rows.h"

#include "patterns/pattern_file.h"

#include "core/cell_count.h"
#include "core/playfield.h"
#include "core/rule.h"
#include "patterns/json_document.h"
#include "platform/base/archive.h"
#include "platform/base/cpu_features.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// Marking clears a byte with andnot, and counting and FormatRow compare with zero, so another
// value for a live cell would break all three at once.
static_assert(kCellAlive == 0, "the row loops clear alive cells to 0");

// The vector loops ask for the bytes this far ahead of the row and of its
// cells: the processor's own prefetch stops at each page's end, and the
// mapped text's pages are small and scattered.
constexpr std::size_t kPrefetchAhead = 2048;

// Sets cells[i] alive for every 'x' among row[0 .. length) and leaves the
// others as they are; with a mirror, sets pixels[i] the same way. Returns how
// many of cells[0 .. length) are alive afterwards. Rows are thousands of bytes
// long: whole vectors of them at a time, the row read once for both buffers.
template <bool kMirror>
std::uint32_t MarkAlivePortable(const BYTE* row, std::size_t length, BYTE* cells, BYTE* pixels)
{
    std::uint32_t population = 0;
    std::size_t i = 0;
#if BRIMORA_SSE2
    // Any bytes below a full block, and the entire row without SSE2, are left to the plain loop at
    // the end, which carries on from the same `i`.
    const __m128i x = _mm_set1_epi8('x');
    const __m128i zero = _mm_setzero_si128();
    while (length - i >= 16)
    {
        // Each byte of counts goes up by one per block at most: 255 blocks
        // fit before they are summed.
        __m128i counts = zero;
        constexpr std::size_t kRun = std::size_t{255} * 16;
        // One run is at most 255 * 16 = 4080 bytes. A row of 5000 takes a run to 4080, then 57
        // blocks to 4992, and leaves 8 bytes for the plain loop.
        const std::size_t stop = length - i >= kRun ? i + kRun : length;
        for (; stop - i >= 16; i += 16)
        {
            // `i` moves in steps of 16, so this asks once for every 64 bytes, the usual size of a
            // cache line, rather than four times.
            if (i % 64 == 0)
            {
                PrefetchAhead(row + i, kPrefetchAhead);
                PrefetchAhead(cells + i, kPrefetchAhead);
            }
            // `live` has all bits set in each byte where the row has 'x' and none elsewhere.
            const __m128i live =
                _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i)), x);
            const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + i));
            // andnot computes ~live & old: a byte under 'x' becomes 0, which is alive, and any
            // other keeps its old value.
            const __m128i now = _mm_andnot_si128(live, old);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + i), now);
            // The comparison gives 0xFF, that is -1, for a live cell, so subtracting it adds one.
            // It looks at `now` and not at `live`, so cells that were alive before are counted
            // too.
            counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(now, zero));
            if constexpr (kMirror)
            {
                // The pixels get the same mask instead of a copy of the cells, so those without an
                // 'x' keep their own values.
                const __m128i pixel = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i),
                                 _mm_andnot_si128(live, pixel));
            }
        }
        // Adds up the sixteen byte counters in two halves of eight. A half is at most 8 * 255 =
        // 2040, so its low 32 bits hold it all.
        const __m128i sums = _mm_sad_epu8(counts, zero);
        population += static_cast<std::uint32_t>(_mm_cvtsi128_si32(sums)) +
                      static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
    }
#endif
    for (; i < length; ++i)
    {
        if (row[i] == 'x')
        {
            cells[i] = kCellAlive;
            if constexpr (kMirror)
                pixels[i] = kCellAlive;
        }
        // Stands outside the 'x' test because a cell that was already alive counts as well.
        population += cells[i] == kCellAlive;
    }
    return population;
}

#if BRIMORA_HAVE_AVX2_TARGET

// MarkAlivePortable in 32-byte vectors, for processors with AVX2; the last
// bytes of a row go to the portable loop.
template <bool kMirror>
BRIMORA_AVX2_TARGET std::uint32_t MarkAliveAvx2(const BYTE* row, std::size_t length, BYTE* cells,
                                                BYTE* pixels)
{
    std::uint32_t population = 0;
    std::size_t i = 0;
    const __m256i x = _mm256_set1_epi8('x');
    const __m256i zero = _mm256_setzero_si256();
    while (length - i >= 32)
    {
        __m256i counts = zero;
        constexpr std::size_t kRun = std::size_t{255} * 32;
        // The counters are still single bytes, so the limit is again 255 blocks, now 255 * 32 =
        // 8160 bytes.
        const std::size_t stop = length - i >= kRun ? i + kRun : length;
        for (; stop - i >= 32; i += 32)
        {
            if (i % 64 == 0)
            {
                PrefetchAhead(row + i, kPrefetchAhead);
                PrefetchAhead(cells + i, kPrefetchAhead);
            }
            const __m256i live =
                _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i)), x);
            const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells + i));
            const __m256i now = _mm256_andnot_si256(live, old);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(cells + i), now);
            counts = _mm256_sub_epi8(counts, _mm256_cmpeq_epi8(now, zero));
            if constexpr (kMirror)
            {
                const __m256i pixel =
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + i));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels + i),
                                    _mm256_andnot_si256(live, pixel));
            }
        }
        // Here there are four sums of eight bytes. The upper two are added to the lower two, and
        // what remains is read out as in the 16-byte version.
        const __m256i sums = _mm256_sad_epu8(counts, zero);
        const __m128i half =
            _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
        population += static_cast<std::uint32_t>(_mm_cvtsi128_si32(half)) +
                      static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(half, half)));
    }
    // At most 31 bytes are left, all buffers moved on by the same `i`: of 60 bytes, 32 are done
    // here, then 16 as one block and 12 singly. Without a mirror `pixels` is null and must not be
    // offset.
    return population + MarkAlivePortable<kMirror>(row + i, length - i, cells + i,
                                                   kMirror ? pixels + i : nullptr);
}

#endif

template <bool kMirror>
std::uint32_t MarkAlive(const BYTE* row, std::size_t length, BYTE* cells, BYTE* pixels)
{
#if BRIMORA_HAVE_AVX2_TARGET
    // The AVX2 version may run only after this test: its instructions are illegal on a processor
    // without them. Both versions give the same cells and count.
    if (CpuRuns(CCpuLevel::Avx2))
        return MarkAliveAvx2<kMirror>(row, length, cells, pixels);
#endif
    return MarkAlivePortable<kMirror>(row, length, cells, pixels);
}

// row[i] = 'x' for a live cell, '.' for any other state.
void FormatRow(const CellState* cells, std::size_t width, char* row)
{
    // Writes exactly `width` characters and no terminating NUL; with a width of 0 neither pointer
    // is touched.
    std::size_t i = 0;
#if BRIMORA_SSE2
    const __m128i zero = _mm_setzero_si128();
    const __m128i x = _mm_set1_epi8('x');
    const __m128i dot = _mm_set1_epi8('.');
    for (; i + 16 <= width; i += 16)
    {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + i));
        const __m128i alive = _mm_cmpeq_epi8(c, zero);
        // Picks by mask: 'x' where `alive` is set, '.' where it is not.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i),
                         _mm_or_si128(_mm_and_si128(alive, x), _mm_andnot_si128(alive, dot)));
    }
#endif
    for (; i < width; ++i)
        row[i] = cells[i] == kCellAlive ? 'x' : '.';
}

// Formats into an 80-byte buffer and writes what was formatted.
template <typename... Args> void WriteFormatted(CArchive& ar, const char* format, Args... args)
{
    char buffer[80];
    const int length = std::snprintf(buffer, sizeof buffer, format, args...);
    // snprintf returns the length the full text would have, which may exceed the buffer; then only
    // the 79 characters really there are written, without the NUL. A negative result, a formatting
    // error, writes nothing.
    if (length > 0)
        ar.Write(buffer, static_cast<std::size_t>(length) < sizeof buffer
                             ? static_cast<std::size_t>(length)
                             : sizeof buffer - 1);
}

[[noreturn]] void Refuse(const char* text)
{
    // The exception copies the text, so callers may pass a local buffer or a temporary string's
    // c_str(). ReadJson turns it into an error of kind content.
    throw std::runtime_error(text);
}

} // namespace

std::int32_t ConvertPatternNumber(const CJsonNode& number)
{
    // The text lies in the mapping, which is not NUL-terminated: strtol gets
    // a terminated copy.
    const std::string text(number.GetText());
    errno = 0;
    // Reading stops at the first character that isn't part of an integer, so 60.9 gives 60.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    // long has 64 bits here: strtol saturates only at its own range.
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    // Clamping keeps the sign: 3000000000 becomes 2147483647, where a plain cast to 32 bits would
    // give -1294967296.
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

void CheckPatternSize(const CPatternSize& size)
{
    char text[160];
    // True when exactly one side is 0: 0 x 5 is refused here, 0 x 0 is an empty field and passes.
    if ((size.nWidth == 0) != (size.nHeight == 0))
    {
        std::snprintf(text, sizeof text,
                      "pattern size %d x %d refused: width and height must both be 0 or both "
                      "at least 1",
                      size.nWidth, size.nHeight);
        Refuse(text);
    }
    // The limits below are asked of positive sides only. 0 x 0 and negative sides return without a
    // refusal here and go on to the CPlayfield constructor.
    if (size.nWidth <= 0 || size.nHeight <= 0)
        return;
    if (size.nWidth > kPatternMaxSide || size.nHeight > kPatternMaxSide)
    {
        std::snprintf(text, sizeof text,
                      "pattern size %d x %d refused: a side may be at most %d cells", size.nWidth,
                      size.nHeight, static_cast<int>(kPatternMaxSide));
        Refuse(text);
    }
    // One side is widened before the multiplication, because a product such as 70000 x 70000 =
    // 4900000000 doesn't fit in 32 bits.
    if (static_cast<std::int64_t>(size.nWidth) * size.nHeight > kPatternMaxCells)
    {
        std::snprintf(text, sizeof text, "pattern size %d x %d refused: more than %lld cells",
                      size.nWidth, size.nHeight, static_cast<long long>(kPatternMaxCells));
        Refuse(text);
    }
}

CPatternSize ReadPatternSize(const CJsonNode& root)
{
    // Only the kind is tested; the version's value is not looked at. The order of the tests
    // decides which text is shown when several members are wrong.
    if (root.Find("version").GetKind() != kJsonNumber)
        Refuse("version not numeric");
    const CJsonNode& width = root.Find("width");
    if (width.GetKind() != kJsonNumber)
        Refuse("width not numeric");
    const CJsonNode& height = root.Find("height");
    if (height.GetKind() != kJsonNumber)
        Refuse("height not numeric");

    CPatternSize size;
    size.nWidth = ConvertPatternNumber(width);
    size.nHeight = ConvertPatternNumber(height);

    CheckPatternSize(size);
    return size;
}

CRuleSetting ReadPatternRule(const CJsonNode& root, const CPatternSize& size)
{
    const CJsonNode& member = root.Find("rule");
    // Gives the default setting. WritePatternFile counts on this when it leaves the member out for
    // Conway's Life on a bounded field.
    if (member.GetKind() == kJsonNull)
        return {};
    // Without escapes the raw text between the quotes is the value itself, so nothing has to be
    // decoded.
    if (member.GetKind() != kJsonString || member.HasEscapes())
        Refuse("rule not a string without escape chars");
    const std::string_view quoted = member.GetText();
    // Drops the two quotes: the nine bytes of "B36/S23" with its quotes become seven.
    const std::string_view text = quoted.substr(1, quoted.size() - 2);
    const CRuleText parsed = ParseRule(text);
    if (!parsed.IsValid())
        Refuse(parsed.strError.c_str());
    // A rule may bring a field of its own; 0 x 0 means it has none. "B3/S23:T60,40" is accepted
    // for a 60 x 40 pattern and refused for a 60 x 50 one.
    if ((parsed.nFieldWidth != 0 || parsed.nFieldHeight != 0) &&
        (parsed.nFieldWidth != size.nWidth || parsed.nFieldHeight != size.nHeight))
        Refuse(("rule \"" + std::string(text) + "\" refused: its field is not the pattern's size")
                   .c_str());
    return {parsed.rule, parsed.topology};
}

std::unique_ptr<CPlayfield> BuildPatternPlayfield(const CJsonNode& root, bool withBitmap)
{
    // Size and rule are checked before the playfield is made, so a refused pattern costs no memory
    // for its cells.
    const CPatternSize size = ReadPatternSize(root);
    const CRuleSetting setting = ReadPatternRule(root, size);
    auto playfield = std::make_unique<CPlayfield>(size.nWidth, size.nHeight, withBitmap);
    // If a row is refused, the exception leaves through the unique_ptr, which frees the
    // half-filled playfield.
    ReadRows(*playfield, root);
    playfield->m_rule = setting.rule;
    playfield->m_topology = setting.topology;
    return playfield;
}

void WritePatternFile(CArchive& ar, const CPlayfield& playfield)
{
    WriteFormatted(ar, "{\r\n\"version\":%d,", 1);
    WriteRows(playfield, ar);
    // WriteRows ends without a comma, so this optional member brings the one that separates it.
    if (!playfield.m_rule.IsConway() || playfield.m_topology != CTopology::Bounded)
    {
        std::string rule = ",\r\n\"rule\":\"" + RuleText(playfield.m_rule);
        // The size written is the playfield's own, as ReadPatternRule demands when the file is
        // read back: a 60 x 40 wrapped field gives "B36/S23:T60,40".
        if (playfield.m_topology == CTopology::Wrapped)
            rule += ":T" + std::to_string(playfield.m_nWidth) + "," +
                    std::to_string(playfield.m_nHeight);
        rule += "\"";
        ar.Write(rule.data(), rule.size());
    }
    ar.Write("\r\n}", 3);
}

void ReadRows(CPlayfield& playfield, const CJsonNode& root)
{
    const CJsonNode& data = root.Find("data");
    if (data.GetKind() != kJsonArray)
        Refuse("data not an array");
    // One text for every difference, more rows than the height included.
    if (playfield.m_nHeight < 0 || data.GetCount() != static_cast<std::size_t>(playfield.m_nHeight))
        Refuse("array size too small");

    // The population is counted while the rows are marked: every cell of
    // every row, as CountPopulation counts it, in the same pass.
    const bool mirror = playfield.m_hBitmap != nullptr;
    // A negative width counts as 0 here, so that only empty rows are accepted and the cast can't
    // wrap.
    const std::size_t width =
        playfield.m_nWidth > 0 ? static_cast<std::size_t>(playfield.m_nWidth) : 0;
    std::uint32_t population = 0;
    for (int y = 0; y < playfield.m_nHeight; ++y)
    {
        const CJsonNode& row = data.GetAt(static_cast<std::size_t>(y));
        if (row.GetKind() != kJsonString)
            Refuse("data row not string");
        // The span includes both quotes. A backslash in a string is always
        // an escape, which the reader has noted.
        const BYTE* begin = row.GetBegin() + 1;
        // For "..x" the node spans five bytes: `begin` is past the first quote, four bytes remain,
        // and one less for the closing quote gives 3.
        const std::size_t length = static_cast<std::size_t>(row.GetEnd() - begin) - 1;
        // An escape takes more bytes than the character it stands for, so bytes and cells would no
        // longer match one to one.
        if (row.HasEscapes())
            Refuse("row string has escape chars");
        // This must come before MarkAlive, which writes `length` bytes without a check of its own,
        // and before width - length below, which would wrap. A shorter row is accepted.
        if (length > width)
            Refuse("row string longer than width");

        BYTE* cells = playfield.m_current[static_cast<std::size_t>(y)];
        if (mirror)
            population += MarkAlive<true>(begin, length, cells,
                                          playfield.m_bitmapRows[static_cast<std::size_t>(y)]);
        else
            population += MarkAlive<false>(begin, length, cells, nullptr);
        // Counts the cells a short row doesn't reach: with a width of 5 and "..x", MarkAlive
        // counts the first three and this the other two.
        population += CountAliveCells(cells + length, width - length);
    }
    // The counters are set only after the last row, so a refusal on the way leaves them as they
    // were, though earlier rows are marked already.
    playfield.m_nPopulation = population;

    if (playfield.m_nPopulation > playfield.m_nMaxPopulation)
        playfield.m_nMaxPopulation = playfield.m_nPopulation;
    // Adds one entry per call, so reading twice into the same playfield would record two
    // generations.
    playfield.m_history.push_back(playfield.m_nPopulation);
}

void WriteRows(const CPlayfield& playfield, CArchive& ar)
{
    WriteFormatted(ar, "\r\n\"width\":%d,", playfield.m_nWidth);
    WriteFormatted(ar, "\r\n\"height\":%d,", playfield.m_nHeight);
    // The byte counts beside the literals in this method are their lengths without the NUL and
    // must be changed together with the text; here 2 + 7 + 2 + 1 = 12.
    ar.Write("\r\n\"data\":\r\n[", 12);

    const std::size_t width =
        playfield.m_nWidth > 0 ? static_cast<std::size_t>(playfield.m_nWidth) : 0;
    // One buffer serves all the rows; FormatRow overwrites it completely each time.
    std::vector<char> row(width);
    for (int y = 0; y < playfield.m_nHeight; ++y)
    {
        // The comma goes before each row but the first, because JSON allows none after the last.
        // With no rows the array is just its brackets.
        if (y == 0)
            ar.Write("\r\n\"", 3);
        else
            ar.Write(",\r\n\"", 4);
        FormatRow(playfield.m_current[static_cast<std::size_t>(y)], width, row.data());
        // Rows are written at full width, dead cells at the end included, although ReadRows would
        // also take shorter ones.
        ar.Write(row.data(), width);
        ar.Write("\"", 1);
    }
    ar.Write("\r\n]", 3);
}
