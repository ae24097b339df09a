#include "core/cell_count.h"

#include "platform/base/cpu_features.h"

namespace
{

// Blocks of a fixed length, which the compiler turns into vector code: a
// block's byte sum is at most 32, so it is added up in one byte.
constexpr std::size_t kBlock = 32;

// Inlined into each kernel, so that each is vectorised for its own target.
[[gnu::always_inline]] inline std::uint32_t CountAliveBlocks(const CellState* cells,
                                                             std::size_t count)
{
    std::uint32_t population = 0;
    std::size_t i = 0;
    for (; i + kBlock <= count; i += kBlock)
    {
        BYTE block = 0;
        for (std::size_t j = 0; j < kBlock; ++j)
            block = static_cast<BYTE>(block + (cells[i + j] == kCellAlive));
        population += block;
    }
    for (; i < count; ++i)
        population += cells[i] == kCellAlive;
    return population;
}

std::uint32_t CountAlivePortable(const CellState* cells, std::size_t count)
{
    return CountAliveBlocks(cells, count);
}

#if BRIMORA_HAVE_AVX2_TARGET
BRIMORA_AVX2_TARGET std::uint32_t CountAliveAvx2(const CellState* cells, std::size_t count)
{
    return CountAliveBlocks(cells, count);
}
#endif

} // namespace

std::uint32_t CountAliveCellsWith(CCpuLevel level, const CellState* cells, std::size_t count)
{
#if BRIMORA_HAVE_AVX2_TARGET
    if (level >= CCpuLevel::Avx2)
        return CountAliveAvx2(cells, count);
#else
    (void)level;
#endif
    return CountAlivePortable(cells, count);
}

std::uint32_t CountAliveCells(const CellState* cells, std::size_t count)
{
    return CountAliveCellsWith(ActiveCpuLevel(), cells, count);
}
