// The Life readers' first line and cell box.
#include "patterns/life_cells.h"

#include <algorithm>
#include <charconv>
#include <string>

// The result may be one past the text's size when the first line has no LF, so a caller must
// compare it with the size before reading there.
std::size_t ReadLifeFirstLine(std::string_view text, std::string_view version)
{
    std::size_t p = 0;
    if (text.starts_with("\xEF\xBB\xBF"))
        p = 3;
    while (p < text.size() &&
           (text[p] == ' ' || text[p] == '\t' || text[p] == '\r' || text[p] == '\n'))
        ++p;
    const std::size_t lineEnd = std::min(text.find('\n', p), text.size());
    const std::string_view line = TrimBlanks(text.substr(p, lineEnd - p));
    constexpr std::string_view kLife = "#Life";
    // The byte after the tag must be a blank or the line's end, so "#Lifetime" is not taken for a
    // version line.
    if (line.starts_with(kLife) &&
        (line.size() == kLife.size() || line[kLife.size()] == ' ' || line[kLife.size()] == '\t'))
    {
        const std::string_view written = TrimBlanks(line.substr(kLife.size()));
        if (written == version)
            return lineEnd + 1;
        // Only an unknown version such as "1.07" is quoted here. A missing version, or the other
        // reader's, falls through to the message that names the expected first line.
        if (!written.empty() && written != "1.05" && written != "1.06")
            ThrowPatternError(text, p,
                              "Life version \"" + std::string(written) +
                                  "\" refused: only Life 1.05 and Life 1.06 are read here");
    }
    ThrowPatternError(text, p, "the first line \"#Life " + std::string(version) + "\" expected");
}

std::array<std::int32_t, 2> ReadLifeColumnAndRow(std::string_view text, std::string_view line,
                                                 std::string_view owner)
{
    const auto lineAt = static_cast<std::size_t>(line.data() - text.data());
    const auto fail = [&](std::size_t i, const std::string& what)
    { ThrowPatternError(text, lineAt + i, what); };
    const auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
    std::array<std::int32_t, 2> xy = {0, 0};
    std::size_t i = 0;
    for (std::size_t k = 0; k < 2; ++k)
    {
        if (k == 1)
        {
            if (i >= line.size() || !isSpace(line[i]))
                fail(i, "a space and the row expected");
            while (i < line.size() && isSpace(line[i]))
                ++i;
        }
        const char* begin = line.data() + i;
        // from_chars accepts a minus but no plus, so a leading plus is stepped over by hand.
        if (i < line.size() && line[i] == '+')
            ++begin;
        const auto result = std::from_chars(begin, line.data() + line.size(), xy[k]);
        if (result.ec == std::errc::result_out_of_range)
            fail(i, "a number beyond 32 bits");
        // No digits were found, as in "x 1" or a lone "+".
        if (result.ec != std::errc() || result.ptr == begin)
            fail(i, std::string(owner) + (k == 0 ? " column and row expected" : " row expected"));
        i = static_cast<std::size_t>(result.ptr - line.data());
    }
    // For "1 2 3" the row ends at i = 3 while the size is 5, so the refusal points just after the
    // 2.
    if (i != line.size())
        fail(i, "unexpected text after " + std::string(owner) + " column and row");
    return xy;
}

// The sums are 64-bit because columns from -2147483648 to 2147483647 span 4294967296, beyond 32
// bits. The first cell replaces all four starting extremes, giving a 1 by 1 box.
void CLifeCellBox::Add(std::string_view text, std::size_t at, std::int64_t x, std::int64_t y)
{
    m_nLeft = std::min(m_nLeft, x);
    m_nRight = std::max(m_nRight, x);
    m_nTop = std::min(m_nTop, y);
    m_nBottom = std::max(m_nBottom, y);
    const std::int64_t width = m_nRight - m_nLeft + 1;
    const std::int64_t height = m_nBottom - m_nTop + 1;
    if (width > kMaxPatternSide || height > kMaxPatternSide)
        ThrowPatternError(text, at, BoxLimitReason(width, height));
}

void CLifeCellBox::SizePattern(CTextPattern& pattern) const
{
    // Without a cell the bounds still hold their starting extremes, whose difference would
    // overflow.
    if (IsEmpty())
        return;
    // Both ends count: columns -1 to 1 give a width of 3. Add has already held both sides to
    // kMaxPatternSide before this narrowing.
    pattern.m_nWidth = static_cast<std::int32_t>(m_nRight - m_nLeft + 1);
    pattern.m_nHeight = static_cast<std::int32_t>(m_nBottom - m_nTop + 1);
    pattern.ReserveRows(static_cast<std::size_t>(pattern.m_nHeight));
}
