// The generation step on the largest field (2500 x 2500, seeded at the normal
// density and run 50 generations so that it holds every kind of cell), against
// a plain scalar step on the same field and against the least a step can cost:
// copying one generation's bytes (it reads one buffer and writes the other);
// and the step on several threads (in real time: the caller waits for them).
// The packed step of the run without a window (core/bit_life.h) on the same
// field's live cells, on one thread and on several; the packed game (live
// cells and bit-sliced ages) of the fastest animation speed, and the byte
// states of one of its generations rebuilt for drawing. Both steps also with
// another rule (HighLife, B36/S23) and on a wrapped field, from the same
// field; the packed step with its AVX2 kernel forced, against the automatic
// choice (AVX-512 where the processor has it).
#include "core/bit_game.h"
#include "core/bit_life.h"
#include "core/playfield.h"
#include "core/rule.h"
#include "core/step_pool.h"
#include "platform/base/cpu_features.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{

constexpr int kSide = 2500;
constexpr int kWarmUpGenerations = 50;
// The history grows by one entry per step; a field is rebuilt after this many
// timed steps so that a long run measures the step and not a history of
// millions of entries (the rebuild itself is not timed).
constexpr int kStepsPerField = 4096;

const CRuleSetting kHighLife{ParseRule("B36/S23").rule, CTopology::Bounded};
const CRuleSetting kWrapped{kConwayRule, CTopology::Wrapped};

// The warm field, stepped on by `setting` from then on.
std::unique_ptr<CPlayfield> MakeWarmField(const CRuleSetting& setting = {})
{
    auto field = std::make_unique<CPlayfield>(kSide, kSide, false);
    field->Seed(0);
    for (int i = 0; i < kWarmUpGenerations; ++i)
    {
        field->Step();
        field->SwapGenerations();
    }
    field->m_rule = setting.rule;
    field->m_topology = setting.topology;
    return field;
}

// The rule as plainly as it can be written: every cell through the bounds
// test of every neighbour, and a branch per case.
void ReferenceStep(CPlayfield& field)
{
    const int w = field.m_nWidth;
    const int h = field.m_nHeight;
    std::uint32_t population = 0;
    bool fading = false;
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            int n = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    if ((dx != 0 || dy != 0) && nx >= 0 && nx < w && ny >= 0 && ny < h &&
                        field.m_current[ny][nx] == kCellAlive)
                        ++n;
                }
            const CellState s = field.m_current[y][x];
            CellState next;
            if (s == kCellAlive)
                next = (n == 2 || n == 3) ? kCellAlive : 1;
            else if (n == 3)
                next = kCellAlive;
            else if (s == kCellEmpty)
                next = kCellEmpty;
            else
            {
                if (s >= kCellFadingFlagFrom)
                    fading = true;
                next = static_cast<CellState>(s + 1);
            }
            if (next == kCellAlive)
                ++population;
            field.m_next[y][x] = next;
        }
    }
    ++field.m_nGeneration;
    field.m_nPopulation = population;
    field.m_history.push_back(population);
    benchmark::DoNotOptimize(fading);
}

template <typename StepFunction>
void RunSteps(benchmark::State& state, StepFunction step, const CRuleSetting& setting = {})
{
    auto field = MakeWarmField(setting);
    int steps = 0;
    for (auto _ : state)
    {
        if (steps == kStepsPerField)
        {
            state.PauseTiming();
            field = MakeWarmField(setting);
            steps = 0;
            state.ResumeTiming();
        }
        step(*field);
        field->SwapGenerations();
        ++steps;
        benchmark::DoNotOptimize(field->m_nPopulation);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{kSide} * kSide);
}

void BM_Step(benchmark::State& state)
{
    RunSteps(state, [](CPlayfield& field) { benchmark::DoNotOptimize(field.Step()); });
}
BENCHMARK(BM_Step)->Unit(benchmark::kMillisecond);

void BM_StepRule(benchmark::State& state)
{
    RunSteps(
        state, [](CPlayfield& field) { benchmark::DoNotOptimize(field.Step()); }, kHighLife);
}
BENCHMARK(BM_StepRule)->Unit(benchmark::kMillisecond);

