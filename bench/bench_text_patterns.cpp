// Loading and saving a 2500 x 2500 soup (density 1/3) as RLE, against the
// floors of reading the same file's bytes once and of writing as many bytes
// to a file (synced to disk, as a save is).
//
//   BM_LoadRle2500 / BM_ReadRleFloor    should stay at or below 3
//   BM_SaveRle2500 / BM_WriteRleFloor   should stay at or below 3
#include "core/playfield.h"
#include "core/step_pool.h"
#include "patterns/mapped_file.h"
#include "patterns/pattern_pipeline.h"
#include "patterns/rle.h"
#include "patterns/text_pattern.h"
#include "platform/base/archive.h"
#include "platform/base/save_file.h"

#include "bench_files.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace
{

constexpr int kSize = 2500;

// The soup, its RLE file in a temporary folder, and buffers for the floors.
class CRleFixture
{
public:
    CRleFixture()
    {
        m_folder = MakeBenchFolder("brimora-bench-rle");
        m_pattern = m_folder / "soup2500.rle";
        m_output = m_folder / "saved.rle";
        m_floorOutput = m_folder / "floor.bin";

        m_pPlayfield = MakeBenchSoup(kSize);

        const std::string text = FormatRle(*m_pPlayfield, NamedNotes("soup"), CRleExtent::Field);
        CSaveFile file(m_pattern);
        CArchive ar(&file, CArchive::store, 4096);
        ar.Write(text.data(), text.size());
        ar.Close();
        file.Commit();
        m_nBytes = text.size();
        m_bytes.assign(m_nBytes, 0);
    }
    ~CRleFixture()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
    CRleFixture(const CRleFixture&) = delete;
    CRleFixture& operator=(const CRleFixture&) = delete;

    std::filesystem::path m_folder;
    std::filesystem::path m_pattern;
    std::filesystem::path m_output;
    std::filesystem::path m_floorOutput;
    std::unique_ptr<CPlayfield> m_pPlayfield;
    std::size_t m_nBytes = 0;
    std::vector<char> m_bytes; // the floors' buffer, reused
};

CRleFixture& Fixture()
{
    static CRleFixture fixture;
    return fixture;
}

void BM_ReadRleFloor(benchmark::State& state)
{
    auto& f = Fixture();
    MeasureReadFloor(state, f.m_pattern, f.m_bytes);
}
BENCHMARK(BM_ReadRleFloor)->Unit(benchmark::kMillisecond);

// The file mapped, read into a pattern, placed and stamped into a fresh
// playfield. As with the JSON pattern, building and freeing the playfield
// (two 6.25 MB cell buffers, the playfield's own cost) is left out of the
// timing; BM_OpenRle2500 has it in.
void BM_LoadRle2500(benchmark::State& state)
{
    CRleFixture& f = Fixture();
    for (auto _ : state)
    {
        state.PauseTiming();
        auto playfield = std::make_unique<CPlayfield>(kSize, kSize, false);
        state.ResumeTiming();
        {
            CMappedFile file;
            if (!file.Open(f.m_pattern) || !file.Map(static_cast<std::uint32_t>(f.m_nBytes)))
                state.SkipWithError("pattern not mapped");
            const std::string_view text(reinterpret_cast<const char*>(file.GetData()),
                                        file.GetDataLength());
            const CTextPattern pattern = ReadRle(text);
            const CPatternPlacement placement = PlacePattern(pattern, 60, 40, false);
            StampPattern(pattern, *playfield, placement.nLeft, placement.nTop);
            benchmark::DoNotOptimize(playfield->m_nPopulation);
        }
        state.PauseTiming();
        playfield.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.m_nBytes));
}
BENCHMARK(BM_LoadRle2500)->Unit(benchmark::kMillisecond);

