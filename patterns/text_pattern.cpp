// The text patterns' common parts: the cell grid, sniffing, placement,
// stamping and the error text.
#include "patterns/text_pattern.h"

#include "core/playfield.h"
#include "patterns/life106.h"
#include "patterns/plaintext.h"
#include "patterns/rle.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>

const char* const kUnknownPatternText =
    "The text is not a pattern: it is neither RLE, plaintext (.cells), Life 1.06 nor a "
    ".gameoflife file.";

namespace
{

// A line of the text shown after a refusal is cut here: a pattern written on
// one line would otherwise put megabytes into the message.
constexpr std::size_t kShownLineBytes = 1000;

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
            const std::uint64_t cell = (bits >> i & 1) != 0 ? kCellAlive : kCellEmpty;
            cells |= cell << (8 * i); // little-endian: byte i is cell i
        }
        table[bits] = cells;
    }
    return table;
}
constexpr std::array<std::uint64_t, 256> kEightCells = MakeEightCells();
static_assert(std::endian::native == std::endian::little, "kEightCells is laid out little-endian");

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

bool CTextPattern::IsAlive(std::int32_t x, std::int32_t y) const
{
    if (x < 0 || y < 0 || x >= kMaxPatternSide || static_cast<std::size_t>(y) >= GetRowCount())
        return false;
    return (GetRow(static_cast<std::size_t>(y))[x / 64] >> (x % 64) & 1) != 0;
}

void CTextPattern::SetAlive(std::int32_t x, std::int32_t y)
{
    ReserveRows(static_cast<std::size_t>(y) + 1);
    GetRow(static_cast<std::size_t>(y))[x / 64] |= std::uint64_t{1} << (x % 64);
}

void CTextPattern::ReserveRows(std::size_t count)
{
    if (count > GetRowCount())
        m_bits.resize(count * kPatternRowWords, 0);
}

void CTextPattern::CountPopulation()
{
    std::uint32_t population = 0;
    for (const std::uint64_t word : m_bits)
        population += static_cast<std::uint32_t>(std::popcount(word));
    m_nPopulation = population;
}

CPatternFormat SniffPatternFormat(std::string_view text)
{
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    text.remove_prefix(i);
    if (text.empty())
        return CPatternFormat::Unknown;
    if (text.starts_with("#Life 1.06"))
        return CPatternFormat::Life106;
    // RLE: comment lines, then a header line "x = ...".
    while (!text.empty() && text.front() == '#')
    {
        const std::size_t lineEnd = text.find('\n');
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
    case CPatternFormat::Life106:
        return ReadLife106(text);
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
        constexpr std::int32_t kMargin = 10;
        placement.nWidth = std::min(boxWidth + 2 * kMargin, kMaxPatternSide);
        placement.nHeight = std::min(boxHeight + 2 * kMargin, kMaxPatternSide);
        if (placement.nWidth > kPatternCircleLimit || placement.nHeight > kPatternCircleLimit)
            placement.bDrawAsBitmap = true;
    }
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

void StampPattern(const CTextPattern& pattern, CPlayfield& playfield, std::int32_t left,
                  std::int32_t top)
{
    const bool mirror = playfield.m_hBitmap != nullptr;
    const std::size_t rows =
        std::min(pattern.GetRowCount(), static_cast<std::size_t>(std::max(pattern.m_nHeight, 0)));
    const auto width = static_cast<std::size_t>(std::max(pattern.m_nWidth, 0));
    const std::size_t words = std::min(kPatternRowWords, (width + 63) / 64);
    // The words wholly inside the box are written 8 cells at a time: each
    // byte of bits names 8 cells of a fresh row, alive or empty.
    const std::size_t wholeWords = width / 64;
    for (std::size_t y = 0; y < rows; ++y)
    {
        const std::uint64_t* bits = pattern.GetRow(y);
        const std::size_t fieldY = static_cast<std::size_t>(top) + y;
        CellState* cells = playfield.m_current[fieldY] + left;
        BYTE* pixels = mirror ? playfield.m_bitmapRows[fieldY] + left : nullptr;
        for (std::size_t w = 0; w < words; ++w)
        {
            const std::uint64_t word = bits[w];
            if (word == 0)
                continue;
            if (w < wholeWords && !mirror)
            {
                for (std::size_t b = 0; b < 8; ++b)
                {
                    const std::uint64_t eight = kEightCells[(word >> (8 * b)) & 0xFF];
                    std::memcpy(cells + w * 64 + 8 * b, &eight, 8);
                }
                continue;
            }
            for (std::uint64_t rest = word; rest != 0; rest &= rest - 1)
            {
                const std::size_t x = w * 64 + static_cast<std::size_t>(std::countr_zero(rest));
                cells[x] = kCellAlive;
                if (mirror)
                    pixels[x] = kCellAlive;
            }
        }
    }
    // A fresh playfield holds no live cell outside the box, and the reader
    // counted those inside.
    playfield.m_nPopulation = pattern.m_nPopulation;
    if (playfield.m_nPopulation > playfield.m_nMaxPopulation)
        playfield.m_nMaxPopulation = playfield.m_nPopulation;
    playfield.m_history.push_back(playfield.m_nPopulation);
}

std::unique_ptr<CPlayfield> BuildTextPatternPlayfield(const CTextPattern& pattern,
                                                      const CPatternPlacement& placement)
{
    auto playfield =
        std::make_unique<CPlayfield>(placement.nWidth, placement.nHeight, placement.bDrawAsBitmap);
    StampPattern(pattern, *playfield, placement.nLeft, placement.nTop);
    return playfield;
}

CLiveBox FindLiveBox(const CPlayfield& playfield)
{
    std::int32_t left = playfield.m_nWidth;
    std::int32_t right = -1;
    std::int32_t top = -1;
    std::int32_t bottom = -1;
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

void ThrowPatternError(std::string_view text, std::size_t at, const std::string& reason)
{
    at = std::min(at, text.size());
    std::int64_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < at; ++i)
    {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
        {
            ++line;
            lineStart = i + 1;
        }
    }
    std::int64_t column = static_cast<std::int64_t>(at - lineStart) + 1;
    for (std::size_t i = lineStart; i < at; ++i)
    {
        if (text[i] == '\t')
            column += 8 - static_cast<std::int64_t>(i - lineStart) % 8;
    }
    std::size_t lineEnd = lineStart;
    while (lineEnd < text.size() && text[lineEnd] != '\r' && text[lineEnd] != '\n')
        ++lineEnd;

    constexpr std::int64_t kMax = std::numeric_limits<int>::max();
    char head[96];
    std::snprintf(head, sizeof head,
                  "Format error at line %d, pos %d: ", static_cast<int>(std::min(line, kMax)),
                  static_cast<int>(std::min(column, kMax)));
    std::string message = head + reason + "\r\n";
    const std::string_view shown = text.substr(lineStart, lineEnd - lineStart);
    message.append(shown.substr(0, kShownLineBytes));
    if (shown.size() > kShownLineBytes)
        message += "...";
    throw std::runtime_error(message);
}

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

std::string_view TrimBlanks(std::string_view text)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}
