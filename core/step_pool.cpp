/*
 * Computes one generation in bands of rows and merges their counts. StepBandCount picks the number
 * of bands, and StepInBands has the executor call StepBand for each with one shared CBandJob. Each
 * call writes only its own rows and result slot, so the bands need no lock; the totals are
 * recorded after Run returns.
 */
#include "core/step_pool.h"

#include "core/playfield.h"
#include "core/step_rows.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace
{

// One band's share of a generation, on its own cache line so that the
// threads' counters don't share one.
struct alignas(64) CBandResult
{
    std::uint32_t nPopulation = 0;
    bool bFading = false;
};

struct CBandJob
{
    CPlayfield* pField = nullptr;
    int nBands = 0;
    std::array<CBandResult, kMaxStepBands> results{};
};

void StepBand(void* context, int band)
{
    auto& job = *static_cast<CBandJob*>(context);
    const std::int64_t height = job.pField->m_nHeight;
    // One band's last is the next one's first, so no row is missed or computed twice: 10 rows in 4
    // bands give 0-2, 2-5, 5-7 and 7-10, ends excluded.
    const auto first = static_cast<int>(height * band / job.nBands);
    const auto last = static_cast<int>(height * (band + 1) / job.nBands);
    CBandResult& result = job.results[static_cast<std::size_t>(band)];
    StepRows(*job.pField, first, last, result.nPopulation, result.bFading);
}

} // namespace

int StepBandCount(const CPlayfield& field, int threadCount)
{
    if (field.m_nWidth <= 0 || field.m_nHeight <= 0)
        return 1;
    const std::int64_t cells = std::int64_t{field.m_nWidth} * field.m_nHeight;
    if (threadCount <= 1)
        return 1;
    // A 1000 x 1000 field on 8 threads gives min(32, 30, 1000), so 30 bands before the
    // kMaxStepBands cap.
    const std::int64_t bands =
        std::min<std::int64_t>({std::int64_t{threadCount} * kStepBandsPerThread,
                                cells / kMinStepBandCells, field.m_nHeight, kMaxStepBands});
    return static_cast<int>(std::max<std::int64_t>(bands, 1));
}

bool Step(CPlayfield& field, CParallelExecutor& executor)
{
    return StepInBands(field, executor, StepBandCount(field, executor.GetThreadCount()));
}

bool StepInBands(CPlayfield& field, CParallelExecutor& executor, int bands)
{
    bands = std::min(bands, kMaxStepBands);
    if (bands <= 1 || field.m_nWidth <= 0 || field.m_nHeight <= 0)
        return field.Step();
    ReserveHistory(field);
    // On this stack frame, so it must outlive every band's call.
    CBandJob job;
    job.pField = &field;
    job.nBands = bands;
    executor.Run(bands, StepBand, &job);
    std::uint32_t population = 0;
    bool fading = false;
    for (int band = 0; band < bands; ++band)
    {
        population += job.results[static_cast<std::size_t>(band)].nPopulation;
        fading = fading || job.results[static_cast<std::size_t>(band)].bFading;
    }
    RecordStep(field, population);
    return fading;
}
