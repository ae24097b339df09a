// Zoom, drawing and "as fast as possible", each set beside a benchmark of the
// same run: BM_ZoomedFrameCircles and BM_EditStroke beside
// BM_FullRedrawCircles500 (bench_render.cpp; the targets are at most 1/4
// and 1/10 of it), BM_GridFrame beside BM_GridFrameOff (at most 1.2 x),
// BM_FlatOut2500's generations per second beside those of the byte step's
// loop, BM_FlatOut2500Bytes, on as many threads.
#include "bench_support.h"
#include "core/playfield.h"
#include "core/region_edit.h"
#include "core/step_pool.h"
#include "game/child_view.h"
#include "game/resource.h"
#include "game/undo_stack.h"
#include "platform/base/cpu_features.h"
#include "platform/qt/qt_image_render_target.h"
#include "render/cell_renderer.h"
#include "render/view_transform.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <array>
#include <chrono>
#include <memory>

namespace
{

const CRect kView{0, 0, 1916, 1076};

// A 500 x 500 soup at the normal density, 50 generations in: every state.
std::unique_ptr<CPlayfield> RunningSoup(int side, bool bitmap)
{
    auto field = std::make_unique<CPlayfield>(side, side, bitmap);
    field->Seed(side * side / 8);
    for (int g = 0; g < 50; ++g)
    {
        field->Step();
        field->UpdateBitmap();
        field->SwapGenerations();
    }
    return field;
}

struct CScene
{
    CImageRenderTarget target;
    std::array<CD2DSolidColorBrush*, 25> brushes;
    std::unique_ptr<CPlayfield> playfield = RunningSoup(500, false);
    CViewTransform view;

