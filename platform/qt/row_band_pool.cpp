/*
 * Splits a range of rows into contiguous bands and runs them on the shared executor, or directly
 * on the caller when only one band results.
 */
#include "platform/qt/row_band_pool.h"

#include "platform/base/parallel_executor.h"

#include <algorithm>
#include <cstdint>

void CRowBandPool::ForRowBands(int begin, int end, const std::function<void(int, int)>& body,
                               int minRows)
{
    const int rows = end - begin;
    CParallelExecutor& executor = CParallelExecutor::Shared();
    // 300 rows at minRows 128 give 2 bands; an empty range still gives one.
    const int bands =
        std::clamp(rows / std::max(1, minRows), 1, std::min(kMaxBands, executor.GetThreadCount()));
    if (bands == 1)
    {
        body(begin, end);
        return;
    }
    auto band = [&](int b)
    {
        // Neighbouring bands share a boundary, so no row is missed or repeated: 10 rows in 3 bands
        // start at 0, 3 and 6. The 64-bit product avoids overflow.
        const auto start = [&](int i) { return begin + int(std::int64_t(rows) * i / bands); };
        body(start(b), start(b + 1));
    };
    executor.RunEach(bands, band);
}
