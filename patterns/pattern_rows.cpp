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

namespace
{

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

        CellState* cells = m_current[static_cast<std::size_t>(y)];
        BYTE* pixels = mirror ? m_bitmapRows[static_cast<std::size_t>(y)] : nullptr;
        for (const BYTE* x = static_cast<const BYTE*>(std::memchr(begin, 'x', length));
             x != nullptr;
             x = static_cast<const BYTE*>(std::memchr(x + 1, 'x', length - (x + 1 - begin))))
        {
            const std::size_t column = static_cast<std::size_t>(x - begin);
            cells[column] = kCellAlive;
            if (pixels != nullptr)
                pixels[column] = kCellAlive;
        }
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
        const CellState* cells = m_current[static_cast<std::size_t>(y)];
        for (std::size_t x = 0; x < width; ++x)
            row[x] = cells[x] == kCellAlive ? 'x' : '.';
        ar.Write(row.data(), width);
        ar.Write("\"", 1);
    }
    ar.Write("\r\n]", 3);
}
