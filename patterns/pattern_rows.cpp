// The pattern file's rows: CPlayfield::ReadRows and CPlayfield::WriteRows, and
// the loader's and writer's other steps that don't need the view.
#include "patterns/pattern_file.h"

#include "core/playfield.h"
#include "patterns/json_document.h"
#include "platform/archive.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{

static_assert(kCellAlive == 0, "the row loops clear alive cells to 0");

// Sets cells[i] (or pixels[i]) alive for every 'x' among row[0 .. length) and
// leaves the others as they are. Rows are thousands of bytes long: whole
// vectors of them at a time.
void MarkAlive(const BYTE* row, std::size_t length, BYTE* cells)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i x = _mm_set1_epi8('x');
    for (; i + 16 <= length; i += 16)
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + i),
                         _mm_andnot_si128(_mm_cmpeq_epi8(bytes, x), old));
    }
#endif
    for (; i < length; ++i)
    {
        if (row[i] == 'x')
            cells[i] = kCellAlive;
    }
}

// row[i] = 'x' for a live cell, '.' for any other state.
void FormatRow(const CellState* cells, std::size_t width, char* row)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i x = _mm_set1_epi8('x');
    const __m128i dot = _mm_set1_epi8('.');
    for (; i + 16 <= width; i += 16)
    {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + i));
        const __m128i alive = _mm_cmpeq_epi8(c, zero);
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
    if (length > 0)
        ar.Write(buffer, static_cast<std::size_t>(length) < sizeof buffer
                             ? static_cast<std::size_t>(length)
                             : sizeof buffer - 1);
}

[[noreturn]] void Refuse(const char* text)
{
    throw std::runtime_error(text);
}

} // namespace

std::int32_t ConvertPatternNumber(const CJsonNode& number)
{
    // The text lies in the mapping, which is not NUL-terminated: strtol gets
    // a terminated copy.
    const std::string text(number.GetText());
    errno = 0;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    // long has 64 bits here: strtol saturates only at its own range.
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

CPatternSize ReadPatternSize(const CJsonNode& root)
{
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

    char text[160];
    if ((size.nWidth == 0) != (size.nHeight == 0))
    {
        std::snprintf(text, sizeof text,
                      "pattern size %d x %d refused: width and height must both be 0 or both "
                      "at least 1",
                      size.nWidth, size.nHeight);
        Refuse(text);
    }
    if (size.nWidth > 0 && size.nHeight > 0 &&
        static_cast<std::int64_t>(size.nWidth) * size.nHeight >
            std::numeric_limits<std::int32_t>::max())
    {
        std::snprintf(text, sizeof text, "pattern size %d x %d refused: more than 2147483647 cells",
                      size.nWidth, size.nHeight);
        Refuse(text);
    }
    return size;
}

std::unique_ptr<CPlayfield> BuildPatternPlayfield(const CJsonNode& root, bool withBitmap)
{
    const CPatternSize size = ReadPatternSize(root);
    auto playfield = std::make_unique<CPlayfield>(size.nWidth, size.nHeight, withBitmap);
    playfield->ReadRows(root);
    return playfield;
}

void WritePatternFile(CArchive& ar, const CPlayfield& playfield)
{
    WriteFormatted(ar, "{\r\n\"version\":%d,", 1);
    playfield.WriteRows(ar);
    ar.Write("\r\n}", 3);
}

void CPlayfield::ReadRows(const CJsonNode& root)
{
    const CJsonNode& data = root.Find("data");
    if (data.GetKind() != kJsonArray)
        Refuse("data not an array");
    // One text for every difference, more rows than the height included.
    if (m_nHeight < 0 || data.GetCount() != static_cast<std::size_t>(m_nHeight))
        Refuse("array size too small");

    const bool mirror = m_hBitmap != nullptr;
    for (int y = 0; y < m_nHeight; ++y)
    {
        const CJsonNode& row = data.GetAt(static_cast<std::size_t>(y));
        if (row.GetKind() != kJsonString)
            Refuse("data row not string");
        // The span includes both quotes.
        const BYTE* begin = row.GetBegin() + 1;
        const std::size_t length = static_cast<std::size_t>(row.GetEnd() - begin) - 1;
        if (std::memchr(begin, '\\', length) != nullptr)
            Refuse("row string has escape chars");
        if (length > static_cast<std::size_t>(m_nWidth > 0 ? m_nWidth : 0))
            Refuse("row string longer than width");

        MarkAlive(begin, length, m_current[static_cast<std::size_t>(y)]);
        if (mirror)
            MarkAlive(begin, length, m_bitmapRows[static_cast<std::size_t>(y)]);
    }

    CountPopulation();
    if (m_nPopulation > m_nMaxPopulation)
        m_nMaxPopulation = m_nPopulation;
    m_history.push_back(m_nPopulation);
}

void CPlayfield::WriteRows(CArchive& ar) const
{
    WriteFormatted(ar, "\r\n\"width\":%d,", m_nWidth);
    WriteFormatted(ar, "\r\n\"height\":%d,", m_nHeight);
    ar.Write("\r\n\"data\":\r\n[", 12);

    const std::size_t width = m_nWidth > 0 ? static_cast<std::size_t>(m_nWidth) : 0;
    std::vector<char> row(width);
    for (int y = 0; y < m_nHeight; ++y)
    {
        if (y == 0)
            ar.Write("\r\n\"", 3);
        else
            ar.Write(",\r\n\"", 4);
        FormatRow(m_current[static_cast<std::size_t>(y)], width, row.data());
        ar.Write(row.data(), width);
        ar.Write("\"", 1);
    }
    ar.Write("\r\n]", 3);
}
