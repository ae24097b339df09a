// Lines and positions of the readers' refusals.
#include "patterns/error_position.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>

// Walks the text once from its start to turn a byte offset into a line and position, then cuts
// that line out and words it for a message. The line start found here is what LineFrom takes, and
// the pieces returned as views borrow the caller's text, so it must outlive them.
CTextPosition FindTextPosition(std::string_view text, std::size_t at)
{
    at = std::min(at, text.size());
    std::int64_t line = 1;
    std::size_t lineStart = 0;
    std::size_t p = 0;
    while (p < at)
    {
        const char c = text[p++];
        if (c == '\r')
        {
            if (p < text.size() && text[p] == '\n')
                ++p;
        }
        else if (c != '\n')
        {
            continue;
        }
        ++line;
        lineStart = p;
    }
    std::int64_t column = static_cast<std::int64_t>(p - lineStart) + 1;
    // The tab's column is its raw byte offset, earlier tabs not widened: in "ab\tc" with `at` 3,
    // column starts at 4 and the tab at offset 2 adds 6, giving 10.
    for (std::size_t i = lineStart; i < p; ++i)
    {
        if (text[i] == '\t')
            column += 8 - static_cast<std::int64_t>(i - lineStart) % 8;
    }
    constexpr std::int64_t kMax = std::numeric_limits<int>::max();
    CTextPosition position;
    position.nLine = static_cast<int>(std::min(line, kMax));
    position.nPos = static_cast<int>(std::min(column, kMax));
    position.nLineStart = lineStart;
    position.bAtEnd = p == text.size();
    return position;
}

std::string_view LineFrom(std::string_view text, std::size_t lineStart, std::size_t maxBytes)
{
    // Clamped because substr throws when the start lies past the end.
    const std::string_view rest = text.substr(std::min(lineStart, text.size()));
    const std::string_view looked = rest.substr(0, std::min(maxBytes, rest.size()));
    // Without a line break find_first_of gives npos, which min turns into the whole length.
    return looked.substr(0, std::min(looked.find_first_of("\r\n"), looked.size()));
}

std::string FormatErrorHead(int line, int pos)
{
    char head[64];
    // Fits: 29 fixed characters, two ints of at most 11 each and the NUL make 52.
    std::snprintf(head, sizeof head, "Format error at line %d, pos %d: ", line, pos);
    return head;
}

CShownErrorLine ShowErrorLine(std::string_view line)
{
    return {line.substr(0, std::min(line.size(), kShownErrorLineBytes)),
            line.size() > kShownErrorLineBytes};
}

std::string ShownErrorLineText(std::string_view line)
{
    const CShownErrorLine shown = ShowErrorLine(line);
    std::string text(shown.text);
    if (shown.bCut)
        text += kErrorLineCutMark;
    return text;
}
