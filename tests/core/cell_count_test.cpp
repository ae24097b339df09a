// The live-cell counter over every kernel this build and processor run,
// against a plain count.
#include "core/cell_count.h"
#include "platform/base/cpu_features.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace
{

using CountFunction = std::uint32_t (*)(const CellState*, std::size_t);

struct CCounter
{
    std::string name;
    CountFunction function;
};

// The counters this build and processor run: each kernel and the dispatch.
std::vector<CCounter> Counters()
{
    std::vector<CCounter> counters = {{"dispatched", &CountAliveCells},
                                      {"portable", [](const CellState* cells, std::size_t count) {
                                           return CountAliveCellsWith(CCpuLevel::Portable, cells,
                                                                      count);
                                       }}};
    if (DetectedCpuLevel() >= CCpuLevel::Avx2)
        counters.push_back({"avx2", [](const CellState* cells, std::size_t count)
                            { return CountAliveCellsWith(CCpuLevel::Avx2, cells, count); }});
    return counters;
}

// How the cells of a row are filled.
enum class CFill
{
    AllAlive,
    NoneAlive,
    EveryOther,
    FirstAndLastOnly,
    RandomStates,
};

std::vector<CellState> MakeCells(CFill fill, std::size_t count)
{
    std::vector<CellState> cells(count, kCellEmpty);
    std::mt19937 random(static_cast<std::uint32_t>(count));
    std::uniform_int_distribution<int> state(kCellAlive, kCellEmpty);
    for (std::size_t i = 0; i < count; ++i)
    {
        switch (fill)
        {
        case CFill::AllAlive:
            cells[i] = kCellAlive;
            break;
        case CFill::NoneAlive:
            // Every state but alive, the neighbours of 0 among them.
            cells[i] = static_cast<CellState>(1 + i % kCellEmpty);
            break;
        case CFill::EveryOther:
            cells[i] = i % 2 == 0 ? kCellAlive : kCellEmpty;
            break;
        case CFill::FirstAndLastOnly:
            cells[i] = i == 0 || i + 1 == count ? kCellAlive : CellState{1};
            break;
        case CFill::RandomStates:
            cells[i] = static_cast<CellState>(state(random));
            break;
        }
    }
    return cells;
}

TEST(CellCount, EveryKernel_AgreesWithAPlainCount_OnEveryRowLengthAndFill)
{
    // Around the vector widths and the 32-cell block, and rows
    // as long as a wide field's.
    const std::size_t lengths[] = {0,   1,    2,    15,   16,   17,   31,   32,   33,
                                   63,  64,   65,   95,   96,   97,   254,  255,  256,
                                   257, 1000, 4095, 4096, 4097, 8191, 8192, 8193, 20000};
    const CFill fills[] = {CFill::AllAlive, CFill::NoneAlive, CFill::EveryOther,
                           CFill::FirstAndLastOnly, CFill::RandomStates};
    for (const CCounter& counter : Counters())
        for (CFill fill : fills)
            for (std::size_t length : lengths)
            {
                // Exactly `length` cells on the heap: a read past them is
                // caught by the address sanitizer.
                const std::vector<CellState> cells = MakeCells(fill, length);
                const auto expected =
                    static_cast<std::uint32_t>(std::count(cells.begin(), cells.end(), kCellAlive));
                EXPECT_EQ(counter.function(cells.data(), length), expected)
                    << counter.name << ", fill " << static_cast<int>(fill) << ", length " << length;
            }
}

TEST(CellCount, EveryKernel_CountsFromAnyAlignment)
{
    // A run starting at each offset of a vector, ending at each offset too.
    const std::vector<CellState> cells = MakeCells(CFill::RandomStates, 300);
    for (const CCounter& counter : Counters())
        for (std::size_t first = 0; first < 64; ++first)
            for (std::size_t length : {std::size_t{31}, std::size_t{64}, std::size_t{200}})
            {
                const auto begin = cells.begin() + static_cast<std::ptrdiff_t>(first);
                const auto expected = static_cast<std::uint32_t>(
                    std::count(begin, begin + static_cast<std::ptrdiff_t>(length), kCellAlive));
                EXPECT_EQ(counter.function(cells.data() + first, length), expected)
                    << counter.name << ", from " << first << ", length " << length;
            }
}

} // namespace