void BM_StepWrapped(benchmark::State& state)
{
    RunSteps(
        state, [](CPlayfield& field) { benchmark::DoNotOptimize(field.Step()); }, kWrapped);
}
BENCHMARK(BM_StepWrapped)->Unit(benchmark::kMillisecond);

// The same step with the portable kernel, for machines without AVX2.
void BM_StepPortable(benchmark::State& state)
{
    SetCpuLevelForTesting(CCpuLevel::Portable);
    RunSteps(state, [](CPlayfield& field) { benchmark::DoNotOptimize(field.Step()); });
    SetCpuLevelForTesting(std::nullopt);
}
BENCHMARK(BM_StepPortable)->Unit(benchmark::kMillisecond);

// The same step on a pool of state.range(0) threads (0: one per core, -1:
// one per idle core, as brimora --run takes them); the counter "threads" says
// how many ran.
void BM_StepThreads2500(benchmark::State& state)
{
    CParallelExecutor pool(state.range(0) < 0 ? IdleCoreCount() : static_cast<int>(state.range(0)));
    RunSteps(state, [&pool](CPlayfield& field) { benchmark::DoNotOptimize(Step(field, pool)); });
    state.counters["threads"] = pool.GetThreadCount();
}
BENCHMARK(BM_StepThreads2500)
    ->Arg(0)
    ->Arg(-1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The packed step from the same warm field's live cells. Its generations
// need no rebuilding: the packed field keeps no history.
template <typename StepFunction>
void RunBitSteps(benchmark::State& state, StepFunction step, const CRuleSetting& setting = {})
{
    CBitLife life = PackPlayfield(*MakeWarmField(setting));
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(step(life));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{kSide} * kSide);
}

void BM_BitStep2500(benchmark::State& state)
{
    RunBitSteps(state, [](CBitLife& life) { return life.Step(); });
}
BENCHMARK(BM_BitStep2500)->Unit(benchmark::kMicrosecond);

void BM_BitStep2500Avx2(benchmark::State& state)
{
    if (!SetCpuLevelForTesting(CCpuLevel::Avx2))
    {
        state.SkipWithError("no AVX2 here");
        return;
    }
    RunBitSteps(state, [](CBitLife& life) { return life.Step(); });
    SetCpuLevelForTesting(std::nullopt);
}
BENCHMARK(BM_BitStep2500Avx2)->Unit(benchmark::kMicrosecond);

void BM_BitStepRule(benchmark::State& state)
{
    RunBitSteps(
        state, [](CBitLife& life) { return life.Step(); }, kHighLife);
}
BENCHMARK(BM_BitStepRule)->Unit(benchmark::kMicrosecond);

void BM_BitStepWrapped(benchmark::State& state)
{
    RunBitSteps(
        state, [](CBitLife& life) { return life.Step(); }, kWrapped);
}
BENCHMARK(BM_BitStepWrapped)->Unit(benchmark::kMicrosecond);

void BM_BitStep2500Portable(benchmark::State& state)
{
    SetCpuLevelForTesting(CCpuLevel::Portable);
    RunBitSteps(state, [](CBitLife& life) { return life.Step(); });
    SetCpuLevelForTesting(std::nullopt);
}
BENCHMARK(BM_BitStep2500Portable)->Unit(benchmark::kMicrosecond);

