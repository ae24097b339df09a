// Helpers of the core tests: boards as ASCII art and a straightforward
// implementation of the generation rule to compare the playfield against.
//
// Art: '.' empty (25), 'x' alive (0), '1' ... '9' dead for 1 ... 9
// generations, 'a' ... 'o' dead for 10 ... 24 generations.
#pragma once

#include "core/playfield.h"
#include "core/rule.h"
#include "platform/base/cpu_features.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

// Processor levels by name in test output.
inline void PrintTo(CCpuLevel level, std::ostream* out)
{
    *out << CpuLevelName(level);
}

namespace core_test
{

inline CellState CellFromChar(char c)
{
    if (c == '.')
        return kCellEmpty;
    if (c == 'x')
        return kCellAlive;
    if (c >= '1' && c <= '9')
        return static_cast<CellState>(c - '0');
    if (c >= 'a' && c <= 'o')
        return static_cast<CellState>(10 + (c - 'a'));
    throw std::invalid_argument(std::string("not a cell: ") + c);
}

inline char CharFromCell(CellState s)
{
    if (s == kCellEmpty)
        return '.';
    if (s == kCellAlive)
        return 'x';
    if (s <= 9)
        return static_cast<char>('0' + s);
    if (s <= kCellLastFading)
        return static_cast<char>('a' + (s - 10));
    return '?';
}

// The rows joined by newlines, so that a failure shows the board.
inline std::string Board(const std::vector<std::string>& rows)
{
    std::string text = "\n";
    for (const auto& row : rows)
        text += row + "\n";
    return text;
}

// A generation of a row table as art, in the form Board gives.
inline std::string Art(const std::vector<CellState*>& table, int width, int height)
{
    std::string text = "\n";
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
            text += CharFromCell(table[y][x]);
        text += "\n";
    }
    return text;
}

// A playfield whose current generation is `rows`, recorded as generation 0
// (population counted, history and maximum set as loading a pattern does).
inline std::unique_ptr<CPlayfield> MakeField(const std::vector<std::string>& rows,
                                             bool withBitmap = false)
{
    const int height = static_cast<int>(rows.size());
    const int width = height == 0 ? 0 : static_cast<int>(rows[0].size());
    auto field = std::make_unique<CPlayfield>(width, height, withBitmap);
    for (int y = 0; y < height; ++y)
    {
        if (static_cast<int>(rows[y].size()) != width)
            throw std::invalid_argument("ragged board");
        for (int x = 0; x < width; ++x)
        {
            field->m_current[y][x] = CellFromChar(rows[y][x]);
            if (field->m_hBitmap != nullptr && field->m_current[y][x] != kCellEmpty)
                field->m_bitmapRows[y][x] = field->m_current[y][x];
        }
    }
    field->CountPopulation();
    field->m_nMaxPopulation = field->m_nPopulation;
    field->m_history.push_back(field->m_nPopulation);
    return field;
}

inline std::string CurrentArt(const CPlayfield& field)
{
    return Art(field.m_current, field.m_nWidth, field.m_nHeight);
}

inline std::string NextArt(const CPlayfield& field)
{
    return Art(field.m_next, field.m_nWidth, field.m_nHeight);
}

// The cells of a row table, row after row.
inline std::vector<CellState> Snapshot(const std::vector<CellState*>& table, int width, int height)
{
    std::vector<CellState> cells;
    cells.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        cells.insert(cells.end(), table[y], table[y] + width);
    return cells;
}

struct ReferenceResult
{
    std::vector<CellState> next;
    std::uint32_t population = 0;
    bool fading = false;
};

