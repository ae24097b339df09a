// The cell renderer at 1920 x 1080 against QPainter's own primitives used the
// literal way (one drawEllipse per cell, drawImage of the 8-bit mirror), each
// pair measured in the same run.
#include "bench_support.h"
#include "core/playfield.h"
#include "platform/qt/qt_image_render_target.h"
#include "render/cell_lattice.h"
#include "render/cell_renderer.h"

#include <benchmark/benchmark.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include <array>
#include <memory>
#include <random>
#include <vector>

namespace
{

constexpr int kClientWidth = 1920;
constexpr int kClientHeight = 1080;
const CRect kClient{0, 0, kClientWidth, kClientHeight};

// Fills a generation with states drawn uniformly from [low, high].
void FillRandom(const std::vector<CellState*>& rows, int width, int low, int high, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> state(low, high);
    for (CellState* row : rows)
        for (int x = 0; x < width; ++x)
            row[x] = CellState(state(random));
}

void FillConstant(const std::vector<CellState*>& rows, int width, CellState s)
{
    for (CellState* row : rows)
        std::fill_n(row, width, s);
}

struct CCircleScene
{
    CImageRenderTarget target;
    std::array<CD2DSolidColorBrush*, 25> brushes;
    CPlayfield playfield{500, 500, false};

    CCircleScene()
    {
        target.Resize(kClientWidth, kClientHeight, 1.0);
        target.SetUnitMode(D2DUnitMode::Pixels);
        brushes = MakeCellBrushes(target);
    }
};

// ---- Full redraw: 500 x 500, every cell non-empty, radius 1 ----------------

void BM_FullRedrawCircles500(benchmark::State& state)
{
    CCircleScene scene;
    FillRandom(scene.playfield.m_current, 500, 0, 24, 1);
    for (auto _ : state)
    {
        scene.target.BeginDraw();
        DrawAll(scene.playfield, scene.target, kClient, scene.brushes.data(), 1, true);
        benchmark::DoNotOptimize(scene.target.EndDraw());
    }
    benchmark::DoNotOptimize(scene.target.Image().constBits());
}
BENCHMARK(BM_FullRedrawCircles500)->Unit(benchmark::kMillisecond);

void BM_FullRedrawEllipseBaseline500(benchmark::State& state)
{
    CPlayfield playfield(500, 500, false);
    FillRandom(playfield.m_current, 500, 0, 24, 1);
    const auto colours = CellColours();
    QImage image(kClientWidth, kClientHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        image.fill(Qt::white);
        const std::vector<int> xs = LatticeCentres(0, kClientWidth, 500);
        const std::vector<int> ys = LatticeCentres(0, kClientHeight, 500);
        for (int i = 0; i < 500; ++i)
            for (int k = 0; k < 500; ++k)
            {
                const CellState s = playfield.m_current[std::size_t(i)][k];
                if (s == kCellEmpty)
                    continue;
                painter.setBrush(colours[s]);
                painter.drawEllipse(QPointF(xs[std::size_t(k)], ys[std::size_t(i)]), 1.0, 1.0);
            }
    }
    benchmark::DoNotOptimize(image.constBits());
}
BENCHMARK(BM_FullRedrawEllipseBaseline500)->Unit(benchmark::kMillisecond);

// ---- Worst incremental frame: every cell dies, outline and fill -------------

void BM_IncrementalWorst500(benchmark::State& state)
{
    CCircleScene scene;
    FillConstant(scene.playfield.m_current, 500, kCellAlive);
    FillConstant(scene.playfield.m_next, 500, 1);
    for (auto _ : state)
    {
        scene.target.BeginDraw();
        DrawChanges(scene.playfield, scene.target, kClient, scene.brushes.data(), 1, true);
        benchmark::DoNotOptimize(scene.target.EndDraw());
    }
    benchmark::DoNotOptimize(scene.target.Image().constBits());
}
BENCHMARK(BM_IncrementalWorst500)->Unit(benchmark::kMillisecond);

void BM_IncrementalWorstEllipseBaseline500(benchmark::State& state)
{
    const auto colours = CellColours();
    QImage image(kClientWidth, kClientHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    const QPen outline(QColor(255, 255, 255), 1.0);
    for (auto _ : state)
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        const std::vector<int> xs = LatticeCentres(0, kClientWidth, 500);
        const std::vector<int> ys = LatticeCentres(0, kClientHeight, 500);
        for (int i = 0; i < 500; ++i)
            for (int k = 0; k < 500; ++k)
            {
                const QPointF centre(xs[std::size_t(k)], ys[std::size_t(i)]);
                painter.setPen(outline);
                painter.setBrush(Qt::NoBrush);
                painter.drawEllipse(centre, 1.0, 1.0);
                painter.setPen(Qt::NoPen);
                painter.setBrush(colours[1]);
                painter.drawEllipse(centre, 1.0, 1.0);
            }
    }
    benchmark::DoNotOptimize(image.constBits());
}
BENCHMARK(BM_IncrementalWorstEllipseBaseline500)->Unit(benchmark::kMillisecond);

// ---- Bitmap frames: 2500 x 2500 mirror into 1916 x 1076 ----------------------

struct CBitmapScene
{
    CImageRenderTarget target;
    std::unique_ptr<CPlayfield> playfield = std::make_unique<CPlayfield>(2500, 2500, true);