    CScene()
    {
        target.Resize(1920, 1080, 1.0);
        target.SetUnitMode(D2DUnitMode::Pixels);
        brushes = MakeCellBrushes(target);
        view.SetLayout(kView, 500, 500);
    }
};

// A full redraw zoomed in until about 60 x 40 cells fill the view (11 steps
// from the fit: a pitch of 27 pixels, 70 x 39 cells), with the radius of the
// reference, scaled with the pitch.
void BM_ZoomedFrameCircles(benchmark::State& state)
{
    CScene scene;
    scene.view.ZoomCentred(11);
    const CRect cells = scene.view.VisibleCells(scene.view.Radius(1));
    for (auto _ : state)
    {
        scene.target.BeginDraw();
        DrawAll(*scene.playfield, scene.target, scene.view, scene.brushes.data(), 1, true);
        benchmark::DoNotOptimize(scene.target.EndDraw());
    }
    state.counters["columns"] = cells.Width();
    state.counters["rows"] = cells.Height();
    state.counters["pitch"] = scene.view.Pitch();
}
BENCHMARK(BM_ZoomedFrameCircles)->Unit(benchmark::kMillisecond);

// The grid lines' cost: a full redraw of the field zoomed in 11 steps in a
// 1620 x 1080 view (a pitch of 27 pixels, 60 x 40 cells), with the grid lines
// and without. BM_GridFrame should stay within 1.2 x BM_GridFrameOff.
void GridFrame(benchmark::State& state, bool gridLines)
{
    CScene scene;
    scene.view.SetLayout({0, 0, 1620, 1080}, 500, 500);
    scene.view.ZoomCentred(11);
    scene.view.SetGridLines(gridLines);
    const CRect cells = scene.view.VisibleCells(0);
    for (auto _ : state)
    {
        scene.target.BeginDraw();
        DrawAll(*scene.playfield, scene.target, scene.view, scene.brushes.data(), 1, true);
        benchmark::DoNotOptimize(scene.target.EndDraw());
    }
    state.counters["columns"] = cells.Width();
    state.counters["rows"] = cells.Height();
    state.counters["grid"] = scene.view.ShowsGridLines() ? 1 : 0;
}

void BM_GridFrame(benchmark::State& state)
{
    GridFrame(state, true);
}
BENCHMARK(BM_GridFrame)->Unit(benchmark::kMillisecond);

void BM_GridFrameOff(benchmark::State& state)
{
    GridFrame(state, false);
}
BENCHMARK(BM_GridFrameOff)->Unit(benchmark::kMillisecond);

// A 200-cell stroke across the running field at the fit zoom, drawn as the
// mouse draws it (cell edits recorded for Undo), then the touched cells
// repainted. Strokes alternate between drawing and erasing the same line.
void BM_EditStroke(benchmark::State& state)
{
    CScene scene;
    const int y = scene.view.CentreY(250);
    const CPoint from{scene.view.CentreX(150), y};
    const CPoint to{scene.view.CentreX(349), y};
    bool draw = true;
    std::size_t cells = 0;
    for (auto _ : state)
    {
        CStrokeRecorder stroke;
        std::vector<CPoint> touched;
        for (const CPoint& c : scene.view.CellsBetween(from, to))
            if (stroke.Paint(*scene.playfield, c.x, c.y, draw ? kCellAlive : kCellEmpty))
                touched.push_back(c);
        scene.target.BeginDraw();
        DrawCells(*scene.playfield, scene.target, scene.view, touched, scene.brushes.data(), 1,
                  true);
        benchmark::DoNotOptimize(scene.target.EndDraw());
        cells = scene.view.CellsBetween(from, to).size();
        draw = !draw;
    }
    state.counters["cells"] = double(cells);
}
BENCHMARK(BM_EditStroke)->Unit(benchmark::kMillisecond);

// A 500 x 500 soup stamped in Or mode on a running 2500 x 2500 soup at the
// fit zoom, the changes recorded for Undo, then the changed cells repainted.
// Stamps alternate with their Undo, so that every stamp changes cells.
// Target: at most 2500 x BM_EditStroke (twice its cost per cell touched).
void BM_StampPattern(benchmark::State& state)
{
    CScene scene;
    std::unique_ptr<CPlayfield> field = RunningSoup(2500, false);
    scene.view.SetLayout(kView, 2500, 2500);
    const CCellBlock pattern(*scene.playfield, CRect{0, 0, 500, 500});
    std::size_t changed = 0;
    for (auto _ : state)
    {
        const CRegionEdit edit = StampBlock(*field, pattern, CPoint{1000, 1000}, CStampMode::Or);
        const std::vector<CPoint> touched = edit.ChangedCells();
        scene.target.BeginDraw();
        DrawCells(*field, scene.target, scene.view, touched, scene.brushes.data(), 1, true);
        benchmark::DoNotOptimize(scene.target.EndDraw());
        changed = touched.size();
        state.PauseTiming();
        edit.Undo(*field);
        state.ResumeTiming();
    }
    state.counters["cells"] = double(pattern.Width()) * pattern.Height();
    state.counters["changed"] = double(changed);
}
BENCHMARK(BM_StampPattern)->Unit(benchmark::kMillisecond);

// The whole 2500 x 2500 field rotated clockwise in place (cells only, as
// BM_MemcpyFloor copies one buffer; /1 with the bitmap mirror turned too).
// Target: at most 4 x BM_MemcpyFloor.
void BM_RotateSelection2500(benchmark::State& state)
{
    auto field = std::make_unique<CPlayfield>(2500, 2500, state.range(0) != 0);
    field->Seed(2500 * 2500 / 8);
    for (auto _ : state)
    {
        std::optional<CRegionEdit> edit =
            TurnCells(*field, CRect{0, 0, 2500, 2500}, CTurn::Clockwise);
        benchmark::DoNotOptimize(edit);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{2500} * 2500);
}
BENCHMARK(BM_RotateSelection2500)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The view's "as fast as possible" loop on the soup of BM_Step (2500 x 2500
// at the normal density, 50 generations in) in bitmap mode at 1920 x 1080:
// each iteration is one timer tick (generations for about 15 ms) and the
// full redraw that follows it. Reports generations per second.
struct CFlatOutBench
{
    QTemporaryDir home;
    // The step's threads from the argument: 0 one per core (the same count
    // for both loops, whatever else the machine runs), else that many.
    unsigned nThreads;
    std::unique_ptr<CChildView> view;

