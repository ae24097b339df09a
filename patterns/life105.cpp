// The Life 1.05 reader.
#include "patterns/life105.h"

#include "patterns/life_cells.h"
#include "patterns/pattern_rule.h"

#include <algorithm>
#include <array>

namespace
{

// One pass over the lines after the first. The first pass (kFirst) reads the
// descriptions and the rule, takes every live cell into the box and refuses
// what is wrong; the second only sets the cells the first took in.
template <bool kFirst>
void ReadLines(std::string_view text, std::size_t from, CTextPattern& pattern, CLifeCellBox& box,
               std::size_t& ruleAt)
{
    // Cells that come before any #P line belong to a block at 0,0. Both passes must work out the
    // same positions, so this state is rebuilt from zero in each.
    std::int64_t blockX = 0;
    std::int64_t blockY = 0;
    std::int64_t row = 0;
    for (std::size_t p = from; p < text.size();)
    {
        // Without a final newline find gives npos; the clamp makes the last line end at the text's
        // end, and p then passes it and ends the loop.
        const std::size_t lineEnd = std::min(text.find('\n', p), text.size());
        const std::string_view line = TrimBlanks(text.substr(p, lineEnd - p));
        p = lineEnd + 1;
        // An empty line does not advance row, so a row without live cells needs at least one '.'
        // to count.
        if (line.empty())
            continue;
        const auto lineAt = static_cast<std::size_t>(line.data() - text.data());
        if (line.front() == '#')
        {
            const char tag = line.size() > 1 ? line[1] : '\0';
            // The clamp keeps substr in range for a line that is just "#".
            const std::string_view rest =
                TrimBlanks(line.substr(std::min<std::size_t>(2, line.size())));
            const auto restAt = static_cast<std::size_t>(rest.data() - text.data());
            if (tag == 'P')
            {
                const std::array<std::int32_t, 2> xy =
                    rest.empty() ? std::array<std::int32_t, 2>{0, 0}
                                 : ReadLifeColumnAndRow(text, rest, "the block's");
                blockX = xy[0];
                blockY = xy[1];
                row = 0;
            }
            else if constexpr (kFirst)
            {
                if (tag == 'D')
                {
                    pattern.m_notes.comments.emplace_back(rest);
                }
                else if (tag == 'R')
                {
                    ruleAt = restAt;
                    ReadPatternRule(text, ruleAt, rest, pattern);
                }
                // "#N" is Conway's Life, the rule played anyway.
            }
            continue;
        }

        // After "#P -2 3", the second cell line ".*" has row 1 and its star at x 1, giving the
        // cell (-1, 4).
        const std::int64_t y = blockY + row;
        for (std::size_t x = 0; x < line.size(); ++x)
        {
            const char c = line[x];
            if (c == '.')
                continue;
            if constexpr (kFirst)
            {
                if (c != '*')
                    ThrowPatternError(text, lineAt + x, CellByteReason(c, "'.' and '*'"));
                box.Add(text, lineAt + x, blockX + static_cast<std::int64_t>(x), y);
            }
            else
            {
                box.SetAlive(pattern, blockX + static_cast<std::int64_t>(x), y);
            }
        }
        ++row;
    }
}

} // namespace

// The order matters: the first pass must have put every live cell into the box before the pattern
// is sized from it, and the second pass sets cells in that sized pattern. The population is
// counted once they are all set. ruleAt stays 0 when there is no #R line.
CTextPattern ReadLife105(std::string_view text)
{
    const std::size_t from = ReadLifeFirstLine(text, "1.05");
    CTextPattern pattern;
    CLifeCellBox box;
    std::size_t ruleAt = 0;
    ReadLines<true>(text, from, pattern, box, ruleAt);
    box.SizePattern(pattern);
    CheckPatternFitsField(text, ruleAt, pattern);
    ReadLines<false>(text, from, pattern, box, ruleAt);
    pattern.CountPopulation();
    return pattern;
}