    CBitmapScene()
    {
        target.Resize(kClientWidth, kClientHeight, 1.0);
        target.SetUnitMode(D2DUnitMode::Pixels);
        // Busy generations: every state, empty cells included. Frames
        // alternate between two of them, so that every frame changes the
        // mirror everywhere (the worst case for the mirror update).
        FillRandom(playfield->m_next, 2500, 0, 25, 2);
        FillRandom(playfield->m_current, 2500, 0, 25, 3);
    }
};

void BitmapFrame(benchmark::State& state, bool antialias)
{
    CBitmapScene scene;
    for (auto _ : state)
    {
        scene.target.BeginDraw();
        DrawBitmap(*scene.playfield, scene.target, kClient, antialias);
        benchmark::DoNotOptimize(scene.target.EndDraw());
        scene.playfield->SwapGenerations();
    }
    benchmark::DoNotOptimize(scene.target.Image().constBits());
}

// Frames of a real game rather than uniformly random states: a 2500 x 2500
// field seeded at the normal density and 50 generations in, one generation
// stepped (untimed) before each frame, as in the step cycle.
void GameBitmapFrame(benchmark::State& state, bool antialias)
{
    CImageRenderTarget target;
    target.Resize(kClientWidth, kClientHeight, 1.0);
    target.SetUnitMode(D2DUnitMode::Pixels);
    CPlayfield playfield(2500, 2500, true);
    playfield.Seed(2500 * 2500 / 8);
    for (int g = 0; g < 50; ++g)
    {
        playfield.Step();
        playfield.UpdateBitmap();
        playfield.SwapGenerations();
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        playfield.Step();
        state.ResumeTiming();
        target.BeginDraw();
        DrawBitmap(playfield, target, kClient, antialias);
        benchmark::DoNotOptimize(target.EndDraw());
        state.PauseTiming();
        playfield.SwapGenerations();
        state.ResumeTiming();
    }
}

void BM_GameBitmapFrameNearest(benchmark::State& state)
{
    GameBitmapFrame(state, false);
}
BENCHMARK(BM_GameBitmapFrameNearest)->Unit(benchmark::kMillisecond);

void BM_GameBitmapFrameLinear(benchmark::State& state)
{
    GameBitmapFrame(state, true);
}
BENCHMARK(BM_GameBitmapFrameLinear)->Unit(benchmark::kMillisecond);

// The literal draw: the 8-bit DIB handed to QPainter as an indexed image with
// its palette as the colour table (the mirror update is left out, so the
// frame above pays for it and this baseline does not).
void BitmapQtDrawImage(benchmark::State& state, bool smooth)
{
    CBitmapScene scene;
    const CDibSection& dib = *scene.playfield->m_hBitmap;
    QList<QRgb> colourTable(256);
    for (int i = 0; i < 256; ++i)
        colourTable[i] = dib.PaletteArgb(i);
    QImage& image = scene.target.Image();
    for (auto _ : state)
    {
        // Rows in memory are bottom-up; the orientation does not change the cost.
        QImage source(dib.Bits(), dib.Width(), dib.Height(), dib.Stride(), QImage::Format_Indexed8);
        source.setColorTable(colourTable);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        painter.drawImage(QRectF(2, 2, kClientWidth - 4, kClientHeight - 4), source);
    }
    benchmark::DoNotOptimize(image.constBits());
}

void BM_BitmapFrameNearest(benchmark::State& state)
{
    BitmapFrame(state, false);
}
BENCHMARK(BM_BitmapFrameNearest)->Unit(benchmark::kMillisecond);

void BM_BitmapQtDrawImageNearest(benchmark::State& state)
{
    BitmapQtDrawImage(state, false);
}
BENCHMARK(BM_BitmapQtDrawImageNearest)->Unit(benchmark::kMillisecond);

void BM_BitmapFrameLinear(benchmark::State& state)
{
    BitmapFrame(state, true);
}
BENCHMARK(BM_BitmapFrameLinear)->Unit(benchmark::kMillisecond);

void BM_BitmapQtDrawImageLinear(benchmark::State& state)
{
    BitmapQtDrawImage(state, true);
}
BENCHMARK(BM_BitmapQtDrawImageLinear)->Unit(benchmark::kMillisecond);

// The mirror update alone, the part of a bitmap frame that is not drawing.
void BM_UpdateBitmap2500(benchmark::State& state)
{
    CBitmapScene scene;
    for (auto _ : state)
    {
        scene.playfield->UpdateBitmap();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_UpdateBitmap2500)->Unit(benchmark::kMillisecond);

} // namespace

namespace
{

// The draw of a bitmap frame alone (no mirror update), to set beside the
// drawImage baselines.
void BitmapDrawOnly(benchmark::State& state, D2DInterpolation interpolation)
{
    CBitmapScene scene;
    scene.playfield->UpdateBitmap();
    const CD2DRectF dest(2, 2, kClientWidth - 2, kClientHeight - 2);
    for (auto _ : state)
    {
        scene.target.BeginDraw();
        scene.target.DrawBitmap(*scene.playfield->m_hBitmap, dest, 1.0f, interpolation);
        benchmark::DoNotOptimize(scene.target.EndDraw());
    }
    benchmark::DoNotOptimize(scene.target.Image().constBits());
}

void BM_BitmapDrawOnlyNearest(benchmark::State& state)
{
    BitmapDrawOnly(state, D2DInterpolation::NearestNeighbor);
}
BENCHMARK(BM_BitmapDrawOnlyNearest)->Unit(benchmark::kMillisecond);

void BM_BitmapDrawOnlyLinear(benchmark::State& state)
{
    BitmapDrawOnly(state, D2DInterpolation::Linear);
}
BENCHMARK(BM_BitmapDrawOnlyLinear)->Unit(benchmark::kMillisecond);

} // namespace
