#include "core/bit_game.h"

#include "core/playfield.h"
#include "core/step_pool.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace
{

struct CWriteBandJob
{
    const CBitAges* pAges = nullptr;
    CPlayfield* pPlayfield = nullptr;
    int nBands = 0;
};

// Bands of the packed game's passes. On two threads one band each: a
// thread then mostly ages the live words it stepped, which stay in its own
// cache (twice the speed of four bands each, which the threads take in any
// order). On more threads the step's bands, which keep a thread the system
// holds up from holding up the others for long.
int GameBandCount(const CBitLife& life, const CParallelExecutor* pool)
{
    constexpr int kMostAffineThreads = 2;
    if (pool == nullptr)
        return 1;
    const int threads = pool->GetThreadCount();
    const int bands = BitStepBandCount(life, threads);
    return threads <= kMostAffineThreads ? std::min(bands, threads) : bands;
}

std::int32_t BandEdge(std::int32_t height, int band, int bands)
{
    return static_cast<std::int32_t>(std::int64_t{height} * band / bands);
}

// A pass's band: each generation's population and the fading flags.
struct alignas(64) CPassBandResult
{
    std::array<std::uint32_t, kMaxPassGenerations> populations{};
    std::uint32_t nFading = 0;
};

// The most bands of a pass.
constexpr int kMaxPassBands = 64;
// The fewest rows of a band of a pass for each of its generations: the
// rows it recomputes beyond its edges, about one fewer than the
// generations on either side, stay a small part of its work.
constexpr std::int32_t kPassBandRowsPerGeneration = 8;

struct CPassBandJob
{
    CBitGame* pGame = nullptr;
    int nBands = 0;
    std::array<CPassBandResult, kMaxPassBands> results{};
};

// Bands of a pass: one a thread (two a thread ran 10 to 20 % slower for the
// rows each band recomputes), fewer on a small field.
int PassBandCount(const CBitLife& life, const CParallelExecutor* pool, int generations)
{
    if (pool == nullptr || pool->GetThreadCount() <= 1)
        return 1;
    const std::int32_t rows = life.GetHeight() / (kPassBandRowsPerGeneration * generations);
    const std::int64_t words = std::int64_t{life.GetRowWords()} * life.GetHeight();
    return std::clamp(std::min({pool->GetThreadCount(), rows,
                                static_cast<std::int32_t>(words / kMinBitBandWords)}),
                      1, kMaxPassBands);
}

void StepPassBand(void* context, int band)
{
    auto& job = *static_cast<CPassBandJob*>(context);
    const std::int32_t height = job.pGame->GetHeight();
    CPassBandResult& result = job.results[static_cast<std::size_t>(band)];
    result.nFading = job.pGame->StepPassRows(BandEdge(height, band, job.nBands),
                                             BandEdge(height, band + 1, job.nBands),
                                             result.populations.data(), band);
}

// The sink of a pass's rows: each row's ages by all the pass's generations,
// into pHeld (a held pass) or in place.
struct CAgeSink
{
    CBitAges* pAges = nullptr;
    CBitAges* pHeld = nullptr;
    std::uint32_t nFading = 0;
};

void AgeRow(void* context, std::int32_t y, const std::uint64_t* const* rows, int generations)
{
    auto& sink = *static_cast<CAgeSink*>(context);
    // Once every generation's flag is raised the rest of the band needs no
    // flags, and its ages take the shorter way.
    const std::uint32_t all = (std::uint32_t{1} << generations) - 1;
    CBitAges* ages = sink.pAges;
    if (sink.pHeld != nullptr)
    {
        ages->CopyRowTo(*sink.pHeld, y);
        ages = sink.pHeld;
    }
    sink.nFading |= ages->AdvanceRowBy(y, rows, generations, sink.nFading != all);
}

void WriteRows(const CBitAges& ages, CPlayfield& playfield, std::int32_t first, std::int32_t last)
{
    for (std::int32_t y = first; y < last; ++y)
        ages.WriteRow(y, playfield.m_current[static_cast<std::size_t>(y)]);
}

void WriteBand(void* context, int band)
{
    auto& job = *static_cast<CWriteBandJob*>(context);
    const std::int32_t height = job.pAges->GetHeight();
    WriteRows(*job.pAges, *job.pPlayfield, BandEdge(height, band, job.nBands),
              BandEdge(height, band + 1, job.nBands));
}

// Fletcher's sums over row y's cells read as 64-bit words, in four lanes
// of every fourth word (independent sums the processor adds side by side),
// mixed with y: a change to any cell changes it, save for changes that
// cancel out in a lane's two sums at once.
std::uint64_t RowFingerprint(const CellState* cells, std::int32_t width, std::int32_t y)
{
    constexpr std::size_t kLanes = 4;
    constexpr std::size_t kWord = sizeof(std::uint64_t);
    const auto count = static_cast<std::size_t>(width);
    std::array<std::uint64_t, kLanes> sum{};
    std::array<std::uint64_t, kLanes> sumOfSums{};
    std::size_t i = 0;
    for (; i + kLanes * kWord <= count; i += kLanes * kWord)
        for (std::size_t lane = 0; lane < kLanes; ++lane)
        {
            std::uint64_t word;
            std::memcpy(&word, cells + i + lane * kWord, sizeof word);
            sum[lane] += word;
            sumOfSums[lane] += sum[lane];
        }
    for (; i < count; ++i)
    {
        sum[0] += cells[i];
        sumOfSums[0] += sum[0];
    }
    std::uint64_t mixed = static_cast<std::uint64_t>(y);
    for (std::size_t lane = 0; lane < kLanes; ++lane)
    {
        mixed += sum[lane] ^ (sumOfSums[lane] * 0x9E37'79B9'7F4A'7C15u);
        mixed *= 0xBF58'476D'1CE4'E5B9u;
        mixed ^= mixed >> 31;
    }
    return mixed;
}

// The mirror never holds 25: an empty cell shows the white of state 24.
// Eight cells at a time: a state of 0 ... 25 plus 103 reaches bit 7 only at
// 25, with no carry into the next byte, and that bit taken off makes 24.
void MirrorRow(const CellState* cells, BYTE* pixels, std::int32_t width)
{
    static_assert(kCellEmpty == 25 && kCellLastFading == 24);
    constexpr std::uint64_t kToBit7 = 0x6767'6767'6767'6767u;
    constexpr std::uint64_t kBit7 = 0x8080'8080'8080'8080u;
    const auto count = static_cast<std::size_t>(width);
    std::size_t x = 0;
    for (; x + sizeof(std::uint64_t) <= count; x += sizeof(std::uint64_t))
    {
        std::uint64_t word;
        std::memcpy(&word, cells + x, sizeof word);
        word -= ((word + kToBit7) & kBit7) >> 7;
        std::memcpy(pixels + x, &word, sizeof word);
    }
    for (; x < count; ++x)
        pixels[x] = std::min(cells[x], kCellLastFading);
}

struct alignas(64) CFingerprintBandResult
{
    std::uint64_t nValue = 0;
};

// The fingerprint of a field's current cells, band by band; with pAges the
// cells (and the bitmap mirror, when the field keeps one) are first written
// from the ages, each row while it is in the nearest cache.
struct CCellsBandJob
{
    const CBitAges* pAges = nullptr;
    CPlayfield* pField = nullptr;
    int nBands = 0;
    std::array<CFingerprintBandResult, kMaxStepBands> results{};
};

void CellsBand(void* context, int band)
{
    auto& job = *static_cast<CCellsBandJob*>(context);
    CPlayfield& field = *job.pField;
    const std::int32_t first = BandEdge(field.m_nHeight, band, job.nBands);
    const std::int32_t last = BandEdge(field.m_nHeight, band + 1, job.nBands);
    std::uint64_t fingerprint = 0;
    for (std::int32_t y = first; y < last; ++y)
    {
        CellState* cells = field.m_current[static_cast<std::size_t>(y)];
        if (job.pAges != nullptr)
        {
            job.pAges->WriteRow(y, cells);
            if (field.m_hBitmap != nullptr)
                MirrorRow(cells, field.m_bitmapRows[static_cast<std::size_t>(y)], field.m_nWidth);
        }
        fingerprint += RowFingerprint(cells, field.m_nWidth, y);
    }
    job.results[static_cast<std::size_t>(band)].nValue = fingerprint;
}

// Bands for a pass over the cells of `field`: one for a small field.
int CellsBandCount(const CPlayfield& field, const CParallelExecutor* pool)
{
    constexpr std::int32_t kMinBandCells = 1 << 16;
    if (pool == nullptr || field.m_nHeight <= 0)
        return 1;
    return std::max(1, std::min({pool->GetThreadCount() * kStepBandsPerThread, field.m_nHeight,
                                 field.m_nCellCount / kMinBandCells, kMaxStepBands}));
}

// Writes the field's cells and mirror from `ages` (unless null) and returns
// the fingerprint of its cells.
std::uint64_t PassOverCells(const CBitAges* ages, CPlayfield& field, CParallelExecutor* pool)
{
    if (field.m_nCellCount <= 0 || field.m_nWidth <= 0)
        return 0;
    CCellsBandJob job;
    job.pAges = ages;
    job.pField = &field;
    job.nBands = CellsBandCount(field, pool);
    if (job.nBands <= 1 || pool == nullptr)
    {
        job.nBands = 1;
        CellsBand(&job, 0);
    }
    else
    {
        pool->Run(job.nBands, CellsBand, &job);
    }
    std::uint64_t fingerprint = 0;
    for (int band = 0; band < job.nBands; ++band)
        fingerprint += job.results[static_cast<std::size_t>(band)].nValue;
    return fingerprint;
}

} // namespace

CBitGame::CBitGame(const CPlayfield& playfield)
    : m_life(PackPlayfield(playfield)), m_ages(m_life.GetWidth(), m_life.GetHeight())
{
    for (std::int32_t y = 0; y < m_ages.GetHeight(); ++y)
        m_ages.LoadRow(y, playfield.m_current[static_cast<std::size_t>(y)]);
}

CBitGeneration CBitGame::Step()
{
    std::uint32_t population = 0;
    const std::uint32_t fading = StepPass(nullptr, 1, &population);
    return CBitGeneration{0, population, fading != 0};
}

CBitGeneration CBitGame::Step(CParallelExecutor& pool)
{
    std::uint32_t population = 0;
    const std::uint32_t fading = StepPass(&pool, 1, &population);
    return CBitGeneration{0, population, fading != 0};
}

CBitGeneration CBitGame::StepInBands(CParallelExecutor& pool, int bands)
{
    std::uint32_t population = 0;
    const std::uint32_t fading = StepPassInBands(pool, 1, &population, bands);
    return CBitGeneration{0, population, fading != 0};
}

void CBitGame::WriteCells(CPlayfield& playfield, CParallelExecutor* pool) const
{
    const int bands = GameBandCount(m_life, pool);
    if (bands <= 1)
    {
        WriteRows(m_ages, playfield, 0, GetHeight());
    }
    else
    {
        CWriteBandJob job{&m_ages, &playfield, bands};
        pool->Run(bands, WriteBand, &job);
    }
    playfield.m_nPopulation = m_life.GetPopulation();
}

void CBitGameRun::Adopt(CPlayfield& field, CParallelExecutor* pool)
{
    if (m_pGame != nullptr && m_pField == &field && m_nGeneration == field.m_nGeneration &&
        m_nPopulation == field.m_nPopulation && m_pGame->GetLife().GetRule() == field.m_rule &&
        m_pGame->GetLife().GetTopology() == field.m_topology &&
        m_nFingerprint == PassOverCells(nullptr, field, pool))
        return;
    m_pGame.reset();
    m_pGame = std::make_unique<CBitGame>(field);
    m_pField = &field;
}

void CBitGameRun::WriteBack(CPlayfield& field, CParallelExecutor* pool)
{
    // The cells, their mirror and their fingerprint in one pass.
    m_nFingerprint = PassOverCells(&m_pGame->GetAges(), field, pool);
    field.m_nPopulation = m_pGame->GetPopulation();
    m_nGeneration = field.m_nGeneration;
    m_nPopulation = field.m_nPopulation;
}

std::uint32_t CBitGame::StepPassRows(std::int32_t first, std::int32_t last,
                                     std::uint32_t* populations, int band)
{
    CAgeSink sink{&m_ages, m_nHeldGenerations != 0 ? &m_heldAges : nullptr, 0};
    m_life.StepPassRows(first, last, populations, m_passScratch[static_cast<std::size_t>(band)],
                        AgeRow, &sink);
    return sink.nFading;
}

std::uint32_t CBitGame::StepPass(CParallelExecutor* pool, int generations,
                                 std::uint32_t* populations, bool held)
{
    const int k = std::clamp(generations, 1, kMaxPassGenerations);
    return StepPassBands(pool, k, populations, PassBandCount(m_life, pool, k), held);
}

std::uint32_t CBitGame::StepPassInBands(CParallelExecutor& pool, int generations,
                                        std::uint32_t* populations, int bands, bool held)
{
    return StepPassBands(&pool, generations, populations,
                         std::clamp(bands, 1, std::max(1, std::min(kMaxPassBands, GetHeight()))),
                         held);
}

void CBitGame::KeepPass(CParallelExecutor* pool, int generations, std::uint32_t* populations)
{
    const int held = m_nHeldGenerations;
    m_nHeldGenerations = 0;
    if (generations >= held)
    {
        std::swap(m_ages, m_heldAges);
        m_life.CompletePass(m_nHeldPopulation);
        return;
    }
    // The same bands: their rows are there already.
    StepPassBands(m_nHeldBands > 1 ? pool : nullptr, generations, populations, m_nHeldBands, false);
}

std::uint32_t CBitGame::StepPassBands(CParallelExecutor* pool, int generations,
                                      std::uint32_t* populations, int bands, bool held)
{
    m_nHeldGenerations = 0;
    if (held && (m_heldAges.GetWidth() != GetWidth() || m_heldAges.GetHeight() != GetHeight()))
        m_heldAges = CBitAges(GetWidth(), GetHeight());
    m_life.PreparePass(generations);
    const int k = m_life.GetPassGenerations();
    if (pool == nullptr)
        bands = 1;
    if (m_passScratch.size() < static_cast<std::size_t>(bands))
        m_passScratch.resize(static_cast<std::size_t>(bands));
    for (int band = 0; band < bands; ++band)
        m_life.ReservePass(m_passScratch[static_cast<std::size_t>(band)]);
    if (held)
        m_nHeldGenerations = k;
    std::uint32_t fading = 0;
    if (bands <= 1)
    {
        fading = StepPassRows(0, GetHeight(), populations, 0);
    }
    else
    {
        CPassBandJob job;
        job.pGame = this;
        job.nBands = bands;
        pool->Run(bands, StepPassBand, &job);
        std::fill_n(populations, k, 0u);
        for (int band = 0; band < bands; ++band)
        {
            const CPassBandResult& result = job.results[static_cast<std::size_t>(band)];
            fading |= result.nFading;
            for (int j = 0; j < k; ++j)
                populations[j] += result.populations[static_cast<std::size_t>(j)];
        }
    }
    if (held)
    {
        m_nHeldBands = bands;
        m_nHeldPopulation = populations[k - 1];
    }
    else
    {
        m_life.CompletePass(populations[k - 1]);
    }
    return fading;
}
