// The Life 1.06 reader and writer.
#include "patterns/life106.h"

#include "core/playfield.h"
#include "patterns/life_cells.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace
{

// A last line without LF makes find return npos, which min turns into the text's size, so the line
// still ends inside the text.
std::size_t LineEnd(std::string_view text, std::size_t p)
{
    return std::min(text.find('\n', p), text.size());
}

// Calls cell(x, y, lineAt) for each cell line after the first line, in
// order, and comment(text) for each "#D" line; refuses a malformed line.
template <class CCellFn, class CCommentFn>
void ForEachCell(std::string_view text, std::size_t from, CCellFn&& cell, CCommentFn&& comment)
{
    for (std::size_t p = from; p < text.size();)
    {
        const std::size_t lineEnd = LineEnd(text, p);
        const std::string_view line = TrimBlanks(text.substr(p, lineEnd - p));
        // Steps over the LF; after an unterminated last line p becomes size + 1, which also ends
        // the loop.
        p = lineEnd + 1;
        if (line.empty())
            continue;
        if (line.front() == '#')
        {
            if (line.starts_with("#D"))
                comment(TrimBlanks(line.substr(2)));
            continue;
        }
        // The trimmed line still points into the text, so the pointer difference is its byte
        // offset for error reports.
        const auto lineAt = static_cast<std::size_t>(line.data() - text.data());
        const std::array<std::int32_t, 2> xy = ReadLifeColumnAndRow(text, line, "a cell's");
        cell(xy[0], xy[1], lineAt);
    }
}

} // namespace

CTextPattern ReadLife106(std::string_view text)
{
    const std::size_t from = ReadLifeFirstLine(text, "1.06");
    // A first pass finds the box and every refusal, a second sets the cells
    // (patterns/life_cells.h).
    CTextPattern pattern;
    CLifeCellBox box;
    // Comments are collected in this pass alone; the second ignores them, or each would be stored
    // twice.
    ForEachCell(
        text, from,
        [&](std::int64_t x, std::int64_t y, std::size_t at) { box.Add(text, at, x, y); },
        [&](std::string_view comment) { pattern.m_notes.comments.emplace_back(comment); });
    // Must come between the passes: SetAlive writes into rows sized here. Without cells the
    // pattern stays unsized and the second pass sets nothing.
    box.SizePattern(pattern);
    ForEachCell(
        text, from,
        [&](std::int64_t x, std::int64_t y, std::size_t) { box.SetAlive(pattern, x, y); },
        [](std::string_view) {});
    // Counted from the finished grid, not per line, so a repeated cell, whose bit is merely set
    // again, counts once.
    pattern.CountPopulation();
    return pattern;
}

std::string FormatLife106(const CPlayfield& playfield, const CPatternNotes& notes)
{
    std::string out = "#Life 1.06\n" + FormatNoteLines(notes, {}, {}, "#D ");
    // Holds the row's digits, converted once per row and reused for each live cell in it; 16 bytes
    // exceed the 11 characters a 32-bit integer can need.
    char number[16];
    for (std::int32_t y = 0; y < playfield.m_nHeight; ++y)
    {
        const CellState* row = playfield.m_current[static_cast<std::size_t>(y)];
        const std::string_view rowText(number,
                                       std::to_chars(number, number + sizeof number, y).ptr);
        for (std::int32_t x = 0; x < playfield.m_nWidth; ++x)
        {
            if (row[x] != kCellAlive)
                continue;
            char column[16];
            out.append(column, std::to_chars(column, column + sizeof column, x).ptr);
            out.push_back(' ');
            out += rowText;
            out.push_back('\n');
        }
    }
    return out;
}
