// The plaintext reader and writer.
#include "patterns/plaintext.h"

#include "core/playfield.h"

#include <algorithm>

namespace
{

constexpr std::string_view kNameTag = "Name:";
constexpr std::string_view kAuthorTag = "Author:";

} // namespace

// Makes one pass over the lines, setting cells as they are met; the box is known only at the end,
// so m_nWidth and m_nHeight are filled in after the loop and the population is counted last.
CTextPattern ReadPlaintext(std::string_view text)
{
    CTextPattern pattern;
    std::int32_t rows = 0;   // rows seen, empty ones included
    std::int32_t height = 0; // up to the last row with a cell in it
    std::int32_t width = 0;
    std::size_t p = 0;
    while (p < text.size())
    {
        std::size_t lineEnd = text.find('\n', p);
        if (lineEnd == std::string_view::npos)
            lineEnd = text.size();
        const std::string_view line = text.substr(p, lineEnd - p);
        if (!line.empty() && line.front() == '!')
        {
            const std::string_view comment = TrimBlanks(line.substr(1));
            // The tags match with exact case, so "!name: X" is kept as an ordinary comment. A
            // repeated tag replaces the earlier value.
            if (comment.starts_with(kNameTag))
                pattern.m_notes.strName = TrimBlanks(comment.substr(kNameTag.size()));
            else if (comment.starts_with(kAuthorTag))
                pattern.m_notes.strAuthor = TrimBlanks(comment.substr(kAuthorTag.size()));
            else
                pattern.m_notes.comments.emplace_back(comment);
        }
        else
        {
            std::size_t length = line.size();
            while (length > 0 && (line[length - 1] == ' ' || line[length - 1] == '\t' ||
                                  line[length - 1] == '\r'))
                --length;
            // Tested only for rows that hold something, so a long tail of empty lines past the
            // limit is not refused.
            if (length > 0 && rows >= kMaxPatternSide)
                ThrowPatternError(text, p, BoxLimitReason(width, rows + 1));
            for (std::size_t x = 0; x < length; ++x)
            {
                const char c = line[x];
                if (c == '.')
                    continue;
                if (c != 'O' && c != '*')
                    ThrowPatternError(text, p + x, CellByteReason(c, "'.', 'O' and '*'"));
                // Stops a live cell past the limit before SetAlive sees its column. Dead cells get
                // that far without complaint and are caught by the length test after the loop.
                if (x >= static_cast<std::size_t>(kMaxPatternSide))
                    ThrowPatternError(text, p + x, CellsBeyondLimitReason());
                pattern.SetAlive(static_cast<std::int32_t>(x), rows);
            }
            if (length > static_cast<std::size_t>(kMaxPatternSide))
                ThrowPatternError(text, p + kMaxPatternSide,
                                  BoxLimitReason(static_cast<std::int64_t>(length), rows + 1));
            ++rows;
            if (length > 0)
            {
                // Empty rows count only once a later row has cells, dead ones included: "O", "",
                // ".", "" gives rows 4 but height 3.
                height = rows;
                width = std::max(width, static_cast<std::int32_t>(length));
            }
        }
        // After a last line without a line end this is one past the text's size, which ends the
        // loop.
        p = lineEnd + 1;
    }
    pattern.m_nWidth = width;
    pattern.m_nHeight = height;
    pattern.CountPopulation();
    return pattern;
}

std::string FormatPlaintext(const CPlayfield& playfield, const CPatternNotes& notes)
{
    const CLiveBox box = FindLiveBox(playfield);
    std::string out = FormatNoteLines(notes, "!Name: ", "!Author: ", "!");
    // An upper bound of one line end per row plus a full width; a 3 x 3 box reserves 12 bytes
    // beyond the notes.
    out.reserve(out.size() +
                (static_cast<std::size_t>(box.nWidth) + 1) * static_cast<std::size_t>(box.nHeight));
    for (std::int32_t y = 0; y < box.nHeight; ++y)
    {
        const CellState* cells =
            playfield.m_current[static_cast<std::size_t>(box.nTop) + static_cast<std::size_t>(y)] +
            box.nLeft;
        // Cuts the row after its last live cell: "O..O.." is written as "O..O", and a row with no
        // live cell becomes an empty line, which reads back as an empty row.
        std::int32_t length = box.nWidth;
        while (length > 0 && cells[length - 1] != kCellAlive)
            --length;
        for (std::int32_t x = 0; x < length; ++x)
            out.push_back(cells[x] == kCellAlive ? 'O' : '.');
        out.push_back('\n');
    }
    return out;
}
