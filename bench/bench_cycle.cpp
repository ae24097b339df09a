// One step cycle of the view (compute, draw the incremental frame with the
// population chart, swap, report) at 1920 x 1080 device pixels: 500 x 500
// circles, and 2500 x 2500 in bitmap mode. Compare with BM_MemcpyFloor of the
// same run; the generation interval is 30 ms at the shortest.
#include "game/child_view.h"
#include "game/resource.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <memory>

namespace
{
constexpr int kWarmUpGenerations = 50;

std::unique_ptr<CChildView> MakeView(int side, bool bitmap, int radius)
{
    auto view = std::make_unique<CChildView>();
    view->m_nViewFlags = kViewFlagChart;
    view->Game().Options().m_nWidth = side;
    view->Game().Options().m_nHeight = side;
    view->Game().Options().m_bDrawAsBitmap = bitmap;
    view->Game().Options().m_nCellRadius = radius;
    view->resize(1920, 1080);
    view->show();
    view->NewGame();
    // The full redraw that every run of incremental frames follows.
    view->repaint();
    QCoreApplication::processEvents();
    for (int i = 0; i < kWarmUpGenerations; ++i)
        view->StepAndDraw();
    return view;
}

void RunCycles(benchmark::State& state, int side, bool bitmap, int radius)
{
    auto view = MakeView(side, bitmap, radius);
    if (view->GetClientRect().Width() != 1920 || view->GetClientRect().Height() != 1080)
    {
        state.SkipWithError("the view did not get 1920 x 1080 pixels");
        return;
    }
    for (auto _ : state)
    {
        view->StepAndDraw();
        benchmark::DoNotOptimize(view->Game().Playfield().m_nPopulation);
    }
    state.counters["generation"] = view->Game().Playfield().m_nGeneration;
}

void BM_CycleCircles500(benchmark::State& state)
{
    RunCycles(state, 500, false, 6);
}
BENCHMARK(BM_CycleCircles500)->Unit(benchmark::kMillisecond);

// The same with the radius that keeps 500 rows apart at 1080 pixels.
void BM_CycleCircles500Radius1(benchmark::State& state)
{
    RunCycles(state, 500, false, 1);
}
BENCHMARK(BM_CycleCircles500Radius1)->Unit(benchmark::kMillisecond);

void BM_CycleBitmap2500(benchmark::State& state)
{
    RunCycles(state, 2500, true, 6);
}
BENCHMARK(BM_CycleBitmap2500)->Unit(benchmark::kMillisecond);
} // namespace