    explicit CFlatOutBench(const benchmark::State& state)
        : nThreads(state.range(0) == 0 ? unsigned(UsableCoreCount()) : unsigned(state.range(0)))
    {
        CServices services = QtServices();
        services.profile = CProfile(home.filePath(QStringLiteral("bench.ini")));
        view = std::make_unique<CChildView>(nullptr, services);
        view->Game().Options().m_nWidth = 2500;
        view->Game().Options().m_nHeight = 2500;
        view->Game().Options().m_bDrawAsBitmap = true;
        view->Game().FlatOutStepper().SetThreads(nThreads);
        view->resize(1920, 1080);
        view->show();
        view->NewGame();
        auto field = std::make_unique<CPlayfield>(2500, 2500, true);
        field->Seed(0);
        for (int g = 0; g < 50; ++g)
        {
            field->Step();
            field->UpdateBitmap();
            field->SwapGenerations();
        }
        view->Game().InstallPlayfield(std::move(field));
        view->repaint();
        QCoreApplication::processEvents();
    }

    template <typename Tick> void Run(benchmark::State& state, Tick tick)
    {
        if (view->GetClientRect().Width() != 1920)
        {
            state.SkipWithError("the view did not get 1920 x 1080 pixels");
            return;
        }
        const int start = view->Game().Playfield().m_nGeneration;
        for (auto _ : state)
        {
            tick();
            view->repaint();
        }
        state.counters["generations"] = benchmark::Counter(
            double(view->Game().Playfield().m_nGeneration - start), benchmark::Counter::kIsRate);
        // One full redraw per tick: the window's frames per second.
        state.counters["frames"] =
            benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
        state.counters["threads"] = nThreads;
    }
};

// The view's own ticks, running "as fast as possible".
void RunFlatOut(benchmark::State& state)
{
    CFlatOutBench bench(state);
    bench.view->ToggleRun();
    while (!bench.view->Game().IsFlatOut())
        bench.view->OnCmdMsg(ID_GAME_FASTER);
    bench.Run(state, [&] { bench.view->OnTimer(0); });
}

// Argument: the step's threads (0: one per core).
void BM_FlatOut2500(benchmark::State& state)
{
    RunFlatOut(state);
}
BENCHMARK(BM_FlatOut2500)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// BM_FlatOut2500 on one thread with the 256-bit kernels, for a processor
// without AVX-512 (the byte step has none: BM_FlatOut2500Bytes/1 is its
// figure there too).
void BM_FlatOut2500Avx2(benchmark::State& state)
{
    if (!SetCpuLevelForTesting(CCpuLevel::Avx2))
    {
        state.SkipWithError("no AVX2 here");
        return;
    }
    RunFlatOut(state);
    SetCpuLevelForTesting(std::nullopt);
}
BENCHMARK(BM_FlatOut2500Avx2)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same ticks with the byte step the fastest speed ran on before the
// packed game: generations by the step (on a pool of the same threads) for
// about 15 ms, the bitmap mirror brought in line, then the full redraw.
void BM_FlatOut2500Bytes(benchmark::State& state)
{
    CFlatOutBench bench(state);
    CParallelExecutor pool{static_cast<int>(bench.nThreads)};
    bench.Run(state,
              [&]
              {
                  CPlayfield& field = bench.view->Game().Playfield();
                  const auto start = std::chrono::steady_clock::now();
                  do
                  {
                      benchmark::DoNotOptimize(Step(field, pool));
                      field.SwapGenerations();
                  } while (std::chrono::steady_clock::now() - start <
                           std::chrono::milliseconds(CFlatOutMeter::kFlatOutBudgetMs));
                  field.SyncBitmap();
                  bench.view->OnRepaintRequest();
              });
}
BENCHMARK(BM_FlatOut2500Bytes)
    ->Arg(1)
    ->Arg(2)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
