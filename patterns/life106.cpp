// The Life 1.06 reader.
#include "patterns/life106.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <utility>
#include <vector>

namespace
{

constexpr std::string_view kFirstLine = "#Life 1.06";

bool IsSpace(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

// Works in two passes: the first parses and checks each line while widening the box, the second
// shifts the stored cells so that the box's top-left corner becomes 0, 0.
CTextPattern ReadLife106(std::string_view text)
{
    std::size_t p = 0;
    if (text.starts_with("\xEF\xBB\xBF"))
        p = 3;
    while (p < text.size() && (IsSpace(text[p]) || text[p] == '\r' || text[p] == '\n'))
        ++p;
    // Without a final line feed, find gives npos; min turns it into the text's size, so that
    // lineEnd + 1 ends the loop below instead of wrapping round to 0.
    std::size_t lineEnd = std::min(text.find('\n', p), text.size());
    if (TrimBlanks(text.substr(p, lineEnd - p)) != kFirstLine)
        ThrowPatternError(text, p, "the first line \"#Life 1.06\" expected");

    // The cells as read: a list as long as the text allows, the box only
    // known at its end.
    std::vector<std::pair<std::int32_t, std::int32_t>> cells;
    // The edges start inside out, so the first cell sets all four.
    std::int32_t left = std::numeric_limits<std::int32_t>::max();
    std::int32_t top = left;
    std::int32_t right = std::numeric_limits<std::int32_t>::min();
    std::int32_t bottom = right;
    for (p = lineEnd + 1; p < text.size(); p = lineEnd + 1)
    {
        lineEnd = std::min(text.find('\n', p), text.size());
        const std::string_view line = TrimBlanks(text.substr(p, lineEnd - p));
        if (line.empty() || line.front() == '#')
            continue;
        // Offset of the trimmed line in the whole text, which the errors need; this relies on
        // TrimBlanks returning a view into text.
        const std::size_t lineAt = static_cast<std::size_t>(line.data() - text.data());
        std::size_t i = 0;
        std::int32_t xy[2] = {0, 0};
        for (int k = 0; k < 2; ++k)
        {
            if (k == 1)
            {
                // Without this test "1-1" would pass as column 1, row -1, since from_chars stops
                // at the minus.
                if (i >= line.size() || !IsSpace(line[i]))
                    ThrowPatternError(text, lineAt + i, "a space and the row expected");
                while (i < line.size() && IsSpace(line[i]))
                    ++i;
            }
            const char* begin = line.data() + i;
            // from_chars takes a minus sign but no plus.
            if (i < line.size() && line[i] == '+')
                ++begin;
            const auto result = std::from_chars(begin, line.data() + line.size(), xy[k]);
            if (result.ec == std::errc::result_out_of_range)
                ThrowPatternError(text, lineAt + i, "a number beyond 32 bits");
            if (result.ec != std::errc() || result.ptr == begin)
                ThrowPatternError(text, lineAt + i,
                                  k == 0 ? "a cell's column and row expected"
                                         : "a cell's row expected");
            i = static_cast<std::size_t>(result.ptr - line.data());
        }
        if (i != line.size())
            ThrowPatternError(text, lineAt + i, "unexpected text after a cell's column and row");

        left = std::min(left, xy[0]);
        right = std::max(right, xy[0]);
        top = std::min(top, xy[1]);
        bottom = std::max(bottom, xy[1]);
        // Taken in 64 bits: columns -2147483648 and 2147483647 give a width of 4294967296.
        const std::int64_t width = static_cast<std::int64_t>(right) - left + 1;
        const std::int64_t height = static_cast<std::int64_t>(bottom) - top + 1;
        // Tested at each cell, so the error points at the line that stretched the box too far.
        if (width > kMaxPatternSide || height > kMaxPatternSide)
            ThrowPatternError(text, lineAt, BoxLimitReason(width, height));
        cells.emplace_back(xy[0], xy[1]);
    }

    CTextPattern pattern;
    // With no cells the edges are still inside out and must not be subtracted.
    if (!cells.empty())
    {
        pattern.m_nWidth = right - left + 1;
        pattern.m_nHeight = bottom - top + 1;
        pattern.ReserveRows(static_cast<std::size_t>(pattern.m_nHeight));
        // In the header's example left and top are both -1, so cell 0 -1 lands in column 1, row 0.
        for (const auto& [x, y] : cells)
            pattern.SetAlive(x - left, y - top);
    }
    // Runs after the last SetAlive; the list's length would count a repeated cell twice.
    pattern.CountPopulation();
    return pattern;
}