// One step of `rule` from generation `generation`, cell by cell: every
// neighbour by its coordinates (across the edges of a wrapped field; outside
// a bounded one it is dead in the state shown), then the rule as users of
// birth-on-0 rules know it, then the ages.
inline ReferenceResult ReferenceRuleStep(const std::vector<CellState>& cells, int width, int height,
                                         const CRule& rule, CTopology topology,
                                         std::int64_t generation)
{
    ReferenceResult result;
    result.next.resize(cells.size());
    auto alive = [&](int x, int y)
    {
        if (topology == CTopology::Wrapped)
        {
            x = (x + width) % width;
            y = (y + height) % height;
        }
        else if (x < 0 || x >= width || y < 0 || y >= height)
        {
            return false;
        }
        return cells[static_cast<std::size_t>(y) * width + x] == kCellAlive;
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            int n = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if ((dx != 0 || dy != 0) && alive(x + dx, y + dy))
                        ++n;
            const CellState s = cells[static_cast<std::size_t>(y) * width + x];
            const bool isAlive = s == kCellAlive;
            bool lives;
            if (!rule.Births(0))
                lives = isAlive ? rule.Survives(n) : rule.Births(n);
            else if (rule.Survives(8))
                // The complement of the state every step: the rule's cell is
                // the other state, with 8 - n live neighbours, and is shown
                // inverted.
                lives = !(isAlive ? rule.Births(8 - n) : rule.Survives(8 - n));
            else if (generation % 2 == 0)
                lives = !(isAlive ? rule.Survives(n) : rule.Births(n));
            else
                lives = isAlive ? rule.Births(8 - n) : rule.Survives(8 - n);

            CellState next;
            if (lives)
                next = kCellAlive;
            else if (isAlive)
                next = 1;
            else if (s == kCellEmpty)
                next = kCellEmpty;
            else
            {
                if (s >= kCellFadingFlagFrom)
                    result.fading = true;
                next = static_cast<CellState>(s + 1);
            }
            if (next == kCellAlive)
                ++result.population;
            result.next[static_cast<std::size_t>(y) * width + x] = next;
        }
    return result;
}

// Conway's Life on a bounded field.
inline ReferenceResult ReferenceStep(const std::vector<CellState>& cells, int width, int height)
{
    return ReferenceRuleStep(cells, width, height, kConwayRule, CTopology::Bounded, 0);
}

// Where two generations first differ, or an empty text.
inline std::string FirstDifference(const std::vector<CellState>& actual,
                                   const std::vector<CellState>& expected, int width)
{
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (actual[i] != expected[i])
        {
            std::ostringstream text;
            text << "cell (" << i % width << ", " << i / width << ") is " << int(actual[i])
                 << ", expected " << int(expected[i]);
            return text.str();
        }
    return {};
}

// Random states: a third alive, a third empty, the rest spread over 1 ... 24,
// so that every case of the rule occurs from the first step on.
inline void FillRandom(CPlayfield& field, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pick(0, 2 * 24 + 24 - 1);
    for (int y = 0; y < field.m_nHeight; ++y)
        for (int x = 0; x < field.m_nWidth; ++x)
        {
            const int r = pick(random);
            field.m_current[y][x] = r < 24 ? kCellAlive : r < 48 ? kCellEmpty : CellState(r - 47);
        }
    field.CountPopulation();
    field.m_nMaxPopulation = field.m_nPopulation;
    field.m_history.push_back(field.m_nPopulation);
}

// Every processor level this build and machine run, so that each kernel
// choice is made at each of them.
inline std::vector<CCpuLevel> AvailableKernels()
{
    return DetectedCpuLevels();
}

inline std::string KernelName(const ::testing::TestParamInfo<CCpuLevel>& info)
{
    return CpuLevelName(info.param);
}

// Runs each test once per processor level, every kernel choosing by it.
class KernelTest : public ::testing::TestWithParam<CCpuLevel>
{
protected:
    void SetUp() override { ASSERT_TRUE(SetCpuLevelForTesting(GetParam())); }
    void TearDown() override { SetCpuLevelForTesting(std::nullopt); }
};

// The rows padded on the right with empty cells to `width`, so that a small
// board also runs through the block-wise part of the interior kernels.
inline std::vector<std::string> PadRight(std::vector<std::string> rows, int width)
{
    for (auto& row : rows)
        if (static_cast<int>(row.size()) < width)
            row.append(static_cast<std::size_t>(width) - row.size(), '.');
    return rows;
}

// A field's width and height, for tables of field shapes.
struct Shape
{
    int width;
    int height;
};

inline std::ostream& operator<<(std::ostream& out, const Shape& shape)
{
    return out << shape.width << " x " << shape.height;
}

} // namespace core_test
