// Loading and saving a 2500 x 2500 pattern file (about 6.3 MB), against the
// floors of reading the same file's bytes once and of writing as many bytes
// to a file (synced to disk, as a save is: the save's own fsync would
// otherwise be measured against a write that never reaches the disk).
//
//   BM_LoadPattern2500 / BM_ReadFileFloor    should stay at or below 3
//   BM_SavePattern2500 / BM_WriteFileFloor   should stay at or below 3
#include "core/playfield.h"
#include "patterns/json_document.h"
#include "patterns/pattern_file.h"
#include "patterns/pattern_pipeline.h"
#include "patterns/pattern_rows.h"
#include "platform/base/archive.h"
#include "platform/base/save_file.h"

#include "bench_files.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int kSize = 2500;

// A 2500 x 2500 playfield with about a third of its cells alive, the same in
// every run, and its pattern file in a temporary folder.
class CPatternFixture
{
public:
    CPatternFixture()
    {
        m_folder = MakeBenchFolder("brimora-bench");
        m_pattern = m_folder / "pattern2500.gameoflife";
        m_output = m_folder / "saved.gameoflife";
        m_floorOutput = m_folder / "floor.bin";

        m_pPlayfield = MakeBenchSoup(kSize);

        CSaveFile file(m_pattern);
        CArchive ar(&file, CArchive::store, 4096);
        WritePatternFile(ar, *m_pPlayfield);
        ar.Close();
        file.Commit();
        m_nBytes = static_cast<std::size_t>(std::filesystem::file_size(m_pattern));
        m_bytes.assign(m_nBytes, 0);
    }
    ~CPatternFixture()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
    CPatternFixture(const CPatternFixture&) = delete;
    CPatternFixture& operator=(const CPatternFixture&) = delete;

    std::filesystem::path m_folder;
    std::filesystem::path m_pattern;
    std::filesystem::path m_output;
    std::filesystem::path m_floorOutput;
    std::unique_ptr<CPlayfield> m_pPlayfield;
    std::size_t m_nBytes = 0;
    std::vector<char> m_bytes; // the read floor's buffer, reused
};

CPatternFixture& Fixture()
{
    static CPatternFixture fixture;
    return fixture;
}

void BM_ReadFileFloor(benchmark::State& state)
{
    auto& f = Fixture();
    MeasureReadFloor(state, f.m_pattern, f.m_bytes);
}
BENCHMARK(BM_ReadFileFloor)->Unit(benchmark::kMillisecond);

// The reader and the rows, as measured against the floor: the document over
// the file, the size checks and ReadRows into a fresh playfield. Building and
// freeing the playfield (two 6.25 MB cell buffers, the playfield's own cost)
// is left out of the timing; BM_OpenPattern2500 has it in.
void BM_LoadPattern2500(benchmark::State& state)
{
    CPatternFixture& f = Fixture();
    for (auto _ : state)
    {
        state.PauseTiming();
        auto playfield = std::make_unique<CPlayfield>(kSize, kSize, false);
        state.ResumeTiming();
        {
            const CJsonDocument document(f.m_pattern);
            if (document.m_nStatus != kJsonValid)
                state.SkipWithError("pattern not valid");
            const CPatternSize size = ReadPatternSize(document);
            benchmark::DoNotOptimize(size);
            ReadRows(*playfield, document);
            benchmark::DoNotOptimize(playfield->m_nPopulation);
        }
        state.PauseTiming();
        playfield.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.m_nBytes));
}
BENCHMARK(BM_LoadPattern2500)->Unit(benchmark::kMillisecond);

// Everything Open does once the file is chosen, the playfield included: the
// pattern pipeline as Open runs it.
void BM_OpenPattern2500(benchmark::State& state)
{
    CPatternFixture& f = Fixture();
    for (auto _ : state)
    {
        CPatternOutcome outcome = OpenPatternFile(f.m_pattern, CPatternRequest{});
        if (!outcome.IsLoaded())
            state.SkipWithError("pattern not loaded");
        benchmark::DoNotOptimize(outcome.Pattern().pPlayfield->m_nPopulation);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.m_nBytes));
}
BENCHMARK(BM_OpenPattern2500)->Unit(benchmark::kMillisecond);

// The part of Open that is the playfield's: building and freeing it.
void BM_NewPlayfield2500(benchmark::State& state)
{
    for (auto _ : state)
    {
        auto playfield = std::make_unique<CPlayfield>(kSize, kSize, false);
        benchmark::DoNotOptimize(playfield->m_cellsA.data());
    }
}
BENCHMARK(BM_NewPlayfield2500)->Unit(benchmark::kMillisecond);

void BM_WriteFileFloor(benchmark::State& state)
{
    auto& f = Fixture();
    MeasureWriteFloor(state, f.m_floorOutput, f.m_bytes);
}
BENCHMARK(BM_WriteFileFloor)->Unit(benchmark::kMillisecond);

// The whole Save As write path once the name is chosen: a save file beside
// the target, the archive, the pattern, the commit.
void BM_SavePattern2500(benchmark::State& state)
{
    CPatternFixture& f = Fixture();
    for (auto _ : state)
    {
        CSaveFile file(f.m_output);
        CArchive ar(&file, CArchive::store, 4096);
        WritePatternFile(ar, *f.m_pPlayfield);
        ar.Close();
        file.Commit();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.m_nBytes));
}
BENCHMARK(BM_SavePattern2500)->Unit(benchmark::kMillisecond);

} // namespace