// On a pool as BM_StepThreads2500.
void BM_BitStepThreads2500(benchmark::State& state)
{
    CParallelExecutor pool(state.range(0) < 0 ? IdleCoreCount() : static_cast<int>(state.range(0)));
    RunBitSteps(state, [&pool](CBitLife& life) { return life.Step(pool); });
    state.counters["threads"] = pool.GetThreadCount();
}
BENCHMARK(BM_BitStepThreads2500)
    ->Arg(0)
    ->Arg(-1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The packed game from the same warm field, ages and fading flag included,
// on a pool as BM_StepThreads2500 (1: on the calling thread alone). Beside
// BM_BitStepThreads2500 it gives the cost of the ages.
void BM_BitGameStep2500(benchmark::State& state)
{
    CParallelExecutor pool(state.range(0) < 0 ? IdleCoreCount() : static_cast<int>(state.range(0)));
    CBitGame game(*MakeWarmField());
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(game.Step(pool));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{kSide} * kSide);
    state.counters["threads"] = pool.GetThreadCount();
}
BENCHMARK(BM_BitGameStep2500)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same in passes of the second argument's generations over the rows
// (the run of the fastest speed on a bounded field): per generation. With a
// third argument of 1 each pass is held, then kept whole (the run that hears
// of each generation before it keeps the next).
void BM_BitGamePass2500(benchmark::State& state)
{
    CParallelExecutor pool(state.range(0) < 0 ? IdleCoreCount() : static_cast<int>(state.range(0)));
    CBitGame game(*MakeWarmField());
    const auto generations = static_cast<int>(state.range(1));
    const bool held = state.range(2) != 0;
    std::array<std::uint32_t, kMaxPassGenerations> populations{};
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(game.StepPass(&pool, generations, populations.data(), held));
        if (held)
            game.KeepPass(&pool, generations, populations.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * generations);
    state.counters["threads"] = pool.GetThreadCount();
}
BENCHMARK(BM_BitGamePass2500)
    ->Args({1, 8, 0})
    ->Args({1, CBitGame::kPassGenerations, 0})
    ->Args({1, 16, 0})
    ->Args({2, CBitGame::kPassGenerations, 0})
    ->Args({0, CBitGame::kPassGenerations, 0})
    ->Args({1, CBitGame::kPassGenerations, 1})
    ->Args({0, CBitGame::kPassGenerations, 1})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// Passes of 13 on one thread with the 256-bit kernels, for a processor
// without AVX-512.
void BM_BitGamePass2500Avx2(benchmark::State& state)
{
    if (!SetCpuLevelForTesting(CCpuLevel::Avx2))
    {
        state.SkipWithError("no AVX2 here");
        return;
    }
    CBitGame game(*MakeWarmField());
    std::array<std::uint32_t, kMaxPassGenerations> populations{};
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(
            game.StepPass(nullptr, CBitGame::kPassGenerations, populations.data()));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * CBitGame::kPassGenerations);
    SetCpuLevelForTesting(std::nullopt);
}
BENCHMARK(BM_BitGamePass2500Avx2)->Unit(benchmark::kMicrosecond);

// The packed game built from a field's byte states: what entering the
// fastest speed, or an edit while in it, costs before the first pass.
void BM_BitGameFromField2500(benchmark::State& state)
{
    const auto field = MakeWarmField();
    for (auto _ : state)
    {
        CBitGame game(*field);
        benchmark::DoNotOptimize(game.GetPopulation());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{kSide} * kSide);
}
BENCHMARK(BM_BitGameFromField2500)->Unit(benchmark::kMillisecond);

// The byte states of one generation of the packed game rebuilt into a
// playfield, as for every drawn frame of the fastest speed, on a pool as
// above; compare with BM_MemcpyFloor, which writes as many bytes.
void BM_FlatOutFrame2500(benchmark::State& state)
{
    CParallelExecutor pool(state.range(0) < 0 ? IdleCoreCount() : static_cast<int>(state.range(0)));
    auto field = MakeWarmField();
    CBitGame game(*field);
    for (auto _ : state)
    {
        game.WriteCells(*field, &pool);
        benchmark::DoNotOptimize(field->m_current[0]);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{kSide} * kSide);
    state.counters["threads"] = pool.GetThreadCount();
}
BENCHMARK(BM_FlatOutFrame2500)
    ->Arg(1)
    ->Arg(2)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_StepReference(benchmark::State& state)
{
    RunSteps(state, ReferenceStep);
}
BENCHMARK(BM_StepReference)->Unit(benchmark::kMillisecond);

void BM_MemcpyFloor(benchmark::State& state)
{
    const std::size_t size = std::size_t{kSide} * kSide;
    std::vector<CellState> from(size, kCellEmpty);
    std::vector<CellState> to(size, 0);
    for (auto _ : state)
    {
        std::memcpy(to.data(), from.data(), size);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        std::swap(from, to);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}
BENCHMARK(BM_MemcpyFloor)->Unit(benchmark::kMillisecond);

} // namespace