// BM_LoadRle2500 with the reading and the stamp on a pool of Arg threads
// (the caller's included), in the bands ReadRle and StampPattern would cut
// for as many: what a machine of fewer cores gets.
void BM_LoadRle2500Threads(benchmark::State& state)
{
    CRleFixture& f = Fixture();
    const auto threads = static_cast<int>(state.range(0));
    CParallelExecutor pool(threads);
    const CCpuLevel level = ActiveCpuLevel();
    for (auto _ : state)
    {
        state.PauseTiming();
        auto playfield = std::make_unique<CPlayfield>(kSize, kSize, false);
        state.ResumeTiming();
        {
            CMappedFile file;
            if (!file.Open(f.m_pattern) || !file.Map(static_cast<std::uint32_t>(f.m_nBytes)))
                state.SkipWithError("pattern not mapped");
            const std::string_view text(reinterpret_cast<const char*>(file.GetData()),
                                        file.GetDataLength());
            const CTextPattern pattern =
                ReadRleInBands(level, text, pool, threads * kRleBandsPerThread);
            const CPatternPlacement placement = PlacePattern(pattern, 60, 40, false);
            StampPatternInBands(level, pattern, *playfield, placement.nLeft, placement.nTop, pool,
                                threads * kStampBandsPerThread);
            benchmark::DoNotOptimize(playfield->m_nPopulation);
        }
        state.PauseTiming();
        playfield.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.m_nBytes));
}
BENCHMARK(BM_LoadRle2500Threads)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

// The reading alone, from the text in memory, by each body kernel there is:
// for the record.
void BM_ReadRle2500(benchmark::State& state, CCpuLevel kernel)
{
    CRleFixture& f = Fixture();
    if (kernel > DetectedCpuLevel())
    {
        state.SkipWithError("kernel not available here");
        return;
    }
    const std::string text = FormatRle(*f.m_pPlayfield, NamedNotes("soup"), CRleExtent::Field);
    for (auto _ : state)
    {
        const CTextPattern pattern = ReadRleWith(kernel, text);
        benchmark::DoNotOptimize(pattern.m_nPopulation);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK_CAPTURE(BM_ReadRle2500, Portable, CCpuLevel::Portable)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadRle2500, Sse2, CCpuLevel::Sse2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadRle2500, Avx2, CCpuLevel::Avx2)->Unit(benchmark::kMillisecond);

// Everything opening the file takes, the playfield included: the pattern
// pipeline as Open runs it.
void BM_OpenRle2500(benchmark::State& state)
{
    CRleFixture& f = Fixture();
    for (auto _ : state)
    {
        CPatternOutcome outcome = OpenPatternFile(f.m_pattern, CPatternRequest{});
        if (!outcome.IsLoaded())
            state.SkipWithError("pattern not loaded");
        benchmark::DoNotOptimize(outcome.Pattern().pPlayfield->m_nPopulation);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.m_nBytes));
}
BENCHMARK(BM_OpenRle2500)->Unit(benchmark::kMillisecond);

void BM_WriteRleFloor(benchmark::State& state)
{
    auto& f = Fixture();
    MeasureWriteFloor(state, f.m_floorOutput, f.m_bytes);
}
BENCHMARK(BM_WriteRleFloor)->Unit(benchmark::kMillisecond);

// Saving as RLE: the text formatted, then written through a save file
// beside the target and committed, as Save As writes.
void BM_SaveRle2500(benchmark::State& state)
{
    CRleFixture& f = Fixture();
    for (auto _ : state)
    {
        const std::string text = FormatRle(*f.m_pPlayfield, NamedNotes("soup"), CRleExtent::Field);
        CSaveFile file(f.m_output);
        CArchive ar(&file, CArchive::store, 4096);
        ar.Write(text.data(), text.size());
        ar.Close();
        file.Commit();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.m_nBytes));
}
BENCHMARK(BM_SaveRle2500)->Unit(benchmark::kMillisecond);

// The formatting alone, for the record.
void BM_FormatRle2500(benchmark::State& state)
{
    CRleFixture& f = Fixture();
    for (auto _ : state)
    {
        const std::string text = FormatRle(*f.m_pPlayfield, NamedNotes("soup"), CRleExtent::Field);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.m_nBytes));
}
BENCHMARK(BM_FormatRle2500)->Unit(benchmark::kMillisecond);

} // namespace
